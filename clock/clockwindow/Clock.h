#pragma once

#include <QObject>
#include <QTimer>

#include "clockwindow/CaptionBarRules.h"
#include "clockwindow/ClockWindow.h"
#include "clockwindow/ClockWindowRules.h"
#include "clockwindow/Ringing.h"
#include "clockwindow/Stage.h"
#include "core/Program.h"
#include "platform/Desktop.h"

class QWidget;

namespace pyon {

// The time as the rules read it: the real time, or the time at the moment of a tick that
// runs ahead of it.
class AheadTime : public TimeSource {
  public:
    explicit AheadTime(TimeSource& real) : real_(real) {}
    TimeOfDay now() override;
    uint32_t uptimeMs() override { return real_.uptimeMs() + uint32_t(aheadMs_); }
    std::optional<TimeOfDay> timeIn(int ms) override { return real_.timeIn(aheadMs_ + ms); }
    void setAhead(int ms) { aheadMs_ = ms; }

  private:
    TimeSource& real_;
    int aheadMs_ = 0;
};

class TickAheadWatch;

// The running clock: the rules with their stage, Timer2 and its schedule, and the queue
// of repaint requests. The window (Form1) hands it its events; the desktop's
// realization tells it when the window needs repainting.
class Clock {
  public:
    Clock(Program& program, Services& services, ClockWindow& window, Desktop& desktop,
          CaptionBars& captionBars);
    // However the clock ends, other programs keep the captions they had.
    ~Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    ClockWindowRules& rules() { return rules_; }
    CaptionBarRules& captionBar() { return captionBar_; }
    Stage& stage() { return stage_; }

    // The load handler, and Timer2 set going; the window is shown after it.
    void start();
    // A repaint request: the window was uncovered, or the watcher saw other windows change.
    void requestRepaint();
    // Sets Timer2 for the next firing of its beat at which a job can act; called again
    // whenever the settings may have changed.
    void scheduleTimer2();

    // The settings dialog, shown modally as a child of `parent` (the clock window), so
    // that the window manager keeps it above the clock; returns when it has closed.
    void openSettingsDialog(QWidget& parent);
    // Makes the clock follow newly stored settings at once: Timer2's schedule, the library's
    // keeping in front, the face (the dialog itself puts the window in front or not), and
    // the caption-bar clock (switched off, it gives the caption back).
    void applySettings();
    // The caption the caption-bar clock padded gets back what it had; for the settings
    // dialog before it ends the program without running the clock's end.
    void restoreCaption();

    QTimer Timer2;

    // Timer1 fired (`held`: the firing the clock held back for a tick run ahead). The tick
    // runs; then, where the next tick can only draw, it runs at once for its moment half a
    // second on, its picture handed to the desktop for that moment, and Timer1 sleeps a
    // whole second. Anything that happens before that moment undoes the tick run ahead,
    // which then runs at its moment as it always did.
    void timer1Fired(bool held);
    // Something happened: a tick run ahead whose moment has not come is undone.
    void settleTickAhead();

  private:
    bool canTickAhead(uint32_t now, uint32_t moment);
    void undoTickAhead();

    Program& program_;
    Services& services_;
    ClockWindow& window_;
    Desktop& desktop_;
    RingState ring_;
    AheadTime time_;
    Stage stage_;
    ClockWindowRules rules_;
    CaptionBarRules captionBar_;
    QObject context_;            // for the queued repaint
    uint32_t timer2Origin_ = 0;  // the uptime at which Timer2's beat began
    bool repaintQueued_ = false;
    bool dialogOpen_ = false;
    // The tick run ahead: its moment, and what it changed, as it was before it ran.
    std::optional<uint32_t> aheadMoment_;
    uint32_t aheadNominal_ = 0;           // and the moment of its firing, had it been one
    std::optional<uint32_t> heldMoment_;  // the moment the held Timer1 firing stands for
    int32_t savedDancePos_ = 0;
    HandAngleSet savedAngles_;
    RingState savedRing_;
    QImage savedDisplayArea_;
    TickAheadWatch* watch_ = nullptr;
};

}  // namespace pyon
