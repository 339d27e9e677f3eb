#pragma once

namespace pyon {

// Gives back what a closed dialog or window used, for a program that runs all day. Qt's
// styles keep the pictures of buttons, frames and boxes in the pixmap cache under keys that
// name the palette, and every new window's palette is a new one, so nothing a closed
// dialog left there is ever found again: the cache only fills, to its limit of 10 MB.
// It is emptied, and the heap's free pages go back to the system.
void giveBackDialogMemory();

}  // namespace pyon
