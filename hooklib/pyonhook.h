#pragma once

// The exports of libpyonhook.so. A window is a 32-bit X window id.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Stores the clock window and starts the window-change watcher; answers the watcher's handle.
uint32_t PYONHOOKSTART(uint32_t clockWindow);
// Stores the always-in-front flag (0 off, anything else on); answers it.
int16_t PYONSETTOPMOST(int16_t flag);
// Decides about one window change: codes 0 (moved or sized), 1 (minimised or maximised)
// and 4 (destroyed) of a framed window ask the clock to repaint while the flag is on.
int32_t PYONHOOKPROC(int16_t code, uint32_t wParam, int32_t lParam);
// Writes the path of a random *.DNC file of the library's folder into `buffer` (255 bytes);
// answers its length, or 0 with the buffer untouched.
int16_t GETDANCEFILENAME(uint32_t window, char* buffer);
// Removes the watcher; answers 1.
int16_t WEP(int16_t exitCode);

#ifdef __cplusplus
}
#endif
