#include "clockwindow/ClockWindowRules.h"

#include <cmath>

#include "dance/DancePlayer.h"
#include "platform/Monitors.h"

namespace pyon {
namespace {

constexpr int kCellWidth = 104;
constexpr int kCellHeight = 98;

int16_t rounded(double v) { return int16_t(std::lround(v)); }

}  // namespace

ClockWindowRules::ClockWindowRules(ClockWindow& window, Desktop& desktop, ClockStage& stage,
                                   HookLink& hook, TimeSource& time, Program& program,
                                   RingState& ring)
    : window_(window),
      desktop_(desktop),
      stage_(stage),
      hook_(hook),
      time_(time),
      settings_(program.settings),
      dance_(program.dance),
      LastDanceChange_(program.LastDanceChange),
      ring_(ring) {}

void ClockWindowRules::measureWindow() {
    const QRect r = window_.windowRect();
    WinLeft = int16_t(r.x());
    WinTop = int16_t(r.y());
    WinWidth = int16_t(r.width());
    WinHeight = int16_t(r.height());
}

void ClockWindowRules::Load() {
    TickBusy = false;
    PaintAllowed = true;
    window_.resizeWindow(kCellWidth, kCellHeight);
    dance_.DanceLoaded = kFalse;
    desktop_.raiseWithoutActivating(window_.clockWindow());
    desktop_.setKeepAbove(window_.clockWindow(), settings_.TopToWindow != kFalse);
    const double tpp = window_.twipsPerPixel();
    const QPoint corner = primaryCorner();
    window_.moveWindow(corner.x() + rounded(settings_.PositionLeft / tpp),
                       corner.y() + rounded(settings_.PositionTop / tpp));
    // The loader answers false only for a file of another version; either way a clock
    // without a loaded dance falls back on the built-in one.
    stage_.loadDance();
    if (dance_.DanceLoaded == kFalse) installBuiltInDance(dance_);
    LastDanceChange_ = time_.uptimeMs();
    SavedInterval = window_.timer1Interval();
    window_.setTimer1Interval(0);
    GrabX = GrabY = 0;
    measureWindow();
    MouseUp(kLeftButton, 0, 0, 0);
    hook_.PyonHookStart(window_.clockWindow());
}

void ClockWindowRules::Timer1Tick() {
    if (TickBusy) return;
    TickBusy = true;

    if (settings_.TopToWindow != kFalse && !Dragging &&
        desktop_.topWindow() != window_.clockWindow()) {
        desktop_.raiseWithoutActivating(window_.clockWindow());
    }
    DanceStep(DancePos, dance_);
    window_.letEventsRun();
    stage_.copyBuffToDisplayArea(WinWidth, WinHeight);
    if (!ring_.Ringing) {
        const int entry = std::clamp<int32_t>(DancePos, 0, kDanceEntries - 1);
        stage_.drawPose(dance_.DanceData[size_t(entry)], settings_.ClockForm);
    }
    const TimeOfDay now = time_.now();
    angles = HandAngles(now.hour, now.minute, now.second);
    stage_.startChecks(now);
    if (!Dragging) {
        if (settings_.ClockForm != 2)
            stage_.drawHands(angles, QPoint(WinWidth / 2 - 2, WinHeight / 2));
        else
            stage_.drawReadout(now);
        if (ring_.Ringing) stage_.ringingStep();
    } else {
        stage_.clearWindow();
    }
    stage_.showDisplayArea(WinWidth, WinHeight);
    if (ring_.Ringing) {
        PaintAllowed = false;
        window_.repaintStop();
        window_.letEventsRun();
        PaintAllowed = true;
    }

    TickBusy = false;
    offerSettingsDialog();
}

void ClockWindowRules::Timer2Tick() {
    timer2Busy_ = true;
    stage_.randomDanceChange();
    stage_.captionBarClock();
    timer2Busy_ = false;
    offerSettingsDialog();
}

void ClockWindowRules::Paint() {
    // While dragged the window stays a white rectangle; the drop composes the face.
    if (window_.timer1Interval() == 0 || !PaintAllowed || Dragging) return;
    PaintAllowed = false;
    const QRect r = window_.windowRect();
    ComposeFace(r.x(), r.y());
    // The repaint that moving the window back asked for arrives here and is ignored.
    window_.letEventsRun();
    PaintAllowed = true;
    offerSettingsDialog();
}

void ClockWindowRules::ComposeFace(int x, int y) {
    // One composition at a time: a click let run while the window stands aside would
    // capture again with the window back in its place. The one running shows the face.
    if (Composing) return;
    Composing = true;
    // Cut to its face, the round clock shows the desktop behind it through its corners as
    // it is at every moment; only where windows cannot be cut out is it captured.
    const bool live = stage_.shapeToFace(settings_.ClockForm, Dragging);
    if (settings_.ClockForm == 0 && !live) {
        const QRect r = window_.windowRect();
        // No composition may start inside this one: while the window stands aside a
        // second capture would find the window back in its place, or not there at all.
        const bool allowed = PaintAllowed;
        PaintAllowed = false;
        desktop_.stepAside(window_.clockWindow(), r);
        window_.letEventsRun();
        desktop_.waitForWindowsBeneath();
        stage_.grabScreen(x, y, WinWidth, WinHeight);
        desktop_.stepBack(window_.clockWindow(), r.topLeft());
        // X tells of the uncovered window only after the move: that repaint is ours.
        window_.letEventsRun();
        PaintAllowed = allowed;
    }
    stage_.layFace(settings_.ClockForm);
    stage_.showBuff();
    Composing = false;
    offerSettingsDialog();
}

void ClockWindowRules::MouseDown(int button, int, double x, double y) {
    if (button == kLeftButton) {
        // While the window stands aside for a capture, the press was aimed at a clock that
        // is not there; the composition running shows the face again in its place.
        if (Composing) return;
        stage_.clearWindowAndBuff();
        stage_.shapeToFace(settings_.ClockForm, true);
        SavedInterval = window_.timer1Interval();
        measureWindow();
        GrabX = rounded(x);
        GrabY = rounded(y);
        const QPoint p = window_.clientToScreen(QPoint(GrabX, GrabY));
        LastMouseX = int16_t(p.x());
        LastMouseY = int16_t(p.y());
        Dragging = true;
    } else if (button == kRightButton) {
        // Not in the middle of a drag: the dialog's modal loop would take the left button's
        // release, and the clock would stay dragged.
        if (Dragging) return;
        settingsDialogDue_ = true;
        offerSettingsDialog();
    }
}

bool ClockWindowRules::handlerRunning() const {
    return TickBusy || timer2Busy_ || Composing || !PaintAllowed;
}

void ClockWindowRules::offerSettingsDialog() {
    if (!settingsDialogDue_ || settingsDialogPosted_ || handlerRunning()) return;
    settingsDialogPosted_ = true;
    window_.runLater([this] {
        settingsDialogPosted_ = false;
        // Let run from inside a handler after all: that handler offers it again as it returns.
        if (!settingsDialogDue_ || handlerRunning()) return;
        settingsDialogDue_ = false;
        // A drag begun meanwhile goes on; the dialog is not opened under it.
        if (!Dragging) window_.openSettingsDialog();
    });
}

void ClockWindowRules::MouseMove(int buttons, int, double x, double y) {
    if (!Dragging) return;
    // Compared on the screen: the window follows the pointer, so in window coordinates a
    // step the size of the one before would look like no step at all.
    const QPoint p = window_.clientToScreen(QPoint(rounded(x), rounded(y)));
    if (buttons != kLeftButton || (p.x() == LastMouseX && p.y() == LastMouseY)) return;
    window_.moveWindow(p.x() - GrabX, p.y() - GrabY);
    LastMouseX = int16_t(p.x());
    LastMouseY = int16_t(p.y());
}

void ClockWindowRules::pressStop() { stage_.pressStop(); }

QPoint ClockWindowRules::primaryCorner() {
    const QList<QRect> monitors = desktop_.monitors();
    return monitors.isEmpty() ? QPoint() : monitors.first().topLeft();
}

bool ClockWindowRules::keepOnAMonitor() {
    if (Dragging) return false;
    const std::optional<QPoint> to = placeToBeSeen(window_.windowRect(), desktop_.monitors());
    if (!to) return false;
    window_.moveWindow(to->x(), to->y());
    return true;
}

void ClockWindowRules::MouseUp(int button, int, double x, double y) {
    if (button != kLeftButton) return;
    const bool dragged = Dragging;
    Dragging = false;
    const QPoint place = window_.windowRect().topLeft();
    const QPoint corner =
        dragged ? window_.clientToScreen(QPoint(rounded(x), rounded(y))) - QPoint(GrabX, GrabY)
                : place;
    // The window comes to rest where the pointer let go, whatever of the pointer's last
    // steps the motion events told (those that come fast are merged into one).
    if (corner != place) window_.moveWindow(corner.x(), corner.y());
    window_.setTimer1Interval(SavedInterval);
    ComposeFace(corner.x(), corner.y());
}

}  // namespace pyon
