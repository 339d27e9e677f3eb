/*
 * Turns pictures into complete uncompressed Windows bitmaps held in memory. Both encoders work out
 * the padded row size, let PutHeaders write the 54 header bytes, then append their own palette and
 * the rows from the bottom up. The headers state offsets and sizes in advance, so the bytes
 * appended afterwards must match them exactly.
 */
#include "Bmp4.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace artgen {
namespace {

// Bitmap fields are little-endian, so the low byte goes first whatever the host's own order.
void Put16(QByteArray& out, uint32_t v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
void Put32(QByteArray& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The file header and the 40-byte info header.
void PutHeaders(QByteArray& out, int w, int h, int bits, uint32_t colours, uint32_t dataSize) {
    const uint32_t dataOffset = 14 + 40 + colours * 4;
    out.append("BM", 2);
    Put32(out, dataOffset + dataSize);
    Put32(out, 0);  // two reserved words
    Put32(out, dataOffset);
    Put32(out, 40);
    Put32(out, uint32_t(w));
    Put32(out, uint32_t(h));  // positive: rows are stored bottom-up
    Put16(out, 1);            // planes
    Put16(out, uint32_t(bits));
    Put32(out, 0);  // BI_RGB
    Put32(out, dataSize);
    Put32(out, 3780);  // 96 dpi in pixels per metre, both ways
    Put32(out, 3780);
    Put32(out, colours);  // colours used
    Put32(out, colours);  // colours important
}

}  // namespace

QByteArray EncodeBmp8Grey(const QImage& levels) {
    const int w = levels.width(), h = levels.height();
    // Rows are padded to a multiple of 4 bytes: 50 pixels take 52.
    const uint32_t rowBytes = (uint32_t(w) + 3) / 4 * 4;
    QByteArray out;
    PutHeaders(out, w, h, 8, 256, rowBytes * uint32_t(h));
    for (int i = 0; i < 256; ++i) {
        for (int channel = 0; channel < 3; ++channel) out.append(char(i));
        out.append(char(0));
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(int(rowBytes), '\0');
        // Copies one byte per pixel, so `levels` must be an 8-bit image.
        std::copy_n(reinterpret_cast<const char*>(levels.constScanLine(y)), w, row.data());
        out.append(row);
    }
    return out;
}

QByteArray EncodeBmp4(const IndexImage& image) {
    const int w = image.width(), h = image.height();
    // 50 pixels need 200 bits, which round up to 7 words of 32 bits, 28 bytes.
    const uint32_t rowBytes = ((uint32_t(w) * 4 + 31) / 32) * 4;
    const uint32_t dataOffset = 14 + 40 + 16 * 4;
    const uint32_t dataSize = rowBytes * uint32_t(h);
    QByteArray out;
    out.reserve(int(dataOffset + dataSize));

    PutHeaders(out, w, h, 4, 16, dataSize);

    for (QRgb c : kPalette) {
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append(char(0));
    }

    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(int(rowBytes), '\0');
        for (int x = 0; x < w; ++x) {
            const uint8_t c = image.at(x, y);
            // An index over 15, kClear included, would spill into its neighbour's half of the
            // byte, so the program stops instead.
            if (c > 15) {
                std::fprintf(stderr, "pyon-artgen: pixel (%d, %d) was never drawn\n", x, y);
                std::exit(1);
            }
            // The left pixel of a pair takes the high half: 3 then 12 give 0x3C.
            row[x / 2] = char(uchar(row[x / 2]) | (x % 2 == 0 ? c << 4 : c));
        }
        out.append(row);
    }
    return out;
}

}  // namespace artgen
