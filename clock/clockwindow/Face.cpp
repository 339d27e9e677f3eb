#include "clockwindow/Face.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "clockwindow/HandEnds.h"

namespace pyon {
namespace {

constexpr int kCellWidth = 104;
constexpr int kCellHeight = 98;

// The end of a hand `length` long at `degrees`, from `centre`; `hand` 0, 1 or 2.
QPoint handEnd(QPoint centre, int length, double degrees, size_t hand) {
    // Each hand keeps its angle for a second or a minute, so its end is worked out again
    // only when the angle or the length changed since it was last asked for.
    struct Last {
        int length = -1;
        double degrees = 0;
        QPoint offset;
    };
    thread_local std::array<Last, 3> last;
    Last& known = last[hand % last.size()];
    if (known.length != length || known.degrees != degrees) {
        known = {length, degrees, handOffset(length, degrees)};
    }
    return centre + known.offset;
}

// A 32-bit surface's pixels, reached through one pointer: the image detaches once, not
// for every row or pixel.
struct Pixels {
    explicit Pixels(QImage& image)
        : bits(image.bits()),
          stride(image.bytesPerLine()),
          width(image.width()),
          height(image.height()) {}
    QRgb* row(int y) const { return reinterpret_cast<QRgb*>(bits + y * stride); }
    uchar* bits;
    qsizetype stride;
    int width, height;
};

// A one-pixel line, both ends included, stepping as Bresenham's does.
void line1(const Pixels& surface, QPoint from, QPoint to, QRgb colour) {
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), sx = x < to.x() ? 1 : -1;
    const int dy = -std::abs(to.y() - y), sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (x >= 0 && y >= 0 && x < surface.width && y < surface.height) surface.row(y)[x] = colour;
        if (x == to.x() && y == to.y()) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
}

// A line three pixels wide with round ends: every pixel within 1.5 of the segment, so it
// lies evenly around the one-pixel line between the same points. In whole numbers, with
// p the pixel and v the segment, both from its start: before the start (p.v <= 0) the
// distance is |p|, past the end (p.v >= v.v) |p - v|, between them |p x v| / |v|; so
// |p|^2 <= 2, or |p - v|^2 <= 2, or 4 (p x v)^2 <= 9 v.v.
void line3(const Pixels& surface, QPoint from, QPoint to, QRgb colour) {
    const QRect box = QRect(from, to).normalized().adjusted(-2, -2, 2, 2) &
                      QRect(0, 0, surface.width, surface.height);
    if (box.isEmpty()) return;
    const int vx = to.x() - from.x(), vy = to.y() - from.y();
    const int len2 = vx * vx + vy * vy;
    // Every such pixel lies within 1.5 of the line through both points, |p x v| <= 1.5 |v|
    // < reach: in a row, a run of columns, taken a column wider at both sides for the
    // divisions' rounding.
    const int reach = int(1.5 * std::sqrt(double(len2))) + 1;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const int py = y - from.y();
        int left = box.left(), right = box.right();
        if (vy != 0) {
            const int a = (py * vx - reach) / vy, b = (py * vx + reach) / vy;
            left = std::max(left, from.x() + std::min(a, b) - 1);
            right = std::min(right, from.x() + std::max(a, b) + 1);
        }
        QRgb* row = surface.row(y);
        for (int x = left; x <= right; ++x) {
            const int px = x - from.x();
            const int along = px * vx + py * vy;
            bool in;
            if (along <= 0) {
                in = px * px + py * py <= 2;
            } else if (along >= len2) {
                const int qx = px - vx, qy = py - vy;
                in = qx * qx + qy * qy <= 2;
            } else {
                const int cross = px * vy - py * vx;
                in = 4 * cross * cross <= 9 * len2;
            }
            if (in) row[x] = colour;
        }
    }
}

void drawHand(const Pixels& surface, QPoint centre, QPoint end, QRgb colour) {
    line3(surface, centre, end, colour);
    line1(surface, centre, end, 0xffffffff);
}

}  // namespace

HandAngleSet HandAngles(int hour, int minute, int second) {
    return {-90.0 + 30.0 * hour, -90.0 + 6.0 * minute, -90.0 + 6.0 * second};
}

