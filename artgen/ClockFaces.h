#pragma once

#include "IndexImage.h"

namespace artgen {

// The clock-face sheet, 208 x 196: round face (0, 0), round mask (0, 98), square face
// (104, 0) and digital panel (104, 98), each 104 x 98.
IndexImage BuildClockFaces();

}  // namespace artgen
