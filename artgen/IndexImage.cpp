#include "IndexImage.h"

#include <cstdio>
#include <cstdlib>

namespace artgen {

const std::array<QRgb, 16> kPalette = {
    qRgb(0x00, 0x00, 0x00), qRgb(0x80, 0x00, 0x00), qRgb(0x00, 0x80, 0x00), qRgb(0x80, 0x80, 0x00),
    qRgb(0x00, 0x00, 0x80), qRgb(0x80, 0x00, 0x80), qRgb(0x00, 0x80, 0x80), qRgb(0xC0, 0xC0, 0xC0),
    qRgb(0x80, 0x80, 0x80), qRgb(0xFF, 0x00, 0x00), qRgb(0x00, 0xFF, 0x00), qRgb(0xFF, 0xFF, 0x00),
    qRgb(0x00, 0x00, 0xFF), qRgb(0xFF, 0x00, 0xFF), qRgb(0x00, 0xFF, 0xFF), qRgb(0xFF, 0xFF, 0xFF),
};

IndexImage::IndexImage(int width, int height, uint8_t fill)
    : w_(width), h_(height), px_(size_t(width) * height, fill) {}

void IndexImage::fillRect(int x, int y, int width, int height, uint8_t c) {
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i) set(i, j, c);
}

void IndexImage::paste(const IndexImage& src, int x, int y, uint8_t clearAs) {
    for (int j = 0; j < src.height(); ++j)
        for (int i = 0; i < src.width(); ++i) {
            const uint8_t c = src.at(i, j);
            set(x + i, y + j, c == kClear ? clearAs : c);
        }
}

QImage IndexImage::toQImage() const {
    QImage out(w_, h_, QImage::Format_ARGB32);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const uint8_t c = at(x, y);
            out.setPixel(x, y, c == kClear ? qRgba(0, 0, 0, 0) : kPalette[c]);
        }
    return out;
}

IndexImage IndexImage::fromQImage(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    IndexImage out(rgb.width(), rgb.height(), Black);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y) | 0xFF000000u;
            int found = -1;
            for (int i = 0; i < 16; ++i)
                if (kPalette[i] == p) found = i;
            if (found < 0) {
                std::fprintf(stderr, "pyon-artgen: colour %08x at (%d, %d) is not in the palette\n",
                             p, x, y);
                std::exit(1);
            }
            out.set(x, y, uint8_t(found));
        }
    return out;
}

}  // namespace artgen
