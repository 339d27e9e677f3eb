#pragma once

// Windows bitmap files built byte by byte, honest and hostile, for the picture tests.
#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QtEndian>
#include <optional>

namespace bitmapfiles {

struct BmpLayout {
    quint32 infoSize = 40;
    qint32 width = 0;
    qint32 height = 0;  // negative: top-down
    quint16 planes = 1;
    quint16 bitCount = 24;
    quint32 compression = 0;
    quint32 coloursUsed = 0;
    QList<QRgb> palette;
    QList<quint32> masks;            // bit fields: after a 40-byte header, inside longer ones
    std::optional<quint32> offBits;  // where the pixels start; right after the table if unset
    QByteArray pixels;
};

inline void put16(QByteArray& b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }
inline void put32(QByteArray& b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }

inline QByteArray Make(const BmpLayout& s) {
    QByteArray b(14 + qsizetype(s.infoSize), '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 14, s.infoSize);
    if (s.infoSize == 12) {
        put16(b, 18, quint16(s.width));
        put16(b, 20, quint16(s.height));
        put16(b, 22, s.planes);
        put16(b, 24, s.bitCount);
    } else if (s.infoSize >= 16) {
        put32(b, 18, quint32(s.width));
        put32(b, 22, quint32(s.height));
        put16(b, 26, s.planes);
        put16(b, 28, s.bitCount);
        if (s.infoSize >= 40) {
            put32(b, 30, s.compression);
            put32(b, 34, quint32(s.pixels.size()));
            put32(b, 46, s.coloursUsed);
        }
    }
    if (!s.masks.isEmpty()) {
        if (s.infoSize == 40) b.resize(b.size() + 4 * s.masks.size());
        for (int i = 0; i < s.masks.size(); ++i) put32(b, 54 + 4 * i, s.masks[i]);
    }
    for (QRgb c : s.palette) {
        b.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        if (s.infoSize != 12) b.append('\0');
    }
    put32(b, 10, s.offBits.value_or(quint32(b.size())));
    b += s.pixels;
    put32(b, 2, quint32(b.size()));
    return b;
}

// Rows padded to four bytes, given as bytes per row.
inline QByteArray Rows(const QList<QByteArray>& rows) {
    QByteArray out;
    for (QByteArray row : rows) {
        while (row.size() % 4 != 0) row.append('\0');
        out += row;
    }
    return out;
}

const QList<QRgb> kFour = {0xff000000, 0xffff0000, 0xff00ff00, 0xff0000ff};

// A 24-bit picture of `width` x `height` whose pixels are all there, or cut after `keep`
// bytes of pixels.
inline QByteArray Plain24(int width, int height, qsizetype keep = -1) {
    BmpLayout s;
    s.width = width;
    s.height = height;
    const int stride = (width * 3 + 3) / 4 * 4;
    s.pixels = QByteArray(qsizetype(stride) * height, '\x40');
    if (keep >= 0) s.pixels.truncate(keep);
    return Make(s);
}

// An RLE8 picture of 4 x 2 whose stream writes two pixels of the first row and stops.
inline QByteArray Rle8WithGaps() {
    BmpLayout s;
    s.width = 4;
    s.height = 2;
    s.bitCount = 8;
    s.compression = 1;
    s.palette = kFour;
    s.coloursUsed = 4;
    s.pixels = QByteArray("\x02\x01\x00\x00\x00\x01", 6);  // run, end of line, end of picture
    return Make(s);
}

// The same for RLE4, with a delta that jumps over pixels.
inline QByteArray Rle4WithGaps() {
    BmpLayout s;
    s.width = 4;
    s.height = 2;
    s.bitCount = 4;
    s.compression = 2;
    s.palette = kFour;
    s.coloursUsed = 4;
    s.pixels = QByteArray("\x02\x12\x00\x02\x01\x01\x02\x12\x00\x01", 10);
    return Make(s);
}

// An info header of 46 bytes, of no known kind. Read as the 12-byte OS/2 header it is a
// 520 x 325 picture of 24 bits with hardly a pixel in the file; read as a Windows header
// its width is huge.
inline QByteArray Header46() {
    BmpLayout s;
    s.infoSize = 46;
    s.pixels = QByteArray(16, '\0');
    QByteArray b = Make(s);
    put16(b, 18, 520);
    put16(b, 20, 325);
    put16(b, 22, 1);
    put16(b, 24, 24);
    return b;
}

// Pixels said to start inside the info header or the colour table; the file is long enough
// only when counted from there.
inline QByteArray PixelsInsideTheHeader(bool inTable) {
    BmpLayout s;
    s.width = 8;
    s.height = 8;
    s.bitCount = 4;
    s.palette = QList<QRgb>(16, 0xff808080);
    s.offBits = inTable ? 54 + 8 : 20;
    s.pixels = QByteArray(16, '\x11');  // half the rows after the table, all 32 after offBits
    return Make(s);
}

}  // namespace bitmapfiles