double drawnHourAngle(const HandAngleSet& angles) {
    return angles.HourAngle + (angles.MinuteAngle + 90.0) / 12.0;
}

void drawHands(QImage& surface, const HandAngleSet& angles, QPoint centre) {
    // Drawn pixel by pixel: no antialiasing, and no painter to set up twice a second.
    if (surface.depth() != 32) return;
    const Pixels pixels(surface);
    line1(pixels, centre, handEnd(centre, 40, angles.SecondAngle, 0), 0xff000000);
    drawHand(pixels, centre, handEnd(centre, 35, angles.MinuteAngle, 1), qRgb(190, 0, 0));
    drawHand(pixels, centre, handEnd(centre, 25, drawnHourAngle(angles), 2), qRgb(0, 0, 190));
}

int readoutDigitPitch(const QFontMetrics& metrics) {
    int pitch = 0;
    for (char c = '0'; c <= '9'; ++c) pitch = std::max(pitch, metrics.horizontalAdvance(QChar(c)));
    return pitch;
}

int readoutWidth(const QFontMetrics& metrics) {
    return 6 * readoutDigitPitch(metrics) + 2 * metrics.horizontalAdvance(QChar(':'));
}

namespace {

constexpr int kReadoutLeft = 22;
constexpr int kReadoutTop = 70;  // TextOut placed the top of the text cell, not the baseline

// "HH:MM:SS" into `text` (at least 16 bytes).
void formatReadout(char* text, const TimeOfDay& now) {
    const int parts[3] = {now.hour % 100, now.minute % 100, now.second % 100};
    if (parts[0] < 0 || parts[1] < 0 || parts[2] < 0) {
        std::snprintf(text, 16, "%02d:%02d:%02d", parts[0], parts[1], parts[2]);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        text[3 * i] = char('0' + parts[i] / 10);
        text[3 * i + 1] = char('0' + parts[i] % 10);
        text[3 * i + 2] = i < 2 ? ':' : '\0';
    }
}

// Every digit keeps one pitch, as in the half-width faces the read-out was drawn for, so a
// face with a narrower 1 does not shift the seconds about; a narrow digit is centred. `x`
// is the left of the character's cell, moved on past it; answers where the pen stands.
int readoutPen(int& x, char c, int advance, int pitch) {
    const int cell = c == ':' ? advance : pitch;
    const int pen = x + (cell - advance) / 2;
    x += cell;
    return pen;
}

}  // namespace

void drawReadout(QImage& surface, const QFont& font, const TimeOfDay& now) {
    char text[16];
    formatReadout(text, now);
    QPainter p(&surface);
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetrics metrics = p.fontMetrics();
    const int pitch = readoutDigitPitch(metrics);
    const int baseline = kReadoutTop + metrics.ascent();
    int x = kReadoutLeft;
    for (const char* c = text; *c != 0; ++c) {
        const QChar ch = QChar::fromLatin1(*c);
        const int pen = readoutPen(x, *c, metrics.horizontalAdvance(ch), pitch);
        p.drawText(QPoint(pen, baseline), QString(ch));
    }
}

