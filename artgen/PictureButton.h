#pragma once

#include "IndexImage.h"

namespace artgen {

constexpr int kButtonWidth = 68;
constexpr int kButtonHeight = 81;

// The dance file dialog's picture button: a grey button with the rabbit's outline on it,
// raised, or pressed in (sunken, the rabbit one pixel down and to the right).
IndexImage DrawPictureButton(bool pressed);

}  // namespace artgen
