// The capture's stepping aside and back on a real X display with openbox: each returns
// only once the window manager has carried the move out, so the capture never sees the
// clock and the composition never ends before the clock is back. And the picture put on
// a window: put again after anything else drew on the window, though it is the same.
#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <QtTest>

#include "DesktopProbe.h"
#include "x11/X11Desktop.h"

namespace {

// Every event the X server sent this program until now has been handled: a round trip on
// Qt's connection, then its events run.
void HandleEventsSentSoFar() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QCoreApplication::processEvents();
}

// A window that Qt paints white, telling the desktop so, as the clock's window does.
class WhiteWindow : public QWidget {
  public:
    pyon::Desktop* desktop = nullptr;

  protected:
    void paintEvent(QPaintEvent*) override {
        if (desktop != nullptr) desktop->windowRepainted(uint32_t(winId()));
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

}  // namespace

class DesktopStepsTest : public QObject {
    Q_OBJECT
  private slots:
    void stepsAsideAndBack_data() {
        QTest::addColumn<QPoint>("place");
        QTest::newRow("in the middle") << QPoint(100, 60);
        QTest::newRow("near the right edge") << QPoint(900, 300);
        QTest::newRow("at the left edge") << QPoint(0, 0);
    }
    void stepsAsideAndBack() {
        QFETCH(QPoint, place);
        QWidget w;
        w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        w.setGeometry(QRect(place, QSize(104, 98)));
        w.show();
        const uint32_t id = uint32_t(w.winId());
        DesktopProbe probe;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(waitFor([&] { return probe.origin(id) == place; }, 5000));

        pyon::x11::X11Desktop desktop;
        const QRect rect(place, QSize(104, 98));
        QElapsedTimer t;
        t.start();
        desktop.stepAside(id, rect);
        const qint64 aside = t.restart();
        // Asked at once, on a connection of the test's own: the window covers no part
        // of its place.
        const QRect now(probe.origin(id), rect.size());
        QVERIFY2(!now.intersects(rect),
                 qPrintable(QStringLiteral("aside at %1,%2").arg(now.x()).arg(now.y())));
        desktop.stepBack(id, place);
        const qint64 back = t.elapsed();
        QCOMPARE(probe.origin(id), place);
        qInfo("stepped aside in %lld ms, back in %lld ms", aside, back);
    }

    void samePictureAfterTheWindowChanged_data();
    void samePictureAfterTheWindowChanged();

    void aWindowNotOnTheScreenStaysWhereItIs() {
        QWidget w;
        w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        w.setGeometry(QRect(200, 100, 104, 98));
        const uint32_t id = uint32_t(w.winId());
        DesktopProbe probe;
        const QPoint before = probe.origin(id);
        pyon::x11::X11Desktop desktop;
        desktop.stepAside(id, QRect(200, 100, 104, 98));
        QCOMPARE(probe.origin(id), before);
    }

    // The top of the stacking order as the tick asks for it, kept from one look to the
    // next: the root's news of each change reaches it while the program's events run.
    void topWindowFollowsTheStacking() {
        pyon::x11::X11Desktop desktop;
        QWidget clock, other;
        clock.setGeometry(QRect(100, 60, 104, 98));
        other.setGeometry(QRect(50, 30, 300, 200));
        clock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&clock));
        const uint32_t clockId = uint32_t(clock.winId()), otherId = uint32_t(other.winId());
        auto becomes = [&](uint32_t id) {
            return waitFor([&] { return desktop.topWindow() == id; }, 5000);
        };
        QVERIFY(becomes(clockId));

        other.show();
        QVERIFY2(becomes(otherId), "mapped over it");
        desktop.raiseWithoutActivating(clockId);
        QVERIFY2(becomes(clockId), "raised again");
        other.raise();
        QVERIFY2(becomes(otherId), "the other raised");
        other.hide();
        QVERIFY2(becomes(clockId), "the other unmapped");
    }
};

// The same picture twice: the second put may send nothing only while the window still
// shows the first.
void DesktopStepsTest::samePictureAfterTheWindowChanged_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("uncovered by another window") << "uncover";
    QTest::newRow("cleared") << "clear";
    QTest::newRow("painted by Qt") << "paint";
}

void DesktopStepsTest::samePictureAfterTheWindowChanged() {
    QFETCH(QString, change);
    const QPoint place(100, 60), middle = place + QPoint(52, 49);
    pyon::x11::X11Desktop desktop;
    WhiteWindow w;
    w.desktop = &desktop;
    w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    w.setGeometry(QRect(place, QSize(104, 98)));
    const uint32_t id = uint32_t(w.winId());
    desktop.prepareWindow(id, "test", "Test");
    w.show();
    DesktopProbe probe;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(waitFor([&] { return probe.origin(id) == place; }, 5000));

    QImage picture = desktop.sharedImage(121, 129);
    picture.fill(qRgb(0, 200, 0));
    const QRgb green = picture.pixel(0, 0) & 0xffffff;
    auto shows = [&](QRgb colour) {
        return waitFor([&] { return DesktopProbe::pixel(middle) == colour; }, 3000);
    };
    QVERIFY(desktop.putImage(id, picture, 104, 98));
    QVERIFY(shows(green));

    std::unique_ptr<QWidget> cover;
    if (change == "uncover") {
        cover = std::make_unique<QWidget>();
        cover->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        cover->setGeometry(QRect(place - QPoint(20, 20), QSize(200, 200)));
        QPalette blue = cover->palette();
        blue.setColor(QPalette::Window, Qt::blue);
        cover->setPalette(blue);
        cover->setAutoFillBackground(true);
        cover->show();
        QVERIFY(shows(0x0000ff));
        cover->hide();
    } else if (change == "clear") {
        QVERIFY(desktop.clear(id));
    } else {
        w.repaint();
    }
    QVERIFY2(shows(0xffffff), "the window no longer shows the picture");
    // The clock's tick lets events run before it puts its picture.
    HandleEventsSentSoFar();
    QVERIFY(desktop.putImage(id, picture, 104, 98));
    QVERIFY2(shows(green), "the picture is on the window again");
}

QTEST_MAIN(DesktopStepsTest)
#include "test_desktop_steps.moc"
