#include "clockwindow/Face.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace pyon {
namespace {

constexpr int kCellWidth = 104;
constexpr int kCellHeight = 98;

QPoint HandEnd(QPoint centre, int length, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    return centre +
           QPoint(int(std::lround(length * std::cos(a))), int(std::lround(length * std::sin(a))));
}

void DrawHand(QPainter& p, QPoint centre, QPoint end, const QColor& colour) {
    // The old pens of width 3 had round ends; the white line along them is one pixel.
    // Qt fills a wide line over the pixels whose centres it covers; shifting it by half a
    // pixel centres it on the one-pixel line, as the old pens lay around theirs.
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(centre) + QPointF(0.5, 0.5), QPointF(end) + QPointF(0.5, 0.5));
    p.setPen(QPen(Qt::white, 0));
    p.drawLine(centre, end);
}

}  // namespace

HandAngleSet HandAngles(int hour, int minute, int second) {
    return {-90.0 + 30.0 * hour, -90.0 + 6.0 * minute, -90.0 + 6.0 * second};
}

double DrawnHourAngle(const HandAngleSet& angles) {
    return angles.HourAngle + (angles.MinuteAngle + 90.0) / 12.0;
}

void DrawHands(QImage& surface, const HandAngleSet& angles, QPoint centre) {
    QPainter p(&surface);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 0));
    p.drawLine(centre, HandEnd(centre, 40, angles.SecondAngle));
    DrawHand(p, centre, HandEnd(centre, 35, angles.MinuteAngle), QColor(190, 0, 0));
    DrawHand(p, centre, HandEnd(centre, 25, DrawnHourAngle(angles)), QColor(0, 0, 190));
}

void DrawReadout(QImage& surface, const QFont& font, const TimeOfDay& now) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100, now.minute % 100,
                  now.second % 100);
    QPainter p(&surface);
    p.setFont(font);
    p.setPen(Qt::black);
    // TextOut placed the top of the text cell, not the baseline.
    p.drawText(QPoint(22, 70 + p.fontMetrics().ascent()), QString::fromLatin1(text));
}

void LayFace(QImage& Buff, const QImage& Watch, int16_t ClockForm) {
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
