#pragma once

#include <array>

#include "IndexImage.h"

namespace artgen {

// The rabbit frame sheet, 520 x 325: ten columns by five rows of 52 x 65 cells. Poses in
// columns 0 to 3 (pose n in column n / 5, row n % 5), their masks four columns on, the two
// ringing pictures in column 8 with their masks in column 9.
// `coat` recolours the rabbit (index to index); the identity gives the white rabbit.
using Coat = std::array<uint8_t, 16>;
Coat WhiteCoat();
Coat BlueCoat();
IndexImage BuildFrameSheet(const Coat& coat);

}  // namespace artgen
