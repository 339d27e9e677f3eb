#pragma once

#include <QPoint>

namespace pyon {

// Where a hand `length` pixels long at `degrees` ends, from its centre: (lround(length *
// cos(a)), lround(length * sin(a))) with a = degrees * pi / 180. The angles the clock's
// hands take (the hour hand at every half degree, the minute and second hands at every 6
// degrees, from -90) are looked up in a table made with the C library, so that the tick
// never calls its trigonometry, whose code and tables would take some 300 kB of the
// clock's memory; any other angle or length is worked out.
QPoint handOffset(int length, double degrees);

}  // namespace pyon
