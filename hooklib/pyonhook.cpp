#include "pyonhook.h"

// Library-wide values.
namespace {
uint32_t clockWindow = 0;
int16_t topmostFlag = 0;
}  // namespace

extern "C" {

uint32_t PYONHOOKSTART(uint32_t window) {
    clockWindow = window;
    return 0;
}

int16_t PYONSETTOPMOST(int16_t flag) {
    topmostFlag = flag;
    return flag;
}

int32_t PYONHOOKPROC(int16_t, uint32_t, int32_t) { return 0; }

int16_t GETDANCEFILENAME(uint32_t, char*) { return 0; }

int16_t WEP(int16_t) { return 1; }
}
