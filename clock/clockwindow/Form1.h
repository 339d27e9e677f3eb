#pragma once

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "clockwindow/ClockHost.h"
#include "clockwindow/ClockWindowRules.h"
#include "clockwindow/Ringing.h"
#include "clockwindow/WindowPlace.h"
#include "platform/TimeSource.h"
#include "startup/Program.h"
#include "x11/ManagerWatch.h"
#include "x11/MessageReceiver.h"
#include "x11/X11Desktop.h"

class QPushButton;

namespace pyon {

// The clock window: its controls, and the Qt and X11 side of what ClockWindowRules asks.
// The tick puts DisplayArea on the window itself (one image request to the X server);
// Qt's own painting only shows Buff when a composition ends and when the window is
// first shown.
class Form1 : public QWidget, private ClockHost, private RingHost {
    Q_OBJECT
  public:
    explicit Form1(Program& program, QWidget* parent = nullptr);
    ~Form1() override;
    // Runs the load handler, shows the window and returns when it has been closed.
    void showModally();
    // A repaint request: the window was uncovered, or the watcher saw other windows change.
    void requestRepaint();
    // Sets Timer2 for the next firing of its beat at which a job can act; called again
    // whenever the settings may have changed.
    void scheduleTimer2();

    // The controls.
    QImage DisplayArea;
    QImage Buff;
    QImage PyonData;
    QImage Watch;
    QTimer Timer1;
    QTimer Timer2;
    QPushButton* STOP = nullptr;

    ClockWindowRules& rules() { return rules_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    // ClockHost
    WindowId clockWindow() override;
    WindowId topWindow() override;
    void raiseWithoutActivating() override;
    int twipsPerPixel() override;
    int screenWidth() override;
    QRect windowRect() override;
    void resizeWindow(int width, int height) override;
    void moveWindow(int x, int y) override;
    void moveWindowLeft(int left) override;
    QPoint clientToScreen(QPoint windowPoint) override;
    void letEventsRun() override;
    void waitForWindowsBeneath() override;
    int timer1Interval() override;
    void setTimer1Interval(int ms) override;
    void grabScreen(int x, int y, int width, int height) override;
    void layFace(int16_t ClockForm) override;
    void showBuff() override;
    void clearWindowAndBuff() override;
    void clearWindow() override;
    void copyBuffToDisplayArea(int width, int height) override;
    void drawPose(int n, int16_t ClockForm) override;
    void drawHands(const HandAngleSet& angles, QPoint centre) override;
    void drawReadout(const TimeOfDay& now) override;
    void showDisplayArea(int width, int height) override;
    void repaintStop() override;
    bool loadDance() override;
    void startChecks(const TimeOfDay& now) override;
    void ringingStep() override;
    void randomDanceChange() override;
    void captionBarClock() override;
    void openSettingsDialog() override;
    void PyonHookStart(WindowId clockWindow) override;
    // RingHost
    void setStopVisible(bool visible) override;

    bool onScreen() const;
    QPoint windowPoint(const QPointF& globalPosition) const;

    Program& program_;
    x11::X11Desktop x11_;
    SystemTimeSource ownTime_;  // when the program gave none (a window made by a test)
    TimeSource& time_;
    RingState ring_;
    std::unique_ptr<SoundPlayer> noSound_;
    std::unique_ptr<SerialPorts> noPorts_;
    std::unique_ptr<CompanionLink> noCompanions_;
    std::unique_ptr<Ringer> ringer_;
    ClockWindowRules rules_;
    std::function<int16_t(char*)> danceFilePicker_;
    std::unique_ptr<MessageReceiver> messages_;
    std::unique_ptr<x11::ManagerWatch> managerWatch_;
    void reassertPlace();

    int timer1Interval_ = 500;
    uint32_t timer2Origin_ = 0;    // the uptime at which Timer2's beat began
    const QImage* shown_ = &Buff;  // the surface last copied to the window
    WindowPlace place_;            // where the window stands
    QPoint place() const;
    bool repaintQueued_ = false;
};

}  // namespace pyon
