#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <cstdint>
#include <optional>

#include "DanceEditor.h"
#include "dance/Dance.h"
#include "platform/TimeSource.h"

namespace pyonedit {

// The clock window's visible 104 x 98 pixels for one pose, drawn as the clock draws a
// tick: the face laid over what lies behind the window (`behind`, for the round face),
// the pose through its mask, then the hands or the read-out when a time is given.
// A pose outside 0..19 (or -1) draws no rabbit.
QImage ClockFrame(const QImage& Watch, const QImage& PyonData, int16_t ClockForm, int pose,
                  QRgb behind, const std::optional<pyon::TimeOfDay>& time,
                  const QFont& readoutFont);

// The read-out's face and size, as the clock makes it.
QFont ReadoutFont();

// Plays a dance one entry per tick as the clock does: from entry 1 after a start (entry 0
// comes after the last), or round a span of the strip when one is looped.
class PreviewPlayer {
  public:
    void setPoses(const QList<int16_t>& poses);
    void restart() { DancePos = 0; }
    void setLoop(std::optional<Span> span) { loop_ = span; }
    void tick();
    // The entry on show, and its pose (-1 for an empty dance).
    int32_t position() const { return DancePos; }
    int pose() const;
    void showEntry(int entry) { DancePos = entry; }

  private:
    pyon::DanceState dance_;
    int32_t DancePos = 0;
    std::optional<Span> loop_;
    int size_ = 0;
};

}  // namespace pyonedit
