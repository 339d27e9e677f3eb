#include "dance/Bitmap.h"

#include <QFile>
#include <QtEndian>
#include <bit>
#include <cstdint>
#include <vector>

#include "dance/DanceReader.h"

namespace pyon {
namespace {

constexpr quint32 kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
constexpr qint64 kFileHeaderBytes = 14;

// Bounds-checked little-endian reads of the file's bytes.
class Bytes {
  public:
    explicit Bytes(QByteArrayView file) : file_(file) {}
    qint64 size() const { return file_.size(); }
    bool has(qint64 at, qint64 count) const {
        return at >= 0 && count >= 0 && at <= size() && count <= size() - at;
    }
    uint8_t u8(qint64 at) const { return uint8_t(file_[at]); }
    uint16_t u16(qint64 at) const { return qFromLittleEndian<quint16>(ptr(at)); }
    uint32_t u32(qint64 at) const { return qFromLittleEndian<quint32>(ptr(at)); }
    int32_t s32(qint64 at) const { return qFromLittleEndian<qint32>(ptr(at)); }

    // The bytes from `at` on, for a span that has() allowed.
    const uchar* at(qint64 at) const { return ptr(at); }

  private:
    const uchar* ptr(qint64 at) const { return reinterpret_cast<const uchar*>(file_.data()) + at; }
    QByteArrayView file_;
};

// One colour channel of a bit-field pixel: the mask's bits, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    static std::optional<Channel> of(uint32_t mask) {
        Channel c;
        if (mask == 0) return c;
        c.mask = mask;
        c.shift = std::countr_zero(mask);
        const uint32_t bits = mask >> c.shift;
        if ((bits & (bits + 1)) != 0) return std::nullopt;  // not one run of ones
        c.max = bits;
        return c;
    }
    uint32_t value(uint32_t pixel) const {
        if (mask == 0) return 0;
        return uint32_t((uint64_t((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

QRgb Opaque(uint32_t r, uint32_t g, uint32_t b) { return qRgb(int(r), int(g), int(b)); }

struct Header {
    qint64 infoSize = 0;
    qint64 width = 0;
    qint64 height = 0;  // rows, always positive
    bool topDown = false;
    int bitCount = 0;
    quint32 compression = kRgb;
    qint64 colours = 0;        // entries in the colour table
    qint64 colourBytes = 4;    // 3 in the OS/2 header's table
    qint64 tableAt = 0;        // where the colour table starts
    Channel red, green, blue;  // for 16 and 32 bits
    qint64 dataAt = 0;         // bfOffBits
};

std::optional<Header> readHeader(const Bytes& b) {
    if (!b.has(0, kFileHeaderBytes + 4) || b.u8(0) != 'B' || b.u8(1) != 'M') return std::nullopt;
    Header h;
    h.dataAt = b.u32(10);
    h.infoSize = b.u32(14);
    if (!b.has(kFileHeaderBytes, h.infoSize)) return std::nullopt;
    const qint64 info = kFileHeaderBytes;
    qint64 usedColours = 0;
    if (h.infoSize == 12) {
        h.width = b.u16(info + 4);
        h.height = b.u16(info + 6);
        if (b.u16(info + 8) != 1) return std::nullopt;
        h.bitCount = b.u16(info + 10);
        h.colourBytes = 3;
    } else if (h.infoSize == 40 || h.infoSize == 52 || h.infoSize == 56 || h.infoSize == 64 ||
               h.infoSize == 108 || h.infoSize == 124) {
        h.width = b.s32(info + 4);
        const qint64 height = b.s32(info + 8);
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        if (b.u16(info + 12) != 1) return std::nullopt;
        h.bitCount = b.u16(info + 14);
        h.compression = b.u32(info + 16);
        usedColours = b.u32(info + 32);
        // The 64-byte OS/2 header numbers its compressions differently past RLE4.
        if (h.infoSize == 64 && h.compression > kRle4) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (h.width <= 0 || h.height <= 0 || h.width > kMaxBitmapSide || h.height > kMaxBitmapSide)
        return std::nullopt;

    switch (h.compression) {
        case kRgb:
            if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 16 &&
                h.bitCount != 24 && h.bitCount != 32)
                return std::nullopt;
            break;
        case kRle8:
        case kRle4:
            if (h.bitCount != (h.compression == kRle8 ? 8 : 4) || h.topDown) return std::nullopt;
            break;
        case kBitFields:
            if (h.bitCount != 16 && h.bitCount != 32) return std::nullopt;
            break;
        default:
            return std::nullopt;
    }

    h.tableAt = info + h.infoSize;
    if (h.bitCount == 16 || h.bitCount == 32) {
        uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
        if (h.bitCount == 32) {
            masks[0] = 0x00FF0000;
            masks[1] = 0x0000FF00;
            masks[2] = 0x000000FF;
        }
        if (h.compression == kBitFields) {
            // The 40-byte header keeps its three masks just after it; the longer ones in it.
            const qint64 at = info + 40;
            if (!b.has(at, 12)) return std::nullopt;
            for (int i = 0; i < 3; ++i) masks[i] = b.u32(at + 4 * i);
            if (h.infoSize == 40) h.tableAt += 12;
        }
        auto r = Channel::of(masks[0]), g = Channel::of(masks[1]), bl = Channel::of(masks[2]);
        if (!r || !g || !bl) return std::nullopt;
        h.red = *r;
        h.green = *g;
        h.blue = *bl;
    } else if (h.bitCount <= 8) {
        const qint64 most = qint64(1) << h.bitCount;
        if (usedColours > most) return std::nullopt;
        h.colours = usedColours != 0 ? usedColours : most;
    }
    // The pixels start after the headers and the colour table, never inside them.
    if (h.dataAt < h.tableAt + h.colours * h.colourBytes || h.dataAt > b.size())
        return std::nullopt;
    return h;
}

// The picture to decode into. It starts with no pixel a decoded colour can be (those are
// opaque), so one left unwritten by a mistake here would show as such, never as whatever
// the memory held.
QImage Canvas(const Header& h) {
    QImage image(int(h.width), int(h.height), QImage::Format_RGB32);
    image.fill(0u);
    return image;
}

// One row of 1-, 4- or 8-bit indices through `colours`, whose entries past the file's colour
// table are 0: decoded colours are opaque, so a 0 among the row's pixels (false) means an
// index the table does not have.
template <int Bits>
bool decodeIndexedRow(const uchar* in, QRgb* out, int width, const QRgb (&colours)[256]) {
    constexpr unsigned kPerByte = 8 / Bits;
    constexpr unsigned kMask = (1u << Bits) - 1;
    QRgb all = ~QRgb(0);
    auto put = [&](unsigned index, QRgb* to) {
        const QRgb c = colours[index & kMask];
        all &= c;
        *to = c;
    };
    const unsigned wholeBytes = unsigned(width) / kPerByte;
    for (unsigned i = 0; i < wholeBytes; ++i) {
        const unsigned byte = in[i];
        for (unsigned k = 0; k < kPerByte; ++k)
            put(byte >> (8 - Bits - k * Bits), out + i * kPerByte + k);
    }
    for (unsigned x = wholeBytes * kPerByte; x < unsigned(width); ++x)
        put(unsigned(in[x / kPerByte]) >> (8 - Bits - (x % kPerByte) * Bits), out + x);
    return qAlpha(all) != 0;
}

std::optional<QImage> decodeRows(const Bytes& b, const Header& h, const std::vector<QRgb>& table) {
    const qint64 stride = (h.width * h.bitCount + 31) / 32 * 4;
    if (!b.has(h.dataAt, stride * h.height)) return std::nullopt;
    QImage image = Canvas(h);
    if (image.isNull()) return std::nullopt;
    const int width = int(h.width);
    QRgb colours[256] = {};
    for (size_t i = 0; i < table.size() && i < 256; ++i) colours[i] = table[i];
    for (qint64 row = 0; row < h.height; ++row) {
        const qint64 y = h.topDown ? row : h.height - 1 - row;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        const qint64 at = h.dataAt + row * stride;
        const uchar* in = b.at(at);
        bool ok = true;
        switch (h.bitCount) {
            case 1:
                ok = decodeIndexedRow<1>(in, out, width, colours);
                break;
            case 4:
                ok = decodeIndexedRow<4>(in, out, width, colours);
                break;
            case 8:
                ok = decodeIndexedRow<8>(in, out, width, colours);
                break;
            case 16:
            case 32:
                for (int x = 0; x < width; ++x) {
                    const uint32_t p = h.bitCount == 16 ? b.u16(at + 2 * x) : b.u32(at + 4 * x);
                    out[x] = Opaque(h.red.value(p), h.green.value(p), h.blue.value(p));
                }
                break;
            case 24:
                for (int x = 0; x < width; ++x)
                    out[x] = Opaque(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
                break;
        }
        if (!ok) return std::nullopt;
    }
    return image;
}

// RLE8 and RLE4: the stream may move on without writing (line ends, deltas, an early end of
// the picture). Positions only ever move forward, so every pixel is written at most once,
// and the picture is kept only when all of them were.
std::optional<QImage> decodeRunLengths(const Bytes& b, const Header& h,
                                       const std::vector<QRgb>& table) {
    QImage image = Canvas(h);
    if (image.isNull()) return std::nullopt;
    const bool four = h.compression == kRle4;
    qint64 x = 0, row = 0, written = 0;
    bool ok = true;
    auto put = [&](uint32_t index) {
        if (x < h.width && row < h.height) {
            if (index >= table.size()) {
                ok = false;
            } else {
                reinterpret_cast<QRgb*>(image.scanLine(int(h.height - 1 - row)))[x] = table[index];
                ++written;
            }
        }
        ++x;
    };
    qint64 at = h.dataAt;
    while (ok && row < h.height && b.has(at, 2)) {
        const int count = b.u8(at), value = b.u8(at + 1);
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < h.width; ++i)
                put(four ? uint32_t(i % 2 == 0 ? value >> 4 : value & 0x0F) : uint32_t(value));
        } else if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (!b.has(at, 2)) return std::nullopt;
            x += b.u8(at);
            row += b.u8(at + 1);
            at += 2;
        } else {
            const qint64 bytes = four ? (value + 1) / 2 : value;
            if (!b.has(at, bytes)) return std::nullopt;
            for (int i = 0; i < value; ++i) {
                const uint8_t byte = b.u8(at + (four ? i / 2 : i));
                put(four ? uint32_t(i % 2 == 0 ? byte >> 4 : byte & 0x0F) : uint32_t(byte));
            }
            at += (bytes + 1) / 2 * 2;  // absolute runs are padded to whole 16-bit words
        }
    }
    if (!ok || written != h.width * h.height) return std::nullopt;
    return image;
}

}  // namespace

std::optional<QImage> decodeBitmap(QByteArrayView file) {
    const Bytes b(file);
    std::optional<Header> h = readHeader(b);
    if (!h) return std::nullopt;
    std::vector<QRgb> table;
    table.reserve(size_t(h->colours));
    for (qint64 i = 0; i < h->colours; ++i) {
        const qint64 e = h->tableAt + i * h->colourBytes;
        table.push_back(Opaque(b.u8(e + 2), b.u8(e + 1), b.u8(e)));
    }
    if (h->compression == kRle8 || h->compression == kRle4) return decodeRunLengths(b, *h, table);
    return decodeRows(b, *h, table);
}

std::optional<QImage> loadBitmapFile(const QByteArray& name) {
    std::optional<QByteArray> bytes = readRegularFile(name, kMaxBitmapFileBytes);
    if (!bytes) return std::nullopt;
    return decodeBitmap(*bytes);
}

std::optional<QImage> shippedBitmap(const QString& name) {
    QFile embedded(QStringLiteral(":/assets/") + name);
    if (!embedded.open(QIODevice::ReadOnly)) return std::nullopt;
    return decodeBitmap(embedded.readAll());
}

}  // namespace pyon
