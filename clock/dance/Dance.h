#pragma once

#include <QByteArray>
#include <QImage>
#include <array>
#include <cstdint>
#include <optional>

#include "dance/PoseSheet.h"
#include "settings/Settings.h"

namespace pyon {

constexpr int kDanceEntries = 1001;

// Which file the frame sheet's picture was last decoded from, as it was then: a dance that
// names the same unchanged file keeps the picture instead of decoding it again. `image` is
// the picture's cacheKey(), so a picture replaced or drawn on since does not count.
struct SheetStamp {
    quint64 device = 0, inode = 0;
    qint64 size = 0, modifiedNs = 0, changedNs = 0;
    qint64 image = 0;
    bool operator==(const SheetStamp&) const = default;
};

// The current dance: pose numbers, the index of the last one, and whether a
// dance file has been loaded.
struct DanceState {
    std::array<int16_t, kDanceEntries> DanceData{};
    int16_t DanceLast = 0;
    int16_t DanceLoaded = kFalse;
    std::optional<SheetStamp> sheet;  // where the frame sheet's picture came from
};

// Reads the dance file named by DncFile into `dance`, replacing the picture of the
// frame sheet `PyonData` with the file's bitmap (kept as it is when it was decoded from
// that same file, unchanged since). Answers false only for a file whose
// first item is not exactly "100". A file that is not loaded whole (it cannot be read,
// holds a number out of range or more than 1001 of them, or its picture cannot be
// loaded) answers true; neither answer changes `dance` or the sheet unless the whole file
// and its picture were read. The clock keeps the sheet as
// the runs it draws (PoseSheet); the editor and the dialogs' previews as the picture.
bool LoadDance(const Settings& settings, DanceState& dance, QImage& PyonData);
bool LoadDance(const Settings& settings, DanceState& dance, PoseSheet& PyonData);

// The dance built into the program (39 entries). The frame sheet does not change.
void installBuiltInDance(DanceState& dance);

// The first four items of a dance file: version, author, rights notice, remarks,
// as the file's bytes. Empty when the file cannot be opened or read.
struct DanceHeader {
    QByteArray version, author, rights, remarks;
};
std::optional<DanceHeader> readDanceHeader(const QByteArray& fileName);

}  // namespace pyon
