#pragma once

#include <QPoint>
#include <cstdint>

#include "clockwindow/Face.h"
#include "platform/TimeSource.h"

namespace pyon {

// What the rules draw with and on: the surfaces (Buff, DisplayArea and the two picture
// sheets), the dance and the ringing. Stage realizes it; the tests record it.
class ClockStage {
  public:
    virtual ~ClockStage() = default;

    // Buff: the face composed over the desktop beneath the window.
    virtual void grabScreen(int x, int y, int width, int height) = 0;  // into Buff at (0, 0)
    virtual void layFace(int16_t ClockForm) = 0;                       // onto Buff
    virtual void showBuff() = 0;                                       // Buff to the window
    virtual void clearWindowAndBuff() = 0;
    // The window's outline for the face: the round face's region (what its mask keeps of
    // it), the whole rectangle for every other form and, with `whole`, for any form. False
    // when the round face cannot be cut out, so that only a capture shows what lies behind.
    virtual bool shapeToFace(int16_t ClockForm, bool whole) = 0;
    virtual void clearWindow() = 0;
    // DisplayArea: Buff with the pose, the hands or the read-out, and the bell.
    virtual void copyBuffToDisplayArea(int width, int height) = 0;
    virtual void drawPose(int n, int16_t ClockForm) = 0;
    virtual void drawHands(const HandAngleSet& angles, QPoint centre) = 0;
    virtual void drawReadout(const TimeOfDay& now) = 0;
    virtual void showDisplayArea(int width, int height) = 0;  // DisplayArea to the window

    // The dance and the ringing.
    virtual bool loadDance() = 0;  // the dance file loader for DncFile
    virtual void randomDanceChange() = 0;
    virtual void startChecks(const TimeOfDay& now) = 0;
    virtual void ringingStep() = 0;  // the bell onto DisplayArea, and the sounds
    virtual void pressStop() = 0;
    virtual void captionBarClock() = 0;
};

}  // namespace pyon
