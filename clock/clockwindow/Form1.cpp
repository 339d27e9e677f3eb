#include "clockwindow/Form1.h"

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "clockwindow/Clock.h"
#include "clockwindow/StopButton.h"
#include "dance/Bitmap.h"
#include "platform/PixelScale.h"
#include "platform/Twips.h"
#include "pyonmessages.h"

namespace pyon {
namespace {

// An icon from its bitmap, which is twice as high as the icon: the picture above, its mask
// below (black where the picture shows, white where the icon is transparent).
QImage iconFromBitmap(const std::optional<QImage>& bitmap) {
    if (!bitmap || bitmap->height() != 2 * bitmap->width()) return {};
    const int size = bitmap->width();
    QImage icon(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        const auto* picture = reinterpret_cast<const QRgb*>(bitmap->constScanLine(y));
        const auto* mask = reinterpret_cast<const QRgb*>(bitmap->constScanLine(size + y));
        auto* out = reinterpret_cast<QRgb*>(icon.scanLine(y));
        for (int x = 0; x < size; ++x) out[x] = qGray(mask[x]) < 128 ? picture[x] : 0u;
    }
    return icon;
}

// The window's icon in the sizes window managers and task bars draw it at; the larger
// pictures serve the menus' icon theme and would only weigh on the window's property and
// on the clock's memory. The bitmaps are read by the clock's own reader (a PNG would bring
// the PNG library's pages into the clock's memory for good): from the program's folder,
// where a user may replace them, else the copies built into the program.
QIcon programIcon() {
    QIcon icon;
    for (bool builtIn : {false, true}) {
        for (int size : {16, 24, 32, 48}) {
            const QString name = QStringLiteral("icons/pyonclock-%1.BMP").arg(size);
            const QImage picture = iconFromBitmap(
                builtIn ? shippedBitmap(name) : loadBitmapFile(QFile::encodeName(name)));
            if (!picture.isNull()) icon.addPixmap(QPixmap::fromImage(picture));
        }
        if (!icon.isNull()) break;
    }
    return icon;
}

int buttonCode(Qt::MouseButton button) {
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

int buttonCodes(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? kLeftButton : 0) |
           (buttons & Qt::RightButton ? kRightButton : 0) |
           (buttons & Qt::MiddleButton ? kMiddleButton : 0);
}

int shiftCode(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

}  // namespace

Form1::Form1(Desktop& desktop, QWidget* parent) : QWidget(parent), desktop_(desktop) {
    // The clock is looked at, never typed into: the keyboard stays with whoever has it,
    // when it appears, when it is clicked, dragged or raised.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QString::fromUtf8(pyonproto::pyonclock::kTitle));
    setWindowIcon(programIcon());
    // Everything shown in the window arrives from the rules' pictures.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    const int tpp = twipsPerPixel();
    setGeometry(1140 / tpp, 1500 / tpp, 5208 / tpp, 3960 / tpp);
    Timer1.setInterval(500);

    // Its caption, "STOP" in Times New Roman 9.6 points bold, is a picture (StopButton.h).
    STOP = new StopButton(this);
    STOP->setGeometry(480 / tpp, 1200 / tpp, 615 / tpp, 270 / tpp);
    STOP->setFocusPolicy(Qt::NoFocus);
    STOP->hide();
    uptime_.start();
    place_ = WindowPlace(pos());
    asked_ = pos();
}

void Form1::attach(Clock& clock) {
    clock_ = &clock;
    ClockWindowRules& rules = clock.rules();
    connect(&Timer1, &QTimer::timeout, this, [&rules] { rules.Timer1Tick(); });
    Timer1.start();
    connect(STOP, &QPushButton::clicked, this, [&rules] { rules.pressStop(); });
}

void Form1::paintEvent(QPaintEvent*) {
    desktop_.windowRepainted(clockWindow());
    if (shown_ == nullptr) return;
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect part(0, 0, width(), height());
    const int n = desktop_.pictureScale();
    if (n == 1) {
        p.drawImage(QPoint(0, 0), *shown_, part);
    } else {
        // Scaled as the desktop scales the tick's picture, each pixel an n x n block, and
        // drawn one to one on the device's pixels.
        QImage scaled = scaledNearest(*shown_, part, n);
        scaled.setDevicePixelRatio(n);
        p.drawImage(QPoint(0, 0), scaled);
    }
    // A window with an alpha channel is transparent outside its outline, for the compositor
    // to show what lies behind.
    if (shape_ && shaped_ && testAttribute(Qt::WA_TranslucentBackground)) {
        p.setClipRegion(QRegion(part) - *shape_);
        p.fillRect(part, Qt::transparent);
    }
}

QPoint Form1::windowPoint(const QPointF& globalPosition) const {
    // Window coordinates against the window's place, which stays the one the program gave
    // it while X has not caught up with the move: the drag must not see that lag.
    return globalPosition.toPoint() - place();
}

QPoint Form1::place() const { return place_.place(uint32_t(uptime_.elapsed())); }

void Form1::placeReported(QPoint at) { place_.reported(at); }

void Form1::mapAgain() {
    if (!isVisible()) return;
    hide();
    show();
}

void Form1::mousePressEvent(QMouseEvent* e) {
    if (clock_ == nullptr) return;
    const QPoint p = windowPoint(e->globalPosition());
    clock_->rules().MouseDown(buttonCode(e->button()), shiftCode(e->modifiers()), p.x(), p.y());
    // Where the window manager ignores the clock's moves, or tells the pointer amiss after
    // them, the drag is the manager's from the press on; let go, it ends as with the
    // button let go over the window where it now stands.
    if (e->button() == Qt::LeftButton) {
        managerGrab_ = p;
        managerDrags_ = desktop_.moveWithManager(clockWindow(), e->globalPosition().toPoint(),
                                                 [this] { endManagerDrag(); });
    }
}

void Form1::endManagerDrag() {
    if (!managerDrags_) return;
    managerDrags_ = false;
    clock_->rules().MouseUp(kLeftButton, 0, managerGrab_.x(), managerGrab_.y());
}

void Form1::mouseMoveEvent(QMouseEvent* e) {
    if (clock_ == nullptr || managerDrags_) return;
    const QPoint p = windowPoint(e->globalPosition());
    clock_->rules().MouseMove(buttonCodes(e->buttons()), shiftCode(e->modifiers()), p.x(), p.y());
}

void Form1::mouseReleaseEvent(QMouseEvent* e) {
    if (clock_ == nullptr) return;
    // After the manager's drag, X may tell of the release only once the pointer comes
    // back over the window (Xwayland, under mutter), where it may have moved since: the
    // window stays where the manager put it.
    if (e->button() == Qt::LeftButton && managerDrags_) return endManagerDrag();
    const QPoint p = windowPoint(e->globalPosition());
    clock_->rules().MouseUp(buttonCode(e->button()), shiftCode(e->modifiers()), p.x(), p.y());
}

WindowId Form1::clockWindow() { return WindowId(winId()); }

int Form1::twipsPerPixel() {
    const QScreen* s = screen();
    return twipsPerPixelFor(s ? s->logicalDotsPerInchX() : 96.0);
}

QRect Form1::windowRect() { return QRect(place(), size()); }

void Form1::resizeWindow(int width, int height) { setFixedSize(width, height); }

void Form1::moveWindow(int x, int y) {
    asked_ = QPoint(x, y);
    place_.movedTo(asked_, uint32_t(uptime_.elapsed()));
    // The place of the window itself, not of a frame a window manager may put round it.
    if (!isVisible() || !desktop_.moveTo(clockWindow(), asked_)) setGeometry(QRect(asked_, size()));
}

QPoint Form1::clientToScreen(QPoint windowPoint) { return windowPoint + place(); }

void Form1::letEventsRun() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

int Form1::timer1Interval() { return timer1Interval_; }

void Form1::setTimer1Interval(int ms) {
    // Qt's interval 0 fires as fast as it can; the old toolkit's meant stopped.
    timer1Interval_ = ms;
    if (ms == 0)
        Timer1.stop();
    else
        Timer1.start(ms);
}

void Form1::showPicture(const QImage& picture) {
    shown_ = &picture;
    if (isVisible()) repaint();
}

void Form1::putPicture(const QImage& picture, int width, int height, const QImage* previous) {
    shown_ = &picture;
    if (isVisible() && !desktop_.putImage(clockWindow(), picture, width, height, previous))
        repaint();
}

void Form1::clearWindow(const QImage& picture) {
    shown_ = &picture;
    if (isVisible() && !desktop_.clear(clockWindow())) repaint();
}

void Form1::setStopVisible(bool visible) {
    STOP->setVisible(visible);
    if (face_) applyShape();
}

bool Form1::shapeWindow(const QRegion* face) {
    face_ = face ? std::optional<QRegion>(*face) : std::nullopt;
    return applyShape();
}

bool Form1::applyShape() {
    std::optional<QRegion> shape = face_;
    if (shape && !STOP->isHidden()) *shape += STOP->geometry();
    // The same outline again would change nothing but cost a request.
    if (shapeKnown_ && shape == shape_) return shaped_;
    shaped_ = desktop_.setShape(clockWindow(), shape ? &*shape : nullptr);
    shapeKnown_ = true;
    shape_ = shape;
    return shaped_;
}

void Form1::repaintStop() { STOP->repaint(); }

void Form1::openSettingsDialog() {
    if (clock_ != nullptr) clock_->openSettingsDialog(*this);
}

void Form1::runLater(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

}  // namespace pyon
