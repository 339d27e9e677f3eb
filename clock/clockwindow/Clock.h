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
    // The monitors changed: a clock left on none moves onto the nearest and is composed
    // there. Nothing is written to the profile.
    void monitorsChanged();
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

  private:
    Program& program_;
    Services& services_;
    ClockWindow& window_;
    Desktop& desktop_;
    RingState ring_;
    Stage stage_;
    ClockWindowRules rules_;
    CaptionBarRules captionBar_;
    QObject context_;            // for the queued repaint
    uint32_t timer2Origin_ = 0;  // the uptime at which Timer2's beat began
    bool repaintQueued_ = false;
};

}  // namespace pyon
