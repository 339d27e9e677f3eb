// Prints the time per call of LoadDance and DrawPose next to references measured in the
// same run: reading the same file with QFile::readAll, a plain 50 x 63 QImage copy, and the
// same AND and OR done through QPainter's raster operations; and DrawPose from the runs the
// clock keeps of the shipped sheet (PYON_SHEET names it), with the memory they take, and
// the time to decode that sheet and to make its runs.
#include <fcntl.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>

#include "BenchTiming.h"
#include "dance/Bitmap.h"
#include "dance/Dance.h"
#include "dance/DancePlayer.h"

using namespace pyon;
using bench::nsPerCall;
using bench::report;

namespace {

void writeFile(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(name));
    f.write(bytes);
}

// Builds a dance file: four fixed lines, the picture's name (an empty line for none), then 1001
// numbers running 0 to 19 over and over, ten to a line. The last line holds the single number 1000
// % 20 = 0 and its comma.
QByteArray danceText(const QByteArray& picture) {
    QByteArray text = "100\r\nauthor\r\nrights\r\nremarks\r\n" + picture + "\r\n";
    for (int i = 0; i < 1001; ++i)
        text += QByteArray::number(i % 20) + (i % 10 == 9 ? "\r\n" : ",");
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The bare file names below, and those inside the dances, now resolve in the temporary folder,
    // which is deleted when main returns.
    QDir::setCurrent(dir.path());

    QImage art(520, 325, QImage::Format_RGB32);
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width(); ++x)
            art.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    }
    art.save("SHEET.BMP", "BMP");
    writeFile("plain.dnc", danceText(""));
    writeFile("sheet.dnc", danceText("SHEET.BMP"));
    // A sheet as users have it, modified long ago: a second dance naming it keeps the
    // picture. SHEET.BMP, just written, is decoded at every load.
    art.save("OLD.BMP", "BMP");
    // UTIME_OMIT leaves the access time as it is; only the modification time moves, one hour back.
    const timespec longAgo[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, "OLD.BMP", longAgo, 0);
    writeFile("old.dnc", danceText("OLD.BMP"));

    // The reference for the loads. An empty result is fatal, so a failed open can't pass as a very
    // fast read.
    auto readAll = [](const char* name) {
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        QByteArray bytes = f.readAll();
        if (bytes.isEmpty()) qFatal("empty read");
    };
    // These outlive the single load on purpose: a repeated load of old.dnc can find its picture in
    // them from the load before.
    DanceState dance;
    QImage sheet;
    Settings settings;
    auto load = [&](const char* name) {
        settings.DncFile = name;
        LoadDance(settings, dance, sheet);
        // The 1001 numbers have indexes 0 to 1000. Without this check a load that fails early
        // would be reported as a quick one.
        if (dance.DanceLast != 1000) qFatal("the dance did not load");
    };

    const double readPlain = nsPerCall(2000, [&] { readAll("plain.dnc"); });
    report("LoadDance, 1001 numbers, no picture", nsPerCall(2000, [&] { load("plain.dnc"); }),
           readPlain, "QFile::readAll of the file");
    const double readSheet = nsPerCall(500, [&] { readAll("SHEET.BMP"); });
    // The load needs both files, so its reference is the sum of two reads. plain.dnc can stand for
    // sheet.dnc, which is longer by just the nine letters of the picture's name.
    report("LoadDance, 1001 numbers, 520x325 BMP", nsPerCall(500, [&] { load("sheet.dnc"); }),
           readPlain + readSheet, "readAll of the dance and the BMP");
    // Keeps the same reference as the line above, so the two ratios differ by what keeping the
    // picture saves.
    report("LoadDance, 1001 numbers, BMP already shown", nsPerCall(500, [&] { load("old.dnc"); }),
           readPlain + readSheet, "readAll of the dance and the BMP");

    // Large enough that nothing is clipped: a 50 x 63 piece at (27, 15) ends at x 76 and y 77.
    QImage surface(121, 129, QImage::Format_RGB32);
    surface.fill(qRgb(255, 255, 0));
    // Source mode overwrites without blending. Each call makes its own painter, so the painter's
    // setup is part of this reference and of the raster operations below.
    const double copy = nsPerCall(200000, [&] {
        QPainter p(&surface);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(27, 15), art, QRect(1, 131, 50, 63));
    });
    // The AND must come first: it clears the pixels where the mask is black and keeps those where
    // it is white, and the OR then adds the picture. In the other order the mask would cut into
    // the picture just drawn.
    const double painter = nsPerCall(200000, [&] {
        QPainter p(&surface);
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        p.drawImage(QPoint(27, 15), art, QRect(209, 131, 50, 63));
        p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        p.drawImage(QPoint(27, 15), art, QRect(1, 131, 50, 63));
    });
    const double draw = nsPerCall(200000, [&] { DrawPose(surface, art, 2, 0); });
    report("DrawPose (AND + OR, own loop)", draw, copy, "one QPainter 50x63 copy");
    report("same AND + OR through QPainter raster ops", painter, copy, "one QPainter 50x63 copy");

    // Unset or empty, this part is skipped. A relative path would be looked up in the temporary
    // folder, because the current directory has changed.
    if (const QByteArray shipped = qgetenv("PYON_SHEET"); !shipped.isEmpty()) {
        const std::optional<QImage> picture = loadBitmapFile(shipped);
        if (!picture) qFatal("cannot read %s", shipped.constData());
        // Made once, outside the timing, for the drawing and the memory figure; what making it
        // costs is measured separately below.
        const PoseSheet runs(*picture);
        const double readShipped = nsPerCall(500, [&] { readAll(shipped.constData()); });
        report("loadBitmapFile, the shipped sheet",
               nsPerCall(500, [&] { (void)loadBitmapFile(shipped); }), readShipped,
               "readAll of the file");
        report("its runs made (PoseSheet)", nsPerCall(500, [&] { (void)PoseSheet(*picture); }),
               readShipped, "readAll of the file");
        // Both measurements step n through poses 0 to 19, so each time is an average over the
        // sheet and not that of one cheap or costly pose. A count of 200,000 is 10,000 full
        // rounds.
        int n = 0;
        const double fromPicture =
            nsPerCall(200000, [&] { DrawPose(surface, *picture, n++ % 20, 0); });
        const double fromRuns = nsPerCall(200000, [&] { DrawPose(surface, runs, n++ % 20, 0); });
        report("DrawPose, the shipped sheet's poses, from the picture", fromPicture, copy,
               "one QPainter 50x63 copy");
        report("DrawPose, the same from the clock's runs", fromRuns, copy,
               "one QPainter 50x63 copy");
        std::printf("  the shipped sheet: %lld bytes as a picture, %lld as runs\n",
                    static_cast<long long>(picture->sizeInBytes()),
                    static_cast<long long>(runs.memoryBytes()));
    }
    return 0;
}
