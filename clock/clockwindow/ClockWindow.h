#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <functional>

#include "clockwindow/Ringing.h"
#include "platform/Services.h"

namespace pyon {

// What the clock's rules need of the window: its place, its picture, Timer1, STOP (with
// what the ringing asks of it), letting events run, and the settings dialog. Form1
// realizes it with Qt; the tests with recording fakes. Everything is in pixels.
class ClockWindow : public RingHost {
  public:
    // The window's id, its place as the program last gave it, and the screen's scale.
    virtual int twipsPerPixel() = 0;
    virtual QRect windowRect() = 0;
    virtual void resizeWindow(int width, int height) = 0;
    virtual void moveWindow(int x, int y) = 0;  // follows the pointer; no waiting
    virtual QPoint clientToScreen(QPoint windowPoint) = 0;

    // Timer1: an interval of 0 means stopped.
    virtual int timer1Interval() = 0;
    virtual void setTimer1Interval(int ms) = 0;

    // The window's picture. Qt paints the window from the picture last shown whenever it
    // asks; showPicture has it painted now, putPicture puts `width` x `height` of it
    // straight onto the window (`previous`, if given, is the picture put before it and
    // not changed since: see Desktop::putImage), and clearWindow makes the window white.
    virtual void showPicture(const QImage& picture) = 0;
    virtual void putPicture(const QImage& picture, int width, int height,
                            const QImage* previous) = 0;
    virtual void clearWindow(const QImage& picture) = 0;

    // The window shows only the `face` region of itself, and STOP's rectangle while STOP
    // is shown; nullptr: the whole rectangle. False when the window cannot be shaped.
    virtual bool shapeWindow(const QRegion* face) = 0;

    virtual void repaintStop() = 0;
    // Opens the settings dialog, modally; returns when it has closed.
    virtual void openSettingsDialog() = 0;
    // Runs `call` from the event loop, after the handler running now has returned (or from
    // a later letting events run).
    virtual void runLater(std::function<void()> call) = 0;
};

}  // namespace pyon
