#pragma once

#include <cstdint>
#include <functional>

#include "platform/CaptionBars.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

namespace pyon {

// The caption-bar clock: the time, three times a second, in the caption bar of whatever
// window is active, just left of its boxes. The caption is padded with blanks to make
// room, and written back when another window becomes active, when the window's width
// changes, when the clock is switched off and when the clock ends.
class CaptionBarRules {
  public:
    CaptionBarRules(const Settings& settings, TimeSource& time, CaptionBars& bars,
                    std::function<void()> letEventsRun);

    // One firing of Timer2's caption-bar job.
    void CaptionBarClock();
    // The caption handled last gets back what it had, and nothing is shown; the next
    // firing takes the active window anew. For switching the clock off and for its end.
    void restoreCaption();

    // The state kept between firings.
    WindowId CaptionWnd = 0;
    int32_t CaptionWidth = 0;
    Caption SavedCaption;
    bool CaptionSaved = false;
    bool CaptionPadded = false;

  private:
    int roomAtRight(const CaptionStyle& style, int width);
    void drawTime(WindowId w, const CaptionStyle& style, int right);
    void handleNewWindow(WindowId w, int width, const CaptionStyle& style, int right);
    void writeBack();

    const Settings& settings_;
    TimeSource& time_;
    CaptionBars& bars_;
    std::function<void()> letEventsRun_;
    Caption written_;         // what the padding wrote, while CaptionPadded
    uint32_t handlings_ = 0;  // counts the givings back, each of which ends a handling
};

}  // namespace pyon