ReadoutGlyphs::ReadoutGlyphs(const QFont& font, const QImage& surface)
    : font_(font),
      dotsPerMeterX_(surface.dotsPerMeterX()),
      dotsPerMeterY_(surface.dotsPerMeterY()) {
    auto scratchOf = [&](QSize size) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(dotsPerMeterX_);
        image.setDotsPerMeterY(dotsPerMeterY_);
        image.fill(Qt::transparent);
        return image;
    };
    // The painter's metrics for this font on such a surface, as drawReadout takes them.
    QImage probe = scratchOf(QSize(1, 1));
    QPainter measure(&probe);
    measure.setFont(font_);
    const QFontMetrics m = measure.fontMetrics();
    measure.end();
    pitch_ = readoutDigitPitch(m);
    ascent_ = m.ascent();
    // Each character alone in the middle of a picture wide enough for any overhang; ink
    // that reaches the picture's edge could be cut off, and leaves the read-out to the painter.
    const int margin = std::max(m.height(), 8);
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        const QChar ch = QChar::fromLatin1(i < 10 ? char('0' + i) : ':');
        Glyph& glyph = glyphs_[i];
        glyph.advance = m.horizontalAdvance(ch);
        QImage scratch = scratchOf(QSize(std::max(glyph.advance, 0) + 2 * margin, 3 * margin));
        const QPoint pen(margin, margin + ascent_);
        {
            QPainter p(&scratch);
            p.setFont(font_);
            p.setPen(Qt::black);
            p.drawText(pen, QString(ch));
        }
        for (int y = 0; y < scratch.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
            for (int x = 0; x < scratch.width();) {
                if (row[x] == 0) {
                    ++x;
                    continue;
                }
                const int start = x;
                for (; x < scratch.width() && row[x] != 0; ++x)
                    if (row[x] != 0xff000000) exact_ = false;
                if (start == 0 || x == scratch.width() || y == 0 || y == scratch.height() - 1)
                    exact_ = false;
                glyph.runs.push_back(
                    {int16_t(start - pen.x()), int16_t(y - pen.y()), int16_t(x - start)});
            }
        }
    }
}

bool ReadoutGlyphs::fits(const QFont& font, const QImage& surface) const {
    return surface.dotsPerMeterX() == dotsPerMeterX_ && surface.dotsPerMeterY() == dotsPerMeterY_ &&
           font == font_;
}

void ReadoutGlyphs::draw(QImage& surface, const TimeOfDay& now) const {
    char text[16];
    formatReadout(text, now);
    // Black is 0xff000000 on the RGB32 and ARGB32 surfaces only.
    const QImage::Format format = surface.format();
    bool laid = exact_ && surface.devicePixelRatio() == 1.0 &&
                surface.dotsPerMeterX() == dotsPerMeterX_ &&
                surface.dotsPerMeterY() == dotsPerMeterY_ &&
                (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                 format == QImage::Format_ARGB32_Premultiplied);
    for (const char* c = text; laid && *c != 0; ++c) laid = (*c >= '0' && *c <= '9') || *c == ':';
    if (!laid) {
        drawReadout(surface, font_, now);
        return;
    }
    const Pixels pixels(surface);
    const int baseline = kReadoutTop + ascent_;
    int x = kReadoutLeft;
    for (const char* c = text; *c != 0; ++c) {
        const Glyph& glyph = glyphs_[*c == ':' ? 10 : size_t(*c - '0')];
        const int pen = readoutPen(x, *c, glyph.advance, pitch_);
        for (const Run& run : glyph.runs) {
            const int y = baseline + run.dy;
            if (y < 0 || y >= surface.height()) continue;
            const int from = std::max(pen + run.dx, 0);
            const int to = std::min(pen + run.dx + run.length, surface.width());
            if (from >= to) continue;
            QRgb* row = pixels.row(y);
            std::fill(row + from, row + to, QRgb(0xff000000));
        }
    }
}

namespace {

// A cell of an indexed face sheet onto a 32-bit surface at (0, 0), clipped to both, with
// the raster operation on the colours the indices stand for.
void layIndexedCell(QImage& Buff, const QImage& Watch, int sx, int sy, Rop rop) {
    if (Buff.depth() != 32) return;
    const int width = std::min({kCellWidth, Buff.width(), Watch.width() - sx});
    const int height = std::min({kCellHeight, Buff.height(), Watch.height() - sy});
    if (width <= 0 || height <= 0) return;
    QList<QRgb> table = Watch.colorTable();
    table.resize(256, 0xff000000u);  // an index past the table is black, as the painter has it
    for (int row = 0; row < height; ++row) {
        const uchar* s = Watch.constScanLine(sy + row) + sx;
        auto* d = reinterpret_cast<uint32_t*>(Buff.scanLine(row));
        switch (rop) {
            case Rop::Copy:
                for (int x = 0; x < width; ++x) d[x] = table[s[x]];
                break;
            case Rop::And:
                for (int x = 0; x < width; ++x) d[x] &= table[s[x]];
                break;
            case Rop::Or:
                for (int x = 0; x < width; ++x) d[x] |= table[s[x]];
                break;
        }
    }
}

void layCell(QImage& Buff, const QImage& Watch, int sx, int sy, Rop rop) {
    if (Watch.format() == QImage::Format_Indexed8)
        layIndexedCell(Buff, Watch, sx, sy, rop);
    else
        BitBlt(Buff, 0, 0, kCellWidth, kCellHeight, Watch, sx, sy, rop);
}

}  // namespace

