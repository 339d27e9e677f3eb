#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "clockwindow/ClockWindow.h"
#include "clockwindow/WindowPlace.h"
#include "platform/Desktop.h"

class QPushButton;

namespace pyon {

class Clock;

// The clock window: it turns Qt's events (Timer1, the mouse, STOP) into the clock's rules'
// calls and shows the pictures the rules give it. The tick's picture goes straight onto
// the window through the desktop (one image request to the X server); Qt's own painting
// only shows a picture when a composition ends and when the window is uncovered.
class Form1 : public QWidget, public ClockWindow {
    Q_OBJECT
  public:
    explicit Form1(Desktop& desktop, QWidget* parent = nullptr);
    // The clock whose rules get the window's events; set before the window is shown.
    void attach(Clock& clock);
    // Where the program last asked the window to stand, whatever a window manager did.
    QPoint askedPlace() const { return asked_; }

    // The controls.
    QTimer Timer1;
    QPushButton* STOP = nullptr;

    // ClockWindow
    WindowId clockWindow() override;
    int twipsPerPixel() override;
    QRect windowRect() override;
    void resizeWindow(int width, int height) override;
    void moveWindow(int x, int y) override;
    QPoint clientToScreen(QPoint windowPoint) override;
    void letEventsRun() override;
    int timer1Interval() override;
    void setTimer1Interval(int ms) override;
    void showPicture(const QImage& picture) override;
    void putPicture(const QImage& picture, int width, int height, const QImage* previous) override;
    void clearWindow(const QImage& picture) override;
    void setStopVisible(bool visible) override;
    bool shapeWindow(const QRegion* face) override;
    void repaintStop() override;
    void openSettingsDialog() override;
    void runLater(std::function<void()> call) override;

    // X told where the window's origin is now (after a move of the window manager's, or
    // the X server's catching up with one of ours).
    void placeReported(QPoint at);
    // Unmaps and maps the window again, with its hints, for a window manager that started
    // while the window was being mapped and so never took it on.
    void mapAgain();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void endManagerDrag();  // the manager's drag is over: the clock's own release follows
    QPoint windowPoint(const QPointF& globalPosition) const;
    bool applyShape();
    QPoint place() const;

    Desktop& desktop_;
    Clock* clock_ = nullptr;
    const QImage* shown_ = nullptr;  // the picture last given to the window
    WindowPlace place_;              // where the window stands
    QPoint asked_;                   // where the program last asked it to stand
    QElapsedTimer uptime_;           // the clock place_ is told the time by
    int timer1Interval_ = 500;
    std::optional<QRegion> face_;   // the outline asked for; none: the whole rectangle
    std::optional<QRegion> shape_;  // the outline last given to the window, STOP included
    bool shapeKnown_ = false;
    bool shaped_ = false;
    bool managerDrags_ = false;  // the window manager moves the window with the pointer
    QPoint managerGrab_;         // where its drag took the window
};

}  // namespace pyon
