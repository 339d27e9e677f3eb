#include "clockwindow/Form1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include "clockwindow/StopButton.h"
#include "clockwindow/Timer2Schedule.h"
#include "dance/DancePlayer.h"
#include "startup/HookLibrary.h"

namespace pyon {
namespace {

// Stand-ins for services the program has not been given: silent, no port held, no companion.
struct NoSound : SoundPlayer {
    void SndPlaySound(const QByteArray&) override {}
};
struct NoPorts : SerialPorts {
    bool isHeldOpen(int) override { return false; }
};
struct NoCompanions : CompanionLink {
    WindowId FindWindow(const QByteArray&, const QByteArray*) override { return 0; }
    void SendMessage(WindowId, uint32_t, int32_t, int32_t) override {}
};

// The pictures are read from the program's folder, which is the current folder, so a
// user may replace them; the copies built into the program stand in when they are missing.
// Without their picture, the pictures' halves that are laid with OR stay black and those
// laid with AND white, so that drawing them changes nothing.
QImage LoadPicture(const QString& name, QSize size, QRect whitePart) {
    QImage image(name);
    if (image.isNull()) image.load(QStringLiteral(":/assets/") + name);
    if (image.isNull()) {
        image = QImage(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter(&image).fillRect(whitePart, Qt::white);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// The window's icon in the sizes window managers and task bars draw it at; the larger
// pictures serve the menus' icon theme and would only weigh on the window's property and
// on the clock's memory.
QIcon ProgramIcon() {
    QIcon icon;
    for (const QString& folder : {QStringLiteral("icons"), QStringLiteral(":/assets/icons")}) {
        for (int size : {16, 24, 32, 48}) {
            const QString file = QStringLiteral("%1/pyonclock-%2.png").arg(folder).arg(size);
            if (QFile::exists(file)) icon.addFile(file, QSize(size, size));
        }
        if (!icon.isNull()) break;
    }
    return icon;
}

int ButtonCode(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return kLeftButton;
        case Qt::RightButton:
            return kRightButton;
        case Qt::MiddleButton:
            return kMiddleButton;
        default:
            return 0;
    }
}

int ButtonCodes(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? kLeftButton : 0) |
           (buttons & Qt::RightButton ? kRightButton : 0) |
           (buttons & Qt::MiddleButton ? kMiddleButton : 0);
}

int ShiftCode(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

// The window-change watcher's "repaint yourself".
constexpr uint32_t kRepaintMessage = 0x000F;

// How long the windows that the clock uncovered get to repaint before the capture.
constexpr int kRepaintBeneathMs = 40;
// How long the window manager gets to carry out a move of the clock: on a busy machine it
// can take a few hundred milliseconds, and capturing before it would capture the clock.
constexpr int kMoveTimeoutMs = 1000;

}  // namespace

Form1::Form1(Program& program, QWidget* parent)
    : QWidget(parent),
      program_(program),
      time_(program.time ? *program.time : ownTime_),
      noSound_(std::make_unique<NoSound>()),
      noPorts_(std::make_unique<NoPorts>()),
      noCompanions_(std::make_unique<NoCompanions>()),
      rules_(*this, program.settings, program.dance, ring_, program.LastDanceChange, time_) {
    RingHost& ringHost = *this;
    ringer_ = std::make_unique<Ringer>(program.settings, ring_, ringHost,
                                       program.sound ? *program.sound : *noSound_,
                                       program.serial ? *program.serial : *noPorts_,
                                       program.companions ? *program.companions : *noCompanions_);
    danceFilePicker_ = [this](char* buffer255) -> int16_t {
        return program_.hook ? program_.hook->GetDanceFileName(winId(), buffer255) : 0;
    };

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("ぴょんぴょん時計"));
    setWindowIcon(ProgramIcon());
    // Everything shown in the window arrives from Buff or DisplayArea.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    const int tpp = twipsPerPixel();
    setGeometry(1140 / tpp, 1500 / tpp, 5208 / tpp, 3960 / tpp);

    // DisplayArea goes to the X server twice a second; sharing its memory with the server
    // spares sending its pixels each time.
    DisplayArea = x11_.sharedImage(121, 129);
    DisplayArea.fill(Qt::white);
    Buff = DisplayArea.copy();
    PyonData =
        LoadPicture(QStringLiteral("PYONDATA.BMP"), QSize(520, 325), QRect(208, 0, 208, 325));
    Watch = LoadPicture(QStringLiteral("WATCH.BMP"), QSize(208, 196), QRect(0, 98, 104, 98));

    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, [this] { rules_.Timer1Tick(); });
    Timer1.start();
    // Timer2 wakes only at the firings of its beat where a job can act (Timer2Schedule.h);
    // those must come on the dot, hence a precise timer.
    Timer2.setSingleShot(true);
    Timer2.setTimerType(Qt::PreciseTimer);
    connect(&Timer2, &QTimer::timeout, this, [this] {
        rules_.Timer2Tick();
        scheduleTimer2();
    });
    timer2Origin_ = time_.uptimeMs();
    scheduleTimer2();

