#pragma once

#include <QByteArray>
#include <QImage>
#include <array>
#include <cstdint>
#include <optional>

#include "settings/Settings.h"

namespace pyon {

constexpr int kDanceEntries = 1001;

// The current dance: pose numbers, the index of the last one, and whether a
// dance file has been loaded.
struct DanceState {
    std::array<int16_t, kDanceEntries> DanceData{};
    int16_t DanceLast = 0;
    int16_t DanceLoaded = kFalse;
};

// Reads the dance file named by DncFile into `dance`, replacing the picture of the
// frame sheet `PyonData` with the file's bitmap. Answers false only for a file whose
// first item is not exactly "100", and then changes nothing.
bool LoadDance(const Settings& settings, DanceState& dance, QImage& PyonData);

// The dance built into the program (39 entries). The frame sheet does not change.
void installBuiltInDance(DanceState& dance);

// The first four items of a dance file: version, author, rights notice, remarks,
// as the file's bytes. Empty when the file cannot be opened or read.
struct DanceHeader {
    QByteArray version, author, rights, remarks;
};
std::optional<DanceHeader> readDanceHeader(const QByteArray& fileName);

}  // namespace pyon
