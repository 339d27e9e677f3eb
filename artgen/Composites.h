#pragma once

#include <QString>

namespace artgen {

// Pictures for the eye: the rabbit over each face, composed from the written bitmaps in
// `assets` the way the clock composes them, at 1:1 and 4x, saved as PNG in `outDir`.
bool WriteComposites(const QString& assets, const QString& outDir);

}  // namespace artgen
