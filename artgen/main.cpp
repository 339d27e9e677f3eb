// pyon-artgen OUTDIR [--composites DIR]
// Draws the clock-face sheet, the rabbit frame sheets, the icons and the STOP button's
// caption, writes the dance
// files, and on request the composites for looking at the result. The same run always
// writes the same bytes.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <cstdio>

#include "Bmp4.h"
#include "ClockFaces.h"
#include "Composites.h"
#include "Dances.h"
#include "FrameSheet.h"
#include "Icon.h"
#include "PictureButton.h"

namespace {

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "pyon-artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A palette PNG of the 16 colours with one transparent entry for the outside of the disc.
bool WriteIconPng(const QString& path, const artgen::IndexImage& icon) {
    QImage png(icon.width(), icon.height(), QImage::Format_Indexed8);
    QList<QRgb> table(artgen::kPalette.begin(), artgen::kPalette.end());
    table.append(qRgba(0, 0, 0, 0));
    png.setColorTable(table);
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const uint8_t c = icon.at(x, y);
            png.setPixel(x, y, c == artgen::kClear ? 16u : c);
        }
    QImageWriter writer(path, "png");
    if (!writer.write(png)) {
        std::fprintf(stderr, "pyon-artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The icon as the clock carries it, read with its own bitmap reader: a 4-bit bitmap twice
// as high as the icon, the picture above (black outside the disc) and its mask below
// (black where the picture shows, white outside the disc).
QByteArray IconBitmap(const artgen::IndexImage& icon) {
    const int w = icon.width(), h = icon.height();
    artgen::IndexImage both(w, 2 * h, artgen::Black);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool clear = icon.at(x, y) == artgen::kClear;
            both.set(x, y, clear ? uint8_t(artgen::Black) : icon.at(x, y));
            both.set(x, h + y, clear ? artgen::White : artgen::Black);
        }
    return EncodeBmp4(both);
}

// The caption of the clock's STOP button, drawn once here so that the clock never loads
// a font for it: "STOP" in Times New Roman (or the face that stands for it), 9.6 points
// bold at 96 dots per inch, centred on the button's 41 x 18 pixels, as its coverage; the
// clock tints it with the button's text colour. It is written as an 8-bit grey bitmap of
// the coverage, which the clock's own reader decodes.
bool WriteStopCaption(const QString& path) {
    QImage caption(41, 18, QImage::Format_ARGB32);
    caption.setDotsPerMeterX(3780);
    caption.setDotsPerMeterY(3780);
    caption.fill(Qt::transparent);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(9.6);
    font.setBold(true);
    QPainter p(&caption);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(caption.rect(), Qt::AlignCenter, QStringLiteral("STOP"));
    p.end();
    return WriteBytes(path, artgen::EncodeBmp8Grey(caption.convertToFormat(QImage::Format_Alpha8)));
}

}  // namespace

int main(int argc, char** argv) {
    // Fonts for the composites need a GUI application, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && !(args.size() == 4 && args[2] == QLatin1String("--composites"))) {
        std::fprintf(stderr, "usage: pyon-artgen OUTDIR [--composites DIR]\n");
        return 2;
    }
    const QString out = args[1];
    bool ok = QDir().mkpath(out + QStringLiteral("/icons"));

    ok =
        ok && WriteBytes(out + QStringLiteral("/WATCH.BMP"), EncodeBmp4(artgen::BuildClockFaces()));
    ok = ok && WriteBytes(out + QStringLiteral("/PYONDATA.BMP"),
                          EncodeBmp4(artgen::BuildFrameSheet(artgen::WhiteCoat())));
    ok = ok && WriteBytes(out + QStringLiteral("/PYONBLUE.BMP"),
                          EncodeBmp4(artgen::BuildFrameSheet(artgen::BlueCoat())));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        ok = ok && WriteIconPng(out + QStringLiteral("/icons/pyonclock-%1.png").arg(size),
                                artgen::DrawIcon(size));
    // The sizes the window carries (clockwindow/Form1.cpp).
    for (int size : {16, 24, 32, 48})
        ok = ok && WriteBytes(out + QStringLiteral("/icons/pyonclock-%1.BMP").arg(size),
                              IconBitmap(artgen::DrawIcon(size)));
    ok = ok && WriteStopCaption(out + QStringLiteral("/STOPCAPT.BMP"));
    for (bool pressed : {false, true})
        ok = ok &&
             WriteBytes(out + (pressed ? QStringLiteral("/BT2.BMP") : QStringLiteral("/BT1.BMP")),
                        EncodeBmp4(artgen::DrawPictureButton(pressed)));
    for (const artgen::DanceFile& dance : artgen::BuildDances())
        ok = ok && WriteBytes(out + u'/' + dance.fileName, dance.bytes);
    if (ok && args.size() == 4 && !artgen::WriteComposites(out, args[3])) {
        std::fprintf(stderr, "pyon-artgen: cannot write the composites\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