void layFace(QImage& Buff, const QImage& Watch, int16_t ClockForm) {
    switch (ClockForm) {
        case 0:
            layCell(Buff, Watch, 0, kCellHeight, Rop::And);
            layCell(Buff, Watch, 0, 0, Rop::Or);
            break;
        case 1:
            layCell(Buff, Watch, kCellWidth, 0, Rop::Copy);
            break;
        case 2:
            layCell(Buff, Watch, kCellWidth, kCellHeight, Rop::Copy);
            break;
        default:
            break;
    }
}

QImage compactFaceSheet(const QImage& Watch) {
    if (Watch.depth() != 32) return Watch;
    QImage indexed(Watch.size(), QImage::Format_Indexed8);
    if (indexed.isNull()) return Watch;
    QList<QRgb> table;
    uint32_t last = 0;
    int lastIndex = -1;
    for (int y = 0; y < Watch.height(); ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(Watch.constScanLine(y));
        uchar* d = indexed.scanLine(y);
        for (int x = 0; x < Watch.width(); ++x) {
            if (lastIndex < 0 || s[x] != last) {
                lastIndex = int(table.indexOf(s[x]));
                if (lastIndex < 0) {
                    if (table.size() == 256) return Watch;
                    lastIndex = int(table.size());
                    table.append(s[x]);
                }
                last = s[x];
            }
            d[x] = uchar(lastIndex);
        }
    }
    indexed.setColorTable(table);
    return indexed;
}

QRegion maskRegion(const QImage& Watch) {
    QRegion region;
    const QImage sheet = Watch.convertToFormat(QImage::Format_RGB32);
    const int rows = std::min(kCellHeight, sheet.height() - kCellHeight);
    const int columns = std::min(kCellWidth, sheet.width());
    for (int y = 0; y < rows; ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(sheet.constScanLine(kCellHeight + y));
        for (int x = 0; x < columns;) {
            if ((line[x] & 0xffffff) == 0xffffff) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < columns && (line[x] & 0xffffff) != 0xffffff) ++x;
            region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

void BitBlt(QImage& dst, int dx, int dy, int width, int height, const QImage& src, int sx, int sy,
            Rop rop) {
    if (dst.depth() != 32 || src.depth() != 32) return;
    // Clip against both surfaces, moving the source with the destination.
    if (dx < 0) width += dx, sx -= dx, dx = 0;
    if (dy < 0) height += dy, sy -= dy, dy = 0;
    if (sx < 0) width += sx, dx -= sx, sx = 0;
    if (sy < 0) height += sy, dy -= sy, sy = 0;
    width = std::min({width, dst.width() - dx, src.width() - sx});
    height = std::min({height, dst.height() - dy, src.height() - sy});
    if (width <= 0 || height <= 0) return;
    // The destination first: should it share its pixels with the source, it is the one
    // that detaches, and the source keeps what it showed.
    const qsizetype dstride = dst.bytesPerLine(), sstride = src.bytesPerLine();
    uchar* dbits = dst.bits() + dy * dstride + qsizetype(dx) * 4;
    const uchar* sbits = src.constBits() + sy * sstride + qsizetype(sx) * 4;
    for (int row = 0; row < height; ++row) {
        const auto* s = reinterpret_cast<const uint32_t*>(sbits + row * sstride);
        auto* d = reinterpret_cast<uint32_t*>(dbits + row * dstride);
        switch (rop) {
            case Rop::Copy:
                std::copy(s, s + width, d);
                break;
            case Rop::And:
                for (int x = 0; x < width; ++x) d[x] &= s[x];
                break;
            case Rop::Or:
                for (int x = 0; x < width; ++x) d[x] |= s[x];
                break;
        }
    }
}

}  // namespace pyon
