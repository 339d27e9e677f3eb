#pragma once

// A clock window made of records: every call of the rules on their host becomes one line,
// and a test can hook what happens while events are let run.
#include <QStringList>
#include <deque>
#include <functional>

#include "clockwindow/ClockWindowRules.h"

// The time of day and the uptime, set by the test.
struct FakeTime : pyon::TimeSource {
    pyon::TimeOfDay t{15, 0, 0};
    uint32_t uptime = 123456;
    // Counts calls of now() only; uptimeMs() leaves it alone.
    int reads = 0;
    pyon::TimeOfDay now() override {
        ++reads;
        return t;
    }
    uint32_t uptimeMs() override { return uptime; }
};

// The window, the desktop, the stage and the hook library in one recording.
struct RecordingHost : pyon::ClockWindow, pyon::Desktop, pyon::ClockStage, pyon::HookLink {
    QStringList calls;
    pyon::WindowId top = 0x100;  // the clock itself is 0x100
    QRect rect{100, 60, 104, 98};
    QList<QRect> monitorRects;  // the primary first; none: not known
    int interval = 500;
    bool danceLoads = false;
    bool shapes = false;  // whether the window can be shaped to its face
    pyon::DanceState* dance = nullptr;
    // Runs while the rules let events run; the call's position in `calls` is its moment.
    std::function<void()> duringEvents;
    // Runs while the settings dialog is open (its modal loop).
    std::function<void()> duringDialog;
    // What the rules left for the event loop, in order.
    std::deque<std::function<void()>> later;
    // The ringing's start checks and step, for a test that runs a real Ringer.
    std::function<void(const pyon::TimeOfDay&)> onStartChecks;
    std::function<void()> onRingingStep;
    std::function<void()> onCaptionBarClock;

    void log(const QString& s) { calls << s; }

    // ClockWindow
    pyon::WindowId clockWindow() override { return 0x100; }
    int twipsPerPixel() override { return 15; }
    QRect windowRect() override { return rect; }
    void resizeWindow(int w, int h) override {
        rect.setSize(QSize(w, h));
        log(QStringLiteral("resize %1x%2").arg(w).arg(h));
    }
    void moveWindow(int x, int y) override {
        rect.moveTo(x, y);
        log(QStringLiteral("move %1,%2").arg(x).arg(y));
    }
    QPoint clientToScreen(QPoint p) override { return p + rect.topLeft(); }
    void letEventsRun() override {
        log(QStringLiteral("events"));
        if (duringEvents) duringEvents();
    }
    int timer1Interval() override { return interval; }
    void setTimer1Interval(int ms) override {
        interval = ms;
        log(QStringLiteral("interval %1").arg(ms));
    }
    void showPicture(const QImage&) override { log(QStringLiteral("showPicture")); }
    void putPicture(const QImage&, int, int, const QImage*) override {
        log(QStringLiteral("putPicture"));
    }
    void clearWindow(const QImage&) override { log(QStringLiteral("clearWindow")); }
    void setStopVisible(bool visible) override { log(QStringLiteral("stop %1").arg(visible)); }
    void repaintStop() override { log(QStringLiteral("repaintStop")); }
    bool shapeWindow(const QRegion*) override { return shapes; }
    void openSettingsDialog() override {
        log(QStringLiteral("settingsDialog"));
        if (duringDialog) duringDialog();
    }
    void runLater(std::function<void()> call) override { later.push_back(std::move(call)); }
    // The event loop: what was left for it runs, and whatever that leaves.
    void runLeftCalls() {
        while (!later.empty()) {
            auto call = std::move(later.front());
            later.pop_front();
            call();
        }
    }

    // Desktop
    pyon::WindowId topWindow() override {
        log(QStringLiteral("topWindow"));
        return top;
    }
    void raiseWithoutActivating(pyon::WindowId) override { log(QStringLiteral("raise")); }
    void setKeepAbove(pyon::WindowId, bool above) override {
        log(QStringLiteral("keepAbove %1").arg(above));
    }
    bool setShape(pyon::WindowId, const QRegion*) override { return shapes; }
    bool moveTo(pyon::WindowId, QPoint) override { return false; }
    QPoint origin(pyon::WindowId) override { return rect.topLeft(); }
    QList<QRect> monitors() override { return monitorRects; }
    void stepAside(pyon::WindowId, QRect place) override {
        // Aside, the window stands off the screen's right edge (1024 pixels wide).
        rect.moveLeft(1024);
        log(QStringLiteral("stepAside from %1").arg(place.x()));
    }
    void stepBack(pyon::WindowId, QPoint place) override {
        rect.moveTopLeft(place);
        log(QStringLiteral("stepBack %1").arg(place.x()));
    }
    void waitForWindowsBeneath() override { log(QStringLiteral("waitBeneath")); }
    void grab(QRect, QImage&) override { log(QStringLiteral("desktopGrab")); }
    QImage sharedImage(int w, int h) override { return QImage(w, h, QImage::Format_RGB32); }
    bool putImage(pyon::WindowId, const QImage&, int, int, const QImage*) override { return true; }
    bool clear(pyon::WindowId) override { return true; }

