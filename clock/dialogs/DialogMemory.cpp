#include "DialogMemory.h"

#include <QPixmapCache>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pyon {

void giveBackDialogMemory() {
    QPixmapCache::clear();
#if defined(__GLIBC__)
    // The dialog's widgets, fonts' layouts and pictures were many small blocks; freed,
    // they leave pages that malloc keeps for later unless asked to trim.
    malloc_trim(0);
#endif
}

}  // namespace pyon
