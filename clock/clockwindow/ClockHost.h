#pragma once

#include <QPoint>
#include <QRect>
#include <cstdint>

#include "clockwindow/Face.h"
#include "platform/Services.h"
#include "platform/TimeSource.h"

namespace pyon {

// What the clock window's rules need of the window, its surfaces and the desktop.
// Form1 realizes it with Qt and X11; the tests realize it with recording fakes.
// Everything is in pixels.
class ClockHost {
  public:
    virtual ~ClockHost() = default;

    // The window on the desktop.
    virtual WindowId clockWindow() = 0;
    virtual WindowId topWindow() = 0;  // the top-level window at the top of the stacking order
    virtual void raiseWithoutActivating() = 0;
    virtual int twipsPerPixel() = 0;
    virtual int screenWidth() = 0;
    virtual QRect windowRect() = 0;
    virtual void resizeWindow(int width, int height) = 0;
    virtual void moveWindow(int x, int y) = 0;  // follows the pointer; no waiting
    // Moves the window horizontally and returns once the window manager has placed it there.
    virtual void moveWindowLeft(int left) = 0;
    virtual QPoint clientToScreen(QPoint windowPoint) = 0;
    virtual void letEventsRun() = 0;
    // After the window stepped aside: gives the windows beneath a bounded time to repaint.
    virtual void waitForWindowsBeneath() = 0;

    // Timer1: an interval of 0 means stopped.
    virtual int timer1Interval() = 0;
    virtual void setTimer1Interval(int ms) = 0;

    // The surfaces and the window's picture.
    virtual void grabScreen(int x, int y, int width, int height) = 0;  // into Buff at (0, 0)
    virtual void layFace(int16_t ClockForm) = 0;                       // onto Buff
    virtual void showBuff() = 0;                                       // Buff to the window
    virtual void clearWindowAndBuff() = 0;
    virtual void clearWindow() = 0;
    virtual void copyBuffToDisplayArea(int width, int height) = 0;
    virtual void drawPose(int n, int16_t ClockForm) = 0;
    virtual void drawHands(const HandAngleSet& angles, QPoint centre) = 0;
    virtual void drawReadout(const TimeOfDay& now) = 0;
    virtual void showDisplayArea(int width, int height) = 0;  // DisplayArea to the window
    virtual void repaintStop() = 0;

    // The parts of other developers' subsystems that the tick and the load call.
    virtual bool loadDance() = 0;  // the dance file loader for DncFile
    virtual void startChecks(const TimeOfDay& now) = 0;
    virtual void ringingStep() = 0;
    virtual void randomDanceChange() = 0;
    virtual void captionBarClock() = 0;
    virtual void openSettingsDialog() = 0;  // modal; returns when it has closed
    virtual void PyonHookStart(WindowId clockWindow) = 0;
};

}  // namespace pyon
