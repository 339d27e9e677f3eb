#pragma once

#include <cstdint>

#include "clockwindow/ClockStage.h"
#include "clockwindow/ClockWindow.h"
#include "clockwindow/Face.h"
#include "clockwindow/Ringing.h"
#include "core/Program.h"
#include "dance/Dance.h"
#include "platform/Desktop.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

namespace pyon {

// Mouse buttons as the handlers see them; added together when several are held.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;

// The clock window's rules, apart from Qt and X11: its load, the two timers' ticks, the
// repaint with the face composition, the mouse and STOP. It works on the window, the
// desktop and the stage (the surfaces, the dance and the ringing) only through their
// interfaces.
class ClockWindowRules {
  public:
    ClockWindowRules(ClockWindow& window, Desktop& desktop, ClockStage& stage, HookLink& hook,
                     TimeSource& time, Program& program, RingState& ring);

    void Load();
    void Timer1Tick();
    void Timer2Tick();
    void Paint();
    void ComposeFace(int x, int y);
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int buttons, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void pressStop();  // the STOP button
    // The primary monitor's top-left, from which the stored places count.
    QPoint primaryCorner();
    // After the monitors changed: a window whose middle is on none of them moves the least
    // distance that puts it wholly on the nearest; a drag is left alone. True when it moved.
    bool keepOnAMonitor();

    // The state kept between ticks.
    bool TickBusy = false;
    bool PaintAllowed = true;
    bool Composing = false;  // a face composition is running
    int32_t SavedInterval = 500;
    bool Dragging = false;
    int16_t GrabX = 0, GrabY = 0;
    // The pointer's place on the screen that the dragged window last followed.
    int16_t LastMouseX = 0, LastMouseY = 0;
    int16_t WinLeft = 0, WinTop = 0, WinWidth = 104, WinHeight = 98;
    int32_t DancePos = 0;
    HandAngleSet angles;

  private:
    void measureWindow();
    // The settings dialog the right button asked for opens from the event loop once no
    // handler that lets events run is under way, so that no tick waits inside its modal
    // loop; offerSettingsDialog is called as each such handler returns.
    bool handlerRunning() const;
    void offerSettingsDialog();

    ClockWindow& window_;
    Desktop& desktop_;
    ClockStage& stage_;
    HookLink& hook_;
    TimeSource& time_;
    Settings& settings_;
    DanceState& dance_;
    uint32_t& LastDanceChange_;
    RingState& ring_;
    bool timer2Busy_ = false;
    bool settingsDialogDue_ = false;
    bool settingsDialogPosted_ = false;
};

}  // namespace pyon
