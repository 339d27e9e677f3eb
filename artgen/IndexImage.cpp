/*
 * Holds the shared palette and the IndexImage operations that write many pixels, both of which go
 * through set() and so are clipped at the picture's edges.
 */
#include "IndexImage.h"

namespace artgen {

// The order must match the Colour enum, whose values index this table.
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

// Clear pixels are written too: with the default `clearAs` they erase what was there to kClear
// instead of letting it show through.
void IndexImage::paste(const IndexImage& src, int x, int y, uint8_t clearAs) {
    for (int j = 0; j < src.height(); ++j)
        for (int i = 0; i < src.width(); ++i) {
            const uint8_t c = src.at(i, j);
            set(x + i, y + j, c == kClear ? clearAs : c);
        }
}

}  // namespace artgen