    // Its caption, "STOP" in Times New Roman 9.6 points bold, is a picture (StopButton.h).
    STOP = new StopButton(this);
    STOP->setGeometry(480 / tpp, 1200 / tpp, 615 / tpp, 270 / tpp);
    STOP->setFocusPolicy(Qt::NoFocus);
    STOP->hide();
    connect(STOP, &QPushButton::clicked, this, [this] { ringer_->PressStop(); });

    // The X window exists from here on, so its class is set before it is ever mapped.
    const WindowId id = clockWindow();
    x11_.setWmClass(id, "pyonclock", "PyonClock");
    if (x11_.available()) {
        // Uncovered parts show white until they are painted, and clearing makes them white.
        const uint32_t whitePixel =
            xcb_setup_roots_iterator(xcb_get_setup(x11_.connection())).data->white_pixel;
        xcb_change_window_attributes(x11_.connection(), id, XCB_CW_BACK_PIXEL, &whitePixel);
    }
    messages_ = std::make_unique<MessageReceiver>(id, [this](uint32_t number, int32_t, int32_t) {
        if (number == kRepaintMessage) requestRepaint();
    });
    windowPos_ = pos();
}

Form1::~Form1() = default;

void Form1::showModally() {
    rules_.Load();
    scheduleTimer2();  // the load set LastDanceChange
    show();
    QApplication::exec();
}

void Form1::scheduleTimer2() {
    const std::optional<uint32_t> sleep =
        Timer2Sleep(timer2Origin_, time_.uptimeMs(), program_.settings, program_.LastDanceChange);
    if (sleep)
        Timer2.start(int(*sleep));
    else
        Timer2.stop();
}

void Form1::requestRepaint() {
    // Asked for while the window's own code lets events run: the request is dropped here,
    // as the paint handler would drop it.
    if (!rules_.PaintAllowed || repaintQueued_) return;
    repaintQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            repaintQueued_ = false;
            rules_.Paint();
        },
        Qt::QueuedConnection);
}

void Form1::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), *shown_, QRect(0, 0, width(), height()));
}

QPoint Form1::windowPoint(const QPointF& globalPosition) const {
    // Window coordinates against the place the program gave the window: X moves it a
    // moment later than asked, and the drag must not see that lag.
    return globalPosition.toPoint() - windowPos_;
}

void Form1::mousePressEvent(QMouseEvent* e) {
    const QPoint p = windowPoint(e->globalPosition());
    rules_.MouseDown(ButtonCode(e->button()), ShiftCode(e->modifiers()), p.x(), p.y());
}

void Form1::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = windowPoint(e->globalPosition());
    rules_.MouseMove(ButtonCodes(e->buttons()), ShiftCode(e->modifiers()), p.x(), p.y());
}

void Form1::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = windowPoint(e->globalPosition());
    rules_.MouseUp(ButtonCode(e->button()), ShiftCode(e->modifiers()), p.x(), p.y());
}

bool Form1::nativeEvent(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType == "xcb_generic_event_t" && x11::X11Desktop::isExpose(message, clockWindow()))
        requestRepaint();
    return false;
}

bool Form1::onScreen() const { return isVisible() && x11_.available(); }

WindowId Form1::clockWindow() { return WindowId(winId()); }

WindowId Form1::topWindow() { return x11_.topWindow(); }

void Form1::raiseWithoutActivating() { x11_.raise(clockWindow()); }

int Form1::twipsPerPixel() {
    const QScreen* s = screen();
    const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? qRound(1440.0 / dpi) : 15;
}

int Form1::screenWidth() {
    const QScreen* s = screen();
    return s ? s->virtualGeometry().right() + 1 : 1024;
}

QRect Form1::windowRect() { return QRect(windowPos_, size()); }

void Form1::resizeWindow(int width, int height) { setFixedSize(width, height); }

void Form1::moveWindow(int x, int y) {
    windowPos_ = QPoint(x, y);
    move(windowPos_);
}

