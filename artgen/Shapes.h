#pragma once

#include <QPainterPath>
#include <QPointF>
#include <vector>

#include "IndexImage.h"

namespace artgen {

// The set of pixels a shape covers on a picture of a given size. Shapes are laid out in
// pixel coordinates: the point (x, y) is the centre of pixel (x, y).
class Shape {
  public:
    Shape(int width, int height) : w_(width), h_(height), in_(size_t(width) * height, false) {}
    static Shape fromPath(int width, int height, const QPainterPath& path);

    int width() const { return w_; }
    int height() const { return h_; }
    bool has(int x, int y) const {
        return x >= 0 && y >= 0 && x < w_ && y < h_ && in_[size_t(y) * w_ + x];
    }
    void add(int x, int y) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) in_[size_t(y) * w_ + x] = true;
    }
    Shape& operator|=(const Shape& other);
    Shape minus(const Shape& other) const;

  private:
    int w_, h_;
    std::vector<bool> in_;
};

// An ellipse whose long axis runs from `a` to `b`, `halfWidth` either side of it.
QPainterPath EllipseAlong(QPointF a, QPointF b, double halfWidth);
QPainterPath Oval(QPointF centre, double rx, double ry);
// A limb: a line from `a` to `b` with round ends, `radius` either side.
QPainterPath Limb(QPointF a, QPointF b, double radius);

// How a body part is painted: an outline in `outline` on every pixel next to the outside,
// `shade` on the side away from the light (pixels whose neighbour at (shadeDx, shadeDy) lies
// outside the part), `fill` elsewhere.
struct Look {
    uint8_t fill = White;
    uint8_t shade = LightGrey;
    uint8_t outline = Black;
    int shadeDx = 2, shadeDy = 2;
    int outlineWidth = 1;
};
void PaintPart(IndexImage& canvas, const Shape& part, const Look& look);
void FillShape(IndexImage& canvas, const Shape& part, uint8_t colour);

}  // namespace artgen
