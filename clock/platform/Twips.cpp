/*
 * Converts a DPI to twips per pixel, clamped: 144 gives 10, 5000 gives 1.
 */
#include "platform/Twips.h"

#include <cmath>

namespace pyon {

int twipsPerPixelFor(double dpi) {
    if (!(dpi > 0) || !std::isfinite(dpi)) return 15;
    const double twips = std::round(1440.0 / dpi);
    return twips < 1 ? 1 : twips > 1440 ? 1440 : int(twips);
}

}  // namespace pyon
