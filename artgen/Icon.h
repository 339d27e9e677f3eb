#pragma once

#include "IndexImage.h"

namespace artgen {

// The window icon at `size` x `size` pixels: a white rabbit's face with magenta ears on a
// yellow disc with a red rim. Drawn afresh for each size, not scaled; outside the disc kClear.
IndexImage DrawIcon(int size);

}  // namespace artgen
