// The dance file: LoadDance and readDanceHeader on the input as the file. Checks: a load
// answers false only for a version other than "100" and then changes nothing; DanceLast
// stays within the data and moves only with a complete load; the sheet is kept, emptied
// by an empty picture name, or replaced by a whole picture within the size limits.
#include "FuzzCheck.h"
#include "dance/Bitmap.h"
#include "dance/Dance.h"

using namespace pyon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryFile memory;
    memory.set(data, size);
    Settings settings;
    settings.DncFile = memory.name();

    DanceState dance;
    dance.DanceData.fill(7);
    dance.DanceLast = 5;
    const DanceState before = dance;
    QImage sheet(8, 8, QImage::Format_RGB32);
    sheet.fill(0xff123456);
    const QImage sheetBefore = sheet;

    const bool answer = LoadDance(settings, dance, sheet);
    const std::optional<DanceHeader> header = readDanceHeader(settings.DncFile);
    if (!answer) {
        FUZZ_CHECK(header && header->version != "100", "false only for another version");
        FUZZ_CHECK(dance.DanceData == before.DanceData && dance.DanceLast == before.DanceLast &&
                       dance.DanceLoaded == before.DanceLoaded && sheet == sheetBefore,
                   "a wrong version changes nothing");
    }
    FUZZ_CHECK(dance.DanceLast >= -1 && dance.DanceLast < kDanceEntries,
               "DanceLast within the data");
    if (dance.DanceLast != before.DanceLast)
        FUZZ_CHECK(dance.DanceLoaded == kTrue, "DanceLast moves only with a complete load");
    if (sheet != sheetBefore && !sheet.isNull()) {
        FUZZ_CHECK(sheet.format() == QImage::Format_RGB32 && sheet.width() <= kMaxBitmapSide &&
                       sheet.height() <= kMaxBitmapSide,
                   "a new sheet is a whole picture within the limits");
    }
    return 0;
}
