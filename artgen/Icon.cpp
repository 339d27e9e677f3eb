#include "Icon.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

#include "Shapes.h"

namespace artgen {

IndexImage DrawIcon(int size) {
    // Laid out on a 32-unit square; unit u covers pixels [u * k, (u + 1) * k).
    const double k = size / 32.0;
    const QTransform toPixels(k, 0, 0, k, -0.5, -0.5);
    auto shape = [&](const QPainterPath& p) {
        return Shape::fromPath(size, size, toPixels.map(p));
    };
    const int line = std::max(1, int(std::lround(k)));
    const int shade = std::max(1, int(std::lround(1.5 * k)));
    // The tiniest features would vanish below a pixel; they keep at least their centre.
    auto dot = [&](IndexImage& c, QPointF centre, double rx, double ry, uint8_t colour) {
        const Shape s = shape(Oval(centre, rx, ry));
        bool any = false;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) any = any || s.has(x, y);
        if (any)
            FillShape(c, s, colour);
        else
            c.set(int(centre.x() * k), int(centre.y() * k), colour);
    };

    IndexImage c(size, size, kClear);
    // A dark edge one pixel wide (more on the big sizes) rings the red rim.
    const double edge = std::max(1.0, k) / k;
    FillShape(c, shape(Oval({16, 16}, 16, 16)), DarkRed);
    PaintPart(c, shape(Oval({16, 16}, 16 - edge, 16 - edge)),
              Look{Yellow, Yellow, Red, 0, 0, std::max(1, int(std::lround(2 * k)))});

    const Look skin{White, LightGrey, Black, shade, shade, line};
    for (int side : {-1, 1}) {
        const QPointF base(16 + side * 3.6, 17), tip(16 + side * 6, 3.2);
        PaintPart(c, shape(EllipseAlong(base, tip, 2.9)), skin);
        const QPointF mid = (base + tip) / 2;
        FillShape(c, shape(EllipseAlong(base + (mid - base) * 0.25, tip + (mid - tip) * 0.25, 1.5)),
                  Magenta);
    }
    PaintPart(c, shape(Oval({16, 20.5}, 8.5, 6.8)), skin);
    dot(c, {12.6, 19.6}, 0.8, 1.2, Black);
    dot(c, {19.4, 19.6}, 0.8, 1.2, Black);
    dot(c, {16, 22.4}, 0.9, 0.6, Magenta);
    dot(c, {10.6, 22.6}, 1.0, 0.55, Magenta);
    dot(c, {21.4, 22.6}, 1.0, 0.55, Magenta);
    return c;
}

}  // namespace artgen
