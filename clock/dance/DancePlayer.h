#pragma once

#include <QImage>
#include <cstdint>
#include <functional>

#include "dance/Dance.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

namespace pyon {

// How many files one random change may pick before it gives up until the next interval,
// so a folder of nothing but wrong-version dances cannot hold Timer2 forever.
constexpr int kDanceChangeAttempts = 16;

// One tick of the dance: the next entry, back to entry 0 after DanceLast. The position is
// never reset by a new dance, so it only falls back when it lies beyond the new end.
void DanceStep(int32_t& DancePos, const DanceState& dance);

// Mask from four columns to the right with AND, then the pose with OR, at (27, 15),
// or (27, 5) when ClockForm is 2. Never reads outside the sheet.
// Pose numbers outside 0..19 draw nothing, and so does a pose whose cell or mask does not
// lie wholly inside the sheet (a small or missing picture); the surface is clipped.
void DrawPose(QImage& surface, const QImage& PyonData, int n, int16_t ClockForm);
// The same from the runs the clock keeps of its sheet: the same pixels.
void DrawPose(QImage& surface, const PoseSheet& PyonData, int n, int16_t ClockForm);

// Timer2's random dance change. GetDanceFileName writes into a 255-byte buffer and
// answers the path length or 0 (the hook library's GETDANCEFILENAME).
void RandomDanceChange(Settings& settings, DanceState& dance, QImage& PyonData,
                       uint32_t& LastDanceChange, TimeSource& time,
                       const std::function<int16_t(char* buffer255)>& GetDanceFileName);
void RandomDanceChange(Settings& settings, DanceState& dance, PoseSheet& PyonData,
                       uint32_t& LastDanceChange, TimeSource& time,
                       const std::function<int16_t(char* buffer255)>& GetDanceFileName);

}  // namespace pyon
