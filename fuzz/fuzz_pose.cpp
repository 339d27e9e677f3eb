// DrawPose on sheets and surfaces of any size and format. Input: sheet width and height,
// sheet format, surface width and height, pose number, clock form, then the sheet's
// pixels. Checks: outside the pose's 50 x 63 place nothing changes; inside it each pixel
// is (surface AND mask) OR pose, as the raster operations make it, or nothing changes when
// the sheet does not hold the pose and its mask whole; and the runs the clock keeps of the
// sheet draw the very same words.
#include <QRect>
#include <cstring>

#include "FuzzCheck.h"
#include "dance/DancePlayer.h"

using namespace pyon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) return 0;
    const int sheetWidth = 1 + (data[0] | (data[1] & 1) << 8) % 600;
    const int sheetHeight = 1 + (data[2] | (data[3] & 1) << 8) % 400;
    const QImage::Format formats[] = {QImage::Format_RGB32,    QImage::Format_ARGB32,
                                      QImage::Format_Indexed8, QImage::Format_RGB888,
                                      QImage::Format_Mono,     QImage::Format_RGB16};
    const QImage::Format format = formats[data[4] % std::size(formats)];
    const int surfaceWidth = 1 + data[5] % 160, surfaceHeight = 1 + data[6] % 160;
    int16_t n;
    std::memcpy(&n, data + 7, 2);
    const int16_t clockForm = int16_t(data[9] % 4);

    QImage sheet(sheetWidth, sheetHeight, format);
    if (sheet.isNull()) return 0;
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono) {
        QList<QRgb> table;
        for (int i = 0; i < (format == QImage::Format_Mono ? 2 : 256); ++i)
            table << qRgb(i * 37 % 256, i * 91 % 256, i * 13 % 256);
        sheet.setColorTable(table);
    }
    const uint8_t* pixels = data + 10;
    const size_t count = size - 10;
    for (int y = 0; y < sheet.height(); ++y) {
        uchar* row = sheet.scanLine(y);
        for (qsizetype i = 0; i < sheet.bytesPerLine(); ++i)
            row[i] =
                count ? pixels[(size_t(y) * size_t(sheet.bytesPerLine()) + size_t(i)) % count] : 0;
    }

    QImage surface(surfaceWidth, surfaceHeight, QImage::Format_RGB32);
    for (int y = 0; y < surfaceHeight; ++y)
        for (int x = 0; x < surfaceWidth; ++x) surface.setPixel(x, y, qRgb(x * 3, y * 5, x ^ y));
    const QImage before = surface;
    DrawPose(surface, sheet, n, clockForm);
    QImage viaRuns = before;
    DrawPose(viaRuns, PoseSheet(sheet), n, clockForm);
    FUZZ_CHECK(
        std::memcmp(viaRuns.constBits(), surface.constBits(), size_t(surface.sizeInBytes())) == 0,
        "the runs draw what the sheet draws");

    FUZZ_CHECK(surface.size() == before.size(), "the surface keeps its size");
    const QPoint at(27, clockForm == 2 ? 5 : 15);
    const QRect place(at, QSize(50, 63));
    const int column = n / 5;
    const QRect pose(QPoint(52 * column + 1, 65 * (n % 5) + 1), QSize(50, 63));
    const QRect mask = pose.translated(208, 0);
    const bool drawn =
        n >= 0 && n < 20 && sheet.rect().contains(pose) && sheet.rect().contains(mask);
    const QImage rgb = sheet.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < surfaceHeight; ++y) {
        for (int x = 0; x < surfaceWidth; ++x) {
            const QRgb now = surface.pixel(x, y), then = before.pixel(x, y);
            if (!drawn || !place.contains(x, y)) {
                FUZZ_CHECK(now == then, "nothing changes outside the pose's place");
                continue;
            }
            const QPoint in(x - at.x(), y - at.y());
            const QRgb expected =
                (then & rgb.pixel(mask.topLeft() + in)) | rgb.pixel(pose.topLeft() + in);
            FUZZ_CHECK((now & 0xffffffu) == (expected & 0xffffffu),
                       "AND with the mask, OR with the pose");
        }
    }
    return 0;
}
