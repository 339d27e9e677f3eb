/*
 * Turns vector paths into sets of pixels and paints those onto a picture. EllipseAlong, Oval and
 * Limb build the paths, Shape::fromPath rasterises one into a yes-or-no grid, and PaintPart or
 * FillShape writes the covered pixels. Painting overwrites, so a later part hides an earlier one.
 */
#include "Shapes.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>
#include <cmath>

namespace artgen {

Shape Shape::fromPath(int width, int height, const QPainterPath& path) {
    QImage raster(width, height, QImage::Format_RGB32);
    raster.fill(Qt::black);
    {
        QPainter p(&raster);
        p.setRenderHint(QPainter::Antialiasing, false);
        // QPainter puts pixel centres at half coordinates, while shapes count them at whole ones.
        p.translate(0.5, 0.5);
        p.fillPath(path, Qt::white);
    }
    Shape s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (qRed(raster.pixel(x, y)) != 0) s.add(x, y);
    return s;
}

// Pixels are matched by index, so both shapes must have the same width and height.
Shape& Shape::operator|=(const Shape& other) {
    for (size_t i = 0; i < in_.size(); ++i) in_[i] = in_[i] || other.in_[i];
    return *this;
}

Shape Shape::minus(const Shape& other) const {
    Shape out(*this);
    for (size_t i = 0; i < in_.size(); ++i) out.in_[i] = in_[i] && !other.in_[i];
    return out;
}

QPainterPath EllipseAlong(QPointF a, QPointF b, double halfWidth) {
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    QPainterPath e;
    e.addEllipse(QPointF(0, 0), length / 2, halfWidth);
    QTransform t;
    const QPointF mid = (a + b) / 2;
    // Qt applies the last call first: the ellipse turns about its own centre, then moves to the
    // midpoint.
    t.translate(mid.x(), mid.y());
    t.rotateRadians(std::atan2(d.y(), d.x()));
    return t.map(e);
}

QPainterPath Oval(QPointF centre, double rx, double ry) {
    QPainterPath e;
    e.addEllipse(centre, rx, ry);
    return e;
}

QPainterPath Limb(QPointF a, QPointF b, double radius) {
    QPainterPath line(a);
    line.lineTo(b);
    QPainterPathStroker stroker;
    stroker.setWidth(2 * radius);
    stroker.setCapStyle(Qt::RoundCap);
    QPainterPath limb = stroker.createStroke(line);
    limb.addEllipse(a, radius, radius);  // a zero-length limb is still a round blob
    return limb.simplified();
}

void PaintPart(IndexImage& canvas, const Shape& part, const Look& look) {
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) {
            if (!part.has(x, y)) continue;
            bool edge = false;
            // Pixels beyond the picture count as outside, so a part cut off by the border is
            // outlined there too.
            for (int k = 1; k <= look.outlineWidth && !edge; ++k)
                edge = !part.has(x - k, y) || !part.has(x + k, y) || !part.has(x, y - k) ||
                       !part.has(x, y + k);
            // The outline wins over the shade. With an offset of (2, 2), pixel (10, 10) is shaded
            // when (12, 12) is outside; an offset of (0, 0) never shades.
            if (edge)
                canvas.set(x, y, look.outline);
            else if (!part.has(x + look.shadeDx, y + look.shadeDy))
                canvas.set(x, y, look.shade);
            else
                canvas.set(x, y, look.fill);
        }
}

void FillShape(IndexImage& canvas, const Shape& part, uint8_t colour) {
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            if (part.has(x, y)) canvas.set(x, y, colour);
}

}  // namespace artgen
