#include "clockwindow/Face.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace pyon {
namespace {

constexpr int kCellWidth = 104;
constexpr int kCellHeight = 98;

QPoint handEnd(QPoint centre, int length, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    return centre +
           QPoint(int(std::lround(length * std::cos(a))), int(std::lround(length * std::sin(a))));
}

void plot(QImage& surface, int x, int y, QRgb colour) {
    if (x < 0 || y < 0 || x >= surface.width() || y >= surface.height()) return;
    reinterpret_cast<QRgb*>(surface.scanLine(y))[x] = colour;
}

// A one-pixel line, both ends included, stepping as Bresenham's does.
void line1(QImage& surface, QPoint from, QPoint to, QRgb colour) {
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), sx = x < to.x() ? 1 : -1;
    const int dy = -std::abs(to.y() - y), sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(surface, x, y, colour);
        if (x == to.x() && y == to.y()) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
}

// A line three pixels wide with round ends: every pixel within 1.5 of the segment, so it
// lies evenly around the one-pixel line between the same points.
void line3(QImage& surface, QPoint from, QPoint to, QRgb colour) {
    const QRect box = QRect(from, to).normalized().adjusted(-2, -2, 2, 2) & surface.rect();
    const double vx = to.x() - from.x(), vy = to.y() - from.y();
    const double len2 = vx * vx + vy * vy;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(surface.scanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            const double px = x - from.x(), py = y - from.y();
            const double t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0, 1.0) : 0.0;
            const double ex = px - t * vx, ey = py - t * vy;
            if (ex * ex + ey * ey <= 2.25) row[x] = colour;
        }
    }
}

void drawHand(QImage& surface, QPoint centre, QPoint end, QRgb colour) {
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
    line1(surface, centre, handEnd(centre, 40, angles.SecondAngle), 0xff000000);
    drawHand(surface, centre, handEnd(centre, 35, angles.MinuteAngle), qRgb(190, 0, 0));
    drawHand(surface, centre, handEnd(centre, 25, drawnHourAngle(angles)), qRgb(0, 0, 190));
}

int readoutDigitPitch(const QFontMetrics& metrics) {
    int pitch = 0;
    for (char c = '0'; c <= '9'; ++c) pitch = std::max(pitch, metrics.horizontalAdvance(QChar(c)));
    return pitch;
}

int readoutWidth(const QFontMetrics& metrics) {
    return 6 * readoutDigitPitch(metrics) + 2 * metrics.horizontalAdvance(QChar(':'));
}

void drawReadout(QImage& surface, const QFont& font, const TimeOfDay& now) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100, now.minute % 100,
                  now.second % 100);
    QPainter p(&surface);
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetrics metrics = p.fontMetrics();
    const int pitch = readoutDigitPitch(metrics);
    // TextOut placed the top of the text cell, not the baseline.
    const int baseline = 70 + metrics.ascent();
    // Every digit keeps one pitch, as in the half-width faces the read-out was drawn for, so
    // a face with a narrower 1 does not shift the seconds about; a narrow digit is centred.
    int x = 22;
    for (const char* c = text; *c != 0; ++c) {
        const QChar ch = QChar::fromLatin1(*c);
        const int advance = metrics.horizontalAdvance(ch);
        const int cell = *c == ':' ? advance : pitch;
        p.drawText(QPoint(x + (cell - advance) / 2, baseline), QString(ch));
        x += cell;
    }
}

void layFace(QImage& Buff, const QImage& Watch, int16_t ClockForm) {
    switch (ClockForm) {
        case 0:
            BitBlt(Buff, 0, 0, kCellWidth, kCellHeight, Watch, 0, kCellHeight, Rop::And);
            BitBlt(Buff, 0, 0, kCellWidth, kCellHeight, Watch, 0, 0, Rop::Or);
            break;
        case 1:
            BitBlt(Buff, 0, 0, kCellWidth, kCellHeight, Watch, kCellWidth, 0, Rop::Copy);
            break;
        case 2:
            BitBlt(Buff, 0, 0, kCellWidth, kCellHeight, Watch, kCellWidth, kCellHeight, Rop::Copy);
            break;
        default:
            break;
    }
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
    for (int row = 0; row < height; ++row) {
        const auto* s = reinterpret_cast<const uint32_t*>(src.constScanLine(sy + row)) + sx;
        auto* d = reinterpret_cast<uint32_t*>(dst.scanLine(dy + row)) + dx;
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
