#pragma once

namespace pyon {

// Qt shows the clock's window at the screen's device pixel ratio; its pixel art stays
// crisp only at a whole one. Called before the application is made: a fractional scale of
// the screen is rounded to the nearest whole one by Qt's rounding policy, a fractional
// QT_SCALE_FACTOR here (said on standard error when `say`).
void roundScaleRequests(bool say);

// After the application is made: the device pixel ratio of the screen, read once, as the
// whole scale the pictures are shown at; when the screen asked for a fractional one, that
// is said on standard error.
int readPictureScale();

}  // namespace pyon
