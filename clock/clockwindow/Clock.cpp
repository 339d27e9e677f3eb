#include "clockwindow/Clock.h"

#include <unistd.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "clockwindow/Timer2Schedule.h"
#include "dialogs/Form2.h"

namespace pyon {
namespace {

constexpr int kTickMs = 500;
// A held firing that comes this much later than its moment stands for the moment it came.
constexpr int kLateMs = 50;
// Timer2 firing this close after the moment of a tick run ahead still counts as before it.
constexpr int kTimer2MarginMs = 20;

// Into `to` in place (DisplayArea may be memory shared with the X server); `to` is made
// only when it has not the size and form of `from` yet.
void copyPixels(const QImage& from, QImage& to) {
    if (to.size() != from.size() || to.format() != from.format()) {
        to = from.copy();
        return;
    }
    const size_t row = size_t(std::min(from.bytesPerLine(), to.bytesPerLine()));
    for (int y = 0; y < from.height(); ++y) std::memcpy(to.scanLine(y), from.constScanLine(y), row);
}

}  // namespace

TimeOfDay AheadTime::now() {
    if (aheadMs_ != 0) {
        if (const std::optional<TimeOfDay> t = real_.timeIn(aheadMs_)) return *t;
    }
    return real_.now();
}

// While a tick has run ahead of its moment, every event of the program's and every event
// from the X server passes here first, before whoever it is for sees it.
class TickAheadWatch : public QObject, public QAbstractNativeEventFilter {
  public:
    explicit TickAheadWatch(Clock& clock) : clock_(clock) {}
    void arm() {
        if (armed_) return;
        armed_ = true;
        QCoreApplication::instance()->installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    void disarm() {
        if (!armed_) return;
        armed_ = false;
        QCoreApplication::instance()->removeEventFilter(this);
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    ~TickAheadWatch() override { disarm(); }

  protected:
    bool eventFilter(QObject*, QEvent*) override {
        clock_.settleTickAhead();
        return false;
    }
    bool nativeEventFilter(const QByteArray&, void*, qintptr*) override {
        clock_.settleTickAhead();
        return false;
    }

  private:
    Clock& clock_;
    bool armed_ = false;
};

Clock::Clock(Program& program, Services& services, ClockWindow& window, Desktop& desktop,
             CaptionBars& captionBars)
    : program_(program),
      services_(services),
      window_(window),
      desktop_(desktop),
      time_(services.time),
      stage_(program, services, ring_, window, desktop),
      rules_(window, desktop, stage_, services.hook, time_, program, ring_),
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

Clock::~Clock() {
    if (aheadMoment_) undoTickAhead();
    delete watch_;
    captionBar_.restoreCaption();
}

void Clock::timer1Fired(bool held) {
    const uint32_t now = services_.time.uptimeMs();
    // The moment this firing stands for: a held one's, unless it came much later.
    uint32_t moment = now;
    if (held && heldMoment_ && int32_t(now - *heldMoment_) < kLateMs) moment = *heldMoment_;
    heldMoment_.reset();
    settleTickAhead();
    rules_.Timer1Tick();

    // The next tick's picture is due as long after its moment as this one's went out
    // after this moment.
    const uint32_t after = services_.time.uptimeMs();
    const uint32_t late = std::min<uint32_t>(after - moment, uint32_t(kLateMs));
    const uint32_t next = moment + uint32_t(kTickMs) + late;
    if (!canTickAhead(after, next)) {
        window_.holdTimer1For(std::nullopt);
        return;
    }
    // Everything the tick changes, as it is now, for undoing it.
    savedDancePos_ = rules_.DancePos;
    savedAngles_ = rules_.angles;
    savedRing_ = ring_;
    copyPixels(stage_.DisplayArea, savedDisplayArea_);

    time_.setAhead(int(next - after));
    window_.queuePicturesFor(next);
    rules_.Timer1Tick();
    window_.queuePicturesFor(std::nullopt);
    time_.setAhead(0);
    aheadMoment_ = next;
    const bool queued = window_.picturesQueued();
    const uint32_t nowAfter = services_.time.uptimeMs();
    if (!queued) {
        undoTickAhead();
    } else {
        if (watch_ == nullptr) watch_ = new TickAheadWatch(*this);
        watch_->arm();
    }
    // The tick after it, or this one again at its moment.
    heldMoment_ = moment + uint32_t((queued ? 2 : 1) * kTickMs);
    aheadNominal_ = moment + uint32_t(kTickMs);
    if (!window_.holdTimer1For(int(int32_t(*heldMoment_ - nowAfter)))) {
        heldMoment_.reset();
        if (aheadMoment_) undoTickAhead();
        window_.holdTimer1For(std::nullopt);
    }
}

bool Clock::canTickAhead(uint32_t now, uint32_t moment) {
    const Settings& s = program_.settings;
    const int ahead = int(int32_t(moment - now));
    if (ahead <= 0 || ahead > kTickMs) return false;
    if (!desktop_.canQueueImages() || window_.timer1Interval() != kTickMs) return false;
    // Only a tick that can do nothing but draw: no dragging, no repaint waiting, no dialog,
    // no ringing, no keeping in front.
    if (rules_.TickBusy || rules_.Dragging || !rules_.PaintAllowed || repaintQueued_ || dialogOpen_)
        return false;
    if (ring_.Ringing || ring_.RingTicks != 0 || s.TopToWindow != kFalse) return false;
    if (Timer2.isActive() && Timer2.remainingTime() <= ahead + kTimer2MarginMs) return false;
    // No strike or alarm can start at its moment: that is second 0 of some minute, and a
    // minute that began in between could find the start checks' memory of the last.
    const std::optional<TimeOfDay> then = services_.time.timeIn(ahead);
    if (!then || then->second == 0) return false;
    const TimeOfDay today = services_.time.now();
    return then->hour == today.hour && then->minute == today.minute;
}

void Clock::settleTickAhead() {
    if (!aheadMoment_) return;
    const uint32_t now = services_.time.uptimeMs();
    if (int32_t(now - *aheadMoment_) >= 0) {
        // Its moment has come: the tick run ahead is the past, as it would be by now.
        aheadMoment_.reset();
        watch_->disarm();
        return;
    }
    // Before its moment: undone, and run at its moment (the window's events see the
    // clock as the last tick left it).
    const uint32_t moment = aheadNominal_;
    undoTickAhead();
    heldMoment_ = moment;
    if (!window_.holdTimer1For(int(int32_t(moment - now)))) {
        heldMoment_.reset();
        window_.holdTimer1For(std::nullopt);
    }
}

void Clock::undoTickAhead() {
    aheadMoment_.reset();
    if (watch_ != nullptr) watch_->disarm();
    desktop_.cancelQueuedImage(window_.clockWindow());
    rules_.DancePos = savedDancePos_;
    rules_.angles = savedAngles_;
    ring_ = savedRing_;
    copyPixels(savedDisplayArea_, stage_.DisplayArea);
}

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

void Clock::openSettingsDialog(QWidget& parent) {
    // The dialog is the clock's own and will be the active window, so the caption-bar
    // clock gives the caption back before it opens.
    captionBar_.restoreCaption();
    dialogOpen_ = true;
    SettingsDialogLinks links{
        program_.settings,
        services_.profile,
        program_.EditorLaunched,
        services_.companions,
        services_.sound,
        [this] { return stage_.loadDance(); },
        program_.helpFile,
        window_.twipsPerPixel(),
        // Where the window really is, whoever moved it last (the window manager too).
        [this] { return window_.windowRect().topLeft(); },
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
    dialogOpen_ = false;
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
