#pragma once

#include "IndexImage.h"

namespace artgen {

constexpr int kPictureWidth = 50;
constexpr int kPictureHeight = 63;

// Pictures 0 to 11 are the poses of the frame sheet; the two ringing pictures follow.
constexpr int kRingArmsRaised = 12;
constexpr int kRingArmsSpread = 13;
constexpr int kRabbitPictures = 14;

// One 50 x 63 picture of the rabbit; pixels off the rabbit are kClear, so the caller can
// tell the rabbit's own black (eyes, outline) from the background.
IndexImage DrawRabbit(int picture);

}  // namespace artgen
