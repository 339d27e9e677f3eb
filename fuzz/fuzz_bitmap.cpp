// The bitmap reader on the input as a file. Checks: only files that begin "BM" decode; a
// picture is RGB32 within the size limits, and every one of its pixels was written from
// the file (the reader starts from pixels no decoded colour can have); decoding is the
// same every time.
#include "FuzzCheck.h"
#include "dance/Bitmap.h"

using namespace pyon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView file(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QImage> image = decodeBitmap(file);
    if (!image) return 0;
    FUZZ_CHECK(size >= 2 && data[0] == 'B' && data[1] == 'M', "only bitmaps decode");
    FUZZ_CHECK(image->format() == QImage::Format_RGB32, "RGB32");
    FUZZ_CHECK(image->width() >= 1 && image->height() >= 1 && image->width() <= kMaxBitmapSide &&
                   image->height() <= kMaxBitmapSide,
               "within the size limits");
    for (int y = 0; y < image->height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image->constScanLine(y));
        for (int x = 0; x < image->width(); ++x)
            FUZZ_CHECK(qAlpha(row[x]) == 0xff, "every pixel written from the file");
    }
    FUZZ_CHECK(decodeBitmap(file) == image, "the same picture every time");
    return 0;
}
