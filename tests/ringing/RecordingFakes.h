#pragma once

// Recording fakes of the ringing's platform: the clock window, the sound, the serial
// ports and the companions all write into one list of events, so a ringing can be
// compared as one exact sequence ("stop 1", "events", "kira 0x0c02 0 0", "sound X", ...).
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "clockwindow/Ringing.h"
#include "pyonmessages.h"

namespace fakes {

using namespace pyon;

constexpr WindowId kClockWindow = 0x00c00007;  // 12582919
constexpr WindowId kKiraWindow = 0x00a00001;
constexpr WindowId kFuwaWindow = 0x00b00001;

struct Events {
    QStringList list;
    QList<int> at;  // the half-second tick of the day on which each event happened
    int tick = 0;
    void add(const QString& e) {
        list << e;
        at << tick;
    }
};

class Host : public RingHost {
  public:
    explicit Host(Events& events) : events_(events) {}
    void setStopVisible(bool visible) override {
        stopVisible = visible;
        events_.add(visible ? "stop 1" : "stop 0");
    }
    void letEventsRun() override {
        events_.add("events");
        // A STOP click waiting in the queue runs here, in the middle of a start or end step.
        if (pendingClick) std::exchange(pendingClick, nullptr)();
    }
    WindowId clockWindow() override { return kClockWindow; }

    bool stopVisible = false;
    std::function<void()> pendingClick;

  private:
    Events& events_;
};

class Sound : public SoundPlayer {
  public:
    explicit Sound(Events& events) : events_(events) {}
    void SndPlaySound(const QByteArray& file) override { events_.add("sound " + file); }
    // Kept apart from the events: getting ready is heard nowhere.
    void prepare() override { preparedAt << events_.tick; }
    QList<int> preparedAt;

  private:
    Events& events_;
};

class Ports : public SerialPorts {
  public:
    bool isHeldOpen(int n) override { return held.contains(n); }
    QSet<int> held;
};

class Companions : public CompanionLink {
  public:
    explicit Companions(Events& events) : events_(events) {}
    WindowId FindWindow(const QByteArray& windowClass, const QByteArray* title) override {
        if (kiraRunning && windowClass == pyonproto::kira::kClass) return kKiraWindow;
        if (fuwaRunning && windowClass == pyonproto::fuwa::kClass && title &&
            *title == pyonproto::fuwa::kTitle) {
            return kFuwaWindow;
        }
        return 0;
    }
    void SendMessage(WindowId to, uint32_t message, int32_t wParam, int32_t lParam) override {
        const QString who = to == kKiraWindow ? "kira" : to == kFuwaWindow ? "fuwa" : "unknown";
        events_.add(QStringLiteral("%1 0x%2 %3 %4")
                        .arg(who)
                        .arg(message, 4, 16, QLatin1Char('0'))
                        .arg(wParam)
                        .arg(lParam));
    }
    bool kiraRunning = true;
    bool fuwaRunning = true;

  private:
    Events& events_;
};

}  // namespace fakes
