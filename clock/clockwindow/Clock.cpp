#include "clockwindow/Clock.h"

#include "clockwindow/Timer2Schedule.h"

namespace pyon {

Clock::Clock(Program& program, Services& services, ClockWindow& window, Desktop& desktop,
             CaptionBars& captionBars)
    : program_(program),
      services_(services),
      window_(window),
      stage_(program, services, ring_, window, desktop),
      rules_(window, desktop, stage_, services.hook, services.time, program, ring_),
      captionBar_(program.settings, services.time, captionBars,
                  [&window] { window.letEventsRun(); }) {
    stage_.setCaptionBar(&captionBar_);
    // Timer2 wakes only at the firings of its beat where a job can act (Timer2Schedule.h);
    // those must come on the dot, hence a precise timer.
    Timer2.setSingleShot(true);
    Timer2.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Timer2, &QTimer::timeout, &context_, [this] {
        rules_.Timer2Tick();
        scheduleTimer2();
    });
    timer2Origin_ = services_.time.uptimeMs();
    scheduleTimer2();
}

Clock::~Clock() { captionBar_.restoreCaption(); }

void Clock::restoreCaption() { captionBar_.restoreCaption(); }

void Clock::start() {
    rules_.Load();
    scheduleTimer2();  // the load set LastDanceChange
}

void Clock::scheduleTimer2() {
    const std::optional<uint32_t> sleep = Timer2Sleep(timer2Origin_, services_.time.uptimeMs(),
                                                      program_.settings, program_.LastDanceChange);
    if (sleep)
        Timer2.start(int(*sleep));
    else
        Timer2.stop();
}

void Clock::requestRepaint() {
    // Asked for while the window's own code lets events run: the request is dropped here,
    // as the paint handler would drop it.
    if (!rules_.PaintAllowed || repaintQueued_) return;
    repaintQueued_ = true;
    QMetaObject::invokeMethod(
        &context_,
        [this] {
            repaintQueued_ = false;
            rules_.Paint();
        },
        Qt::QueuedConnection);
}

void Clock::openSettingsDialog(QWidget&) {
    // The dialog is the clock's own and will be the active window; its quit button ends
    // the program at once, so the caption goes back before it opens.
    captionBar_.restoreCaption();
    // The settings dialogs come with their own issue; they will be shown here, and call
    // applySettings() when they wrote new settings. Whatever the dialog did, Timer2 may
    // now have to wake sooner or later.
    scheduleTimer2();
}

void Clock::applySettings() {
    scheduleTimer2();
    if (program_.settings.UseDegitalClock != kFalse) captionBar_.restoreCaption();
    // The library keeps the clock in front of new windows when TopToWindow is on; the
    // tick reads TopToWindow itself.
    services_.hook.PyonSetTopMost(program_.settings.TopToWindow);
    // A new face (ClockForm) is composed at once.
    requestRepaint();
}

}  // namespace pyon
