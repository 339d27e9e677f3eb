#include "clockwindow/Clock.h"

#include <unistd.h>

#include <QWidget>
#include <cstdio>

#include "clockwindow/Timer2Schedule.h"
#include "dialogs/Form2.h"

namespace pyon {

Clock::Clock(Program& program, Services& services, ClockWindow& window, Desktop& desktop,
             CaptionBars& captionBars)
    : program_(program),
      services_(services),
      window_(window),
      desktop_(desktop),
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
    const std::optional<uint32_t> sleep = timer2Sleep(timer2Origin_, services_.time.uptimeMs(),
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

void Clock::monitorsChanged() {
    // Not while a composition has the window stepped aside: it would go back to its old
    // place after.
    if (!rules_.PaintAllowed) {
        QTimer::singleShot(100, &context_, [this] { monitorsChanged(); });
        return;
    }
    if (rules_.keepOnAMonitor()) requestRepaint();
}

void Clock::openSettingsDialog(QWidget& parent) {
    // The dialog is the clock's own and will be the active window, so the caption-bar
    // clock gives the caption back before it opens.
    captionBar_.restoreCaption();
    SettingsDialogLinks links{
        program_.settings,
        services_.profile,
        program_.EditorLaunched,
        services_.companions,
        services_.sound,
        [this] { return stage_.loadDance(); },
        program_.helpFile,
        window_.twipsPerPixel(),
        // Where the window really is, whoever moved it last (the window manager too),
        // counted from the primary monitor's corner as the stored places are.
        [this] { return window_.windowRect().topLeft() - rules_.primaryCorner(); },
        // applySettings tells the library TopToWindow, with the rest of the new settings.
        {},
        [this](bool inFront) {
            // Kept above ordinary windows by the window manager, and raised now.
            desktop_.setKeepAbove(window_.clockWindow(), inFront);
            if (inFront) desktop_.raiseWithoutActivating(window_.clockWindow());
        },
        [this] { applySettings(); },
        [this] {
            // At once: no window's closing handler runs, and nothing is written; other
            // programs get their captions back all the same.
            captionBar_.restoreCaption();
            std::fflush(nullptr);
            ::_exit(0);
        },
        [this] { requestRepaint(); },
    };
    pyon::openSettingsDialog(std::move(links), &parent);
    // Whatever the dialog did, Timer2 may now have to wake sooner or later.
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