    // ClockStage
    void grabScreen(int x, int y, int w, int h) override {
        log(QStringLiteral("grab %1,%2 %3x%4").arg(x).arg(y).arg(w).arg(h));
    }
    void layFace(int16_t form) override { log(QStringLiteral("layFace %1").arg(form)); }
    void showBuff() override { log(QStringLiteral("showBuff")); }
    void clearWindowAndBuff() override { log(QStringLiteral("clearWindowAndBuff")); }
    bool shapeToFace(int16_t form, bool whole) override {
        log(whole || form != 0 ? QStringLiteral("unshaped") : QStringLiteral("shaped"));
        return shapes || whole || form != 0;
    }
    void clearWindow() override { log(QStringLiteral("clearWindow")); }
    void copyBuffToDisplayArea(int w, int h) override {
        log(QStringLiteral("copyBuff %1x%2").arg(w).arg(h));
    }
    void drawPose(int n, int16_t form) override {
        log(QStringLiteral("pose %1 form %2").arg(n).arg(form));
    }
    void drawHands(const pyon::HandAngleSet& a, QPoint c) override {
        log(QStringLiteral("hands %1 %2 %3 at %4,%5")
                .arg(a.HourAngle)
                .arg(a.MinuteAngle)
                .arg(a.SecondAngle)
                .arg(c.x())
                .arg(c.y()));
    }
    void drawReadout(const pyon::TimeOfDay& t) override {
        log(QStringLiteral("readout %1:%2:%3").arg(t.hour).arg(t.minute).arg(t.second));
    }
    void showDisplayArea(int w, int h) override {
        log(QStringLiteral("showDisplayArea %1x%2").arg(w).arg(h));
    }
    bool loadDance() override {
        log(QStringLiteral("loadDance"));
        if (danceLoads && dance) dance->DanceLoaded = pyon::kTrue;
        return danceLoads;
    }
    void randomDanceChange() override { log(QStringLiteral("randomDanceChange")); }
    void startChecks(const pyon::TimeOfDay& t) override {
        log(QStringLiteral("startChecks %1:%2:%3").arg(t.hour).arg(t.minute).arg(t.second));
        if (onStartChecks) onStartChecks(t);
    }
    void ringingStep() override {
        log(QStringLiteral("ringingStep"));
        if (onRingingStep) onRingingStep();
    }
    void pressStop() override { log(QStringLiteral("pressStop")); }
    void captionBarClock() override {
        log(QStringLiteral("captionBarClock"));
        if (onCaptionBarClock) onCaptionBarClock();
    }

    // HookLink
    void PyonSetTopMost(int16_t flag) override {
        log(QStringLiteral("PyonSetTopMost %1").arg(flag));
    }
    void PyonHookStart(pyon::WindowId w) override {
        // Base 16, so the clock's own window reads "PyonHookStart 0x100".
        log(QStringLiteral("PyonHookStart 0x%1").arg(w, 0, 16));
    }
    // Returns 0 and leaves the caller's buffer unwritten.
    int16_t GetDanceFileName(pyon::WindowId, char*) override { return 0; }
};

// The rules with everything they hold, ready to tick.
struct RulesFixture {
    // The order of these members matters: the references below bind to parts of `program`, and
    // `rules` comes last because it is built from the objects above it.
    RecordingHost host;
    pyon::Program program;
    pyon::Settings& settings = program.settings;
    pyon::DanceState& dance = program.dance;
    pyon::RingState ring;
    uint32_t& LastDanceChange = program.LastDanceChange;
    FakeTime time;
    pyon::ClockWindowRules rules{host, host, host, host, time, program, ring};

    RulesFixture() {
        host.dance = &dance;
        // DanceLast is the index of the last entry, not a count: 2 means the three poses 7, 8 and
        // 9. Their numbers differ from their indexes, so a mix-up of the two shows in the "pose"
        // lines.
        dance.DanceLast = 2;
        dance.DanceData[0] = 7;
        dance.DanceData[1] = 8;
        dance.DanceData[2] = 9;
    }
};
