#pragma once

namespace pyon {

// Twips per pixel for a logical DPI: 1440 / dpi rounded (15 at 96 DPI). Positions and
// sizes are divided by it, so it is at least 1 however fine the display claims to be,
// at most 1440, and 15 for a DPI that is not a positive number.
int twipsPerPixelFor(double dpi);

}  // namespace pyon