void Form1::moveWindowLeft(int left) {
    const QPoint from = QPoint(x11_.available() && onScreen() ? x11_.origin(clockWindow()) : pos());
    const bool aside = left >= screenWidth();
    if (aside) {
        // Window managers keep a tenth of a window on the screen, so a clock near the right
        // edge would still cover its own place there: it steps aside to the left instead.
        if (windowPos_.x() + 2 * width() > left) left = -width();
    } else {
        windowPos_.setX(left);
    }
    move(left, windowPos_.y());
    if (!onScreen()) return;
    // The window manager carries the move out in its own time: the capture must not start
    // before the window has left its place, nor the composition end before it is back.
    const QPoint target(left, windowPos_.y());
    QElapsedTimer t;
    t.start();
    for (;;) {
        const QPoint now = x11_.origin(clockWindow());
        if (now == target || (aside && now != from) || t.elapsed() > kMoveTimeoutMs) break;
        QThread::usleep(500);
    }
}

QPoint Form1::clientToScreen(QPoint windowPoint) { return windowPoint + windowPos_; }

void Form1::letEventsRun() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

void Form1::waitForWindowsBeneath() {
    x11_.sync();
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    } while (t.elapsed() < kRepaintBeneathMs);
    x11_.sync();
}

int Form1::timer1Interval() { return timer1Interval_; }

void Form1::setTimer1Interval(int ms) {
    // Qt's interval 0 fires as fast as it can; the old toolkit's meant stopped.
    timer1Interval_ = ms;
    if (ms == 0)
        Timer1.stop();
    else
        Timer1.start(ms);
}

void Form1::grabScreen(int x, int y, int width, int height) {
    QScreen* s = screen();
    if (s == nullptr) return;
    // Only the part on the screen can be captured; the rest of Buff keeps what it held.
    const QRect wanted(x, y, width, height);
    const QRect part = wanted & s->virtualGeometry();
    if (part.isEmpty()) return;
    const QImage shot = s->grabWindow(0, part.x(), part.y(), part.width(), part.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    BitBlt(Buff, part.x() - x, part.y() - y, part.width(), part.height(), shot, 0, 0, Rop::Copy);
}

void Form1::layFace(int16_t ClockForm) { LayFace(Buff, Watch, ClockForm); }

void Form1::showBuff() {
    shown_ = &Buff;
    if (isVisible()) repaint();
}

void Form1::clearWindowAndBuff() {
    Buff.fill(Qt::white);
    shown_ = &Buff;
    clearWindow();
}

void Form1::clearWindow() {
    if (onScreen())
        x11_.clear(clockWindow());
    else if (isVisible())
        repaint();
}

void Form1::copyBuffToDisplayArea(int width, int height) {
    BitBlt(DisplayArea, 0, 0, width, height, Buff, 0, 0, Rop::Copy);
}

void Form1::drawPose(int n, int16_t ClockForm) { DrawPose(DisplayArea, PyonData, n, ClockForm); }

void Form1::drawHands(const HandAngleSet& angles, QPoint centre) {
    DrawHands(DisplayArea, angles, centre);
}

void Form1::drawReadout(const TimeOfDay& now) {
    DrawReadout(DisplayArea, program_.ReadoutFont ? *program_.ReadoutFont : font(), now);
}

void Form1::showDisplayArea(int width, int height) {
    shown_ = &DisplayArea;
    if (onScreen())
        x11_.putImage(clockWindow(), DisplayArea, width, height);
    else if (isVisible())
        repaint();
}

void Form1::repaintStop() { STOP->repaint(); }

bool Form1::loadDance() { return LoadDance(program_.settings, program_.dance, PyonData); }

void Form1::startChecks(const TimeOfDay& now) { ringer_->StartChecks(now); }

void Form1::ringingStep() { ringer_->RingingStep(DisplayArea, PyonData); }

void Form1::randomDanceChange() {
    RandomDanceChange(program_.settings, program_.dance, PyonData, program_.LastDanceChange, time_,
                      danceFilePicker_);
}

void Form1::captionBarClock() {
    // The caption-bar clock comes with its own issue; Timer2 already keeps its place.
}

void Form1::openSettingsDialog() {
    // The settings dialog comes with its own issue: it will be shown modally here, as a
    // child of this window so that the window manager keeps it above the clock.
    // What it changed may wake Timer2 sooner or later.
    scheduleTimer2();
}

void Form1::PyonHookStart(WindowId clockWindow) {
    if (program_.hook) program_.hook->PyonHookStart(clockWindow);
}

void Form1::setStopVisible(bool visible) { STOP->setVisible(visible); }

}  // namespace pyon
