#include "clockwindow/ClockWindowRules.h"

#include <cmath>

#include "dance/DancePlayer.h"

namespace pyon {
namespace {

constexpr int kCellWidth = 104;
constexpr int kCellHeight = 98;

int16_t Rounded(double v) { return int16_t(std::lround(v)); }

}  // namespace

ClockWindowRules::ClockWindowRules(ClockHost& host, Settings& settings, DanceState& dance,
                                   RingState& ring, uint32_t& LastDanceChange, TimeSource& time)
    : host_(host),
      settings_(settings),
      dance_(dance),
      ring_(ring),
      LastDanceChange_(LastDanceChange),
      time_(time) {}

void ClockWindowRules::MeasureWindow() {
    const QRect r = host_.windowRect();
    WinLeft = int16_t(r.x());
    WinTop = int16_t(r.y());
    WinWidth = int16_t(r.width());
    WinHeight = int16_t(r.height());
}

void ClockWindowRules::Load() {
    TickBusy = false;
    PaintAllowed = true;
    host_.resizeWindow(kCellWidth, kCellHeight);
    dance_.DanceLoaded = kFalse;
    host_.raiseWithoutActivating();
    const double tpp = host_.twipsPerPixel();
    host_.moveWindow(Rounded(settings_.PositionLeft / tpp), Rounded(settings_.PositionTop / tpp));
    // The loader answers false only for a file of another version; either way a clock
    // without a loaded dance falls back on the built-in one.
    host_.loadDance();
    if (dance_.DanceLoaded == kFalse) InstallBuiltInDance(dance_);
    LastDanceChange_ = time_.uptimeMs();
    SavedInterval = host_.timer1Interval();
    host_.setTimer1Interval(0);
    GrabX = GrabY = 0;
    MeasureWindow();
    MouseUp(kLeftButton, 0, 0, 0);
    host_.PyonHookStart(host_.clockWindow());
}

void ClockWindowRules::Timer1Tick() {
    if (TickBusy) return;
    TickBusy = true;

    if (settings_.TopToWindow != kFalse && !Dragging && host_.topWindow() != host_.clockWindow()) {
        host_.raiseWithoutActivating();
    }
    DanceStep(DancePos, dance_);
    host_.letEventsRun();
    host_.copyBuffToDisplayArea(WinWidth, WinHeight);
    if (!ring_.Ringing) {
        const int entry = std::clamp<int32_t>(DancePos, 0, kDanceEntries - 1);
        host_.drawPose(dance_.DanceData[size_t(entry)], settings_.ClockForm);
    }
    const TimeOfDay now = time_.now();
    angles = HandAngles(now.hour, now.minute, now.second);
    host_.startChecks(now);
    if (!Dragging) {
        if (settings_.ClockForm != 2)
            host_.drawHands(angles, QPoint(WinWidth / 2 - 2, WinHeight / 2));
        else
            host_.drawReadout(now);
        if (ring_.Ringing) host_.ringingStep();
    } else {
        host_.clearWindow();
    }
    host_.showDisplayArea(WinWidth, WinHeight);
    if (ring_.Ringing) {
        PaintAllowed = false;
        host_.repaintStop();
        host_.letEventsRun();
        PaintAllowed = true;
    }

    TickBusy = false;
}

void ClockWindowRules::Timer2Tick() {
    host_.randomDanceChange();
    host_.captionBarClock();
}

void ClockWindowRules::Paint() {
    if (host_.timer1Interval() == 0 || !PaintAllowed) return;
    PaintAllowed = false;
    const QRect r = host_.windowRect();
    ComposeFace(r.x(), r.y());
    // The repaint that moving the window back asked for arrives here and is ignored.
    host_.letEventsRun();
    PaintAllowed = true;
}

void ClockWindowRules::ComposeFace(int x, int y) {
    if (settings_.ClockForm == 0) {
        const QRect r = host_.windowRect();
        // No composition may start inside this one: while the window stands aside a
        // second capture would find the window back in its place, or not there at all.
        const bool allowed = PaintAllowed;
        PaintAllowed = false;
        host_.moveWindowLeft(host_.screenWidth());
        host_.letEventsRun();
        host_.waitForWindowsBeneath();
        host_.grabScreen(x, y, WinWidth, WinHeight);
        host_.moveWindowLeft(r.x());
        // X tells of the uncovered window only after the move: that repaint is ours.
        host_.letEventsRun();
        PaintAllowed = allowed;
    }
    host_.layFace(settings_.ClockForm);
    host_.showBuff();
}

void ClockWindowRules::MouseDown(int button, int, double x, double y) {
    if (button == kLeftButton) {
        host_.clearWindowAndBuff();
        SavedInterval = host_.timer1Interval();
        MeasureWindow();
        GrabX = Rounded(x);
        GrabY = Rounded(y);
        Dragging = true;
    } else if (button == kRightButton) {
        host_.openSettingsDialog();
    }
}

void ClockWindowRules::MouseMove(int buttons, int, double x, double y) {
    if (!Dragging) return;
    const int16_t mx = Rounded(x), my = Rounded(y);
    const QPoint p = host_.clientToScreen(QPoint(mx, my));
    if (buttons == kLeftButton && (mx != LastMouseX || my != LastMouseY)) {
        host_.moveWindow(p.x() - GrabX, p.y() - GrabY);
    }
    LastMouseX = mx;
    LastMouseY = my;
}

void ClockWindowRules::MouseUp(int button, int, double x, double y) {
    if (button != kLeftButton) return;
    Dragging = false;
    const QPoint p = host_.clientToScreen(QPoint(Rounded(x), Rounded(y)));
    host_.setTimer1Interval(SavedInterval);
    ComposeFace(p.x() - GrabX, p.y() - GrabY);
}

}  // namespace pyon
