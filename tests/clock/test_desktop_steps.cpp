// The capture's stepping aside and back on a real X display with openbox: each returns
// only once the window manager has carried the move out, so the capture never sees the
// clock and the composition never ends before the clock is back. And the picture put on
// a window: put again after anything else drew on the window, though it is the same, and
// not put while the window shows the same pixels.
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

    // Shown frameless, 104 x 98 at `place`, as the clock's window is prepared: its id once
    // it is exposed and in its place, else 0.
    uint32_t showAt(pyon::x11::X11Desktop& on, QPoint place) {
        desktop = &on;
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(QRect(place, QSize(104, 98)));
        const uint32_t id = uint32_t(winId());
        on.prepareWindow(id, "test", "Test");
        show();
        DesktopProbe probe;
        if (!QTest::qWaitForWindowExposed(this)) return 0;
        return waitFor([&] { return probe.origin(id) == place; }, 5000) ? id : 0;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (desktop != nullptr) desktop->windowRepainted(uint32_t(winId()));
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

// Red over the window from a connection of its own, as another program could draw: the
// desktop hears nothing of it, so the window keeps it until a picture is put again.
void DrawRedOver(uint32_t window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t red = 0xff0000;
    xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &red);
    const xcb_rectangle_t all{0, 0, 104, 98};
    xcb_poly_fill_rectangle(c, window, gc, 1, &all);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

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
    void putOnlyWhatTheWindowDoesNotShow_data();
    void putOnlyWhatTheWindowDoesNotShow();

    // A changed picture goes out from the first row that changed to the last: what another
    // program drew over the window stays above and below them, and within them the whole
    // picture is on the window again.
    void aPutSendsTheRowsFromTheFirstChangeToTheLast_data() {
        QTest::addColumn<bool>("afterPrevious");
        QTest::newRow("compared with the previous picture") << true;
        QTest::newRow("compared with a copy of the last put") << false;
    }
    void aPutSendsTheRowsFromTheFirstChangeToTheLast() {
        QFETCH(bool, afterPrevious);
        const QPoint place(100, 60);
        pyon::x11::X11Desktop desktop;
        WhiteWindow w;
        const uint32_t id = w.showAt(desktop, place);
        QVERIFY(id != 0);
        HandleEventsSentSoFar();
        QImage a = desktop.sharedImage(121, 129), b = desktop.sharedImage(121, 129);
        QImage& next = afterPrevious ? b : a;
        auto at = [&](int y) { return DesktopProbe::pixel(place + QPoint(52, y)); };
        a.fill(qRgb(0, 200, 0));
        QVERIFY(desktop.putImage(id, a, 104, 98));
        QVERIFY(waitFor([&] { return at(50) == 0x00c800; }, 3000));
        HandleEventsSentSoFar();
        DrawRedOver(id);
        QVERIFY(waitFor([&] { return at(50) == 0xff0000; }, 3000));
        next.fill(qRgb(0, 200, 0));
        for (const int y : {20, 70})
            for (int x = 0; x < 104; ++x) next.setPixel(x, y, qRgb(0, 0, 200));
        QVERIFY(desktop.putImage(id, next, 104, 98, afterPrevious ? &a : nullptr));
        QVERIFY(waitFor([&] { return at(20) == 0x0000c8; }, 3000));
        QCOMPARE(at(70), QRgb(0x0000c8));
        QCOMPARE(at(50), QRgb(0x00c800));
        QCOMPARE(at(19), QRgb(0xff0000));
        QCOMPARE(at(71), QRgb(0xff0000));
    }

    // A put covers the picture's width and height and no more of the window, from the
    // shared memory or not, though the rows sent are the whole picture's.
    void aPutCoversOnlyItsOwnPart_data() {
        QTest::addColumn<bool>("shared");
        QTest::newRow("shared memory") << true;
        QTest::newRow("plain picture") << false;
    }
    void aPutCoversOnlyItsOwnPart() {
        QFETCH(bool, shared);
        const QPoint place(100, 60);
        pyon::x11::X11Desktop desktop;
        WhiteWindow w;
        const uint32_t id = w.showAt(desktop, place);
        QVERIFY(id != 0);
        HandleEventsSentSoFar();
        QImage picture =
            shared ? desktop.sharedImage(121, 129) : QImage(121, 129, QImage::Format_RGB32);
        picture.fill(qRgb(200, 0, 0));
        auto at = [&](int x, int y) { return DesktopProbe::pixel(place + QPoint(x, y)); };
        QVERIFY(desktop.putImage(id, picture, 60, 50));
        QVERIFY(waitFor([&] { return at(30, 25) == 0xc80000; }, 3000));
        QCOMPARE(at(59, 49), QRgb(0xc80000));
        QCOMPARE(at(60, 25), QRgb(0xffffff));
        QCOMPARE(at(100, 25), QRgb(0xffffff));
        QCOMPARE(at(30, 50), QRgb(0xffffff));
        QCOMPARE(at(100, 90), QRgb(0xffffff));
        // And the whole picture after it, wider again.
        picture.fill(qRgb(0, 0, 200));
        QVERIFY(desktop.putImage(id, picture, 104, 98));
        QVERIFY(waitFor([&] { return at(100, 90) == 0x0000c8; }, 3000));
        QCOMPARE(at(30, 25), QRgb(0x0000c8));
    }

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
    const uint32_t id = w.showAt(desktop, place);
    QVERIFY(id != 0);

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

// Two pictures as the clock's ticks use them, each drawn while the other is on the window:
// a put goes out when, and only when, the window does not already show its pixels.
void DesktopStepsTest::putOnlyWhatTheWindowDoesNotShow_data() {
    // Each step "PICTURE COLOUR [after PREVIOUS]" or "clear"; A and B are in the shared
    // memory, C a plain picture; PREVIOUS the picture named as put before it.
    QTest::addColumn<QString>("steps");  // before red is drawn over the window
    QTest::addColumn<QString>("last");   // after it
    QTest::addColumn<bool>("put");
    QTest::newRow("A again, unchanged") << "A green"
                                        << "A green" << false;
    QTest::newRow("A again, changed") << "A green"
                                      << "A blue" << true;
    QTest::newRow("B after A, alike") << "A green"
                                      << "B green after A" << false;
    QTest::newRow("B after A, different") << "A green"
                                          << "B blue after A" << true;
    QTest::newRow("A after B, alike") << "A green, B blue after A"
                                      << "A blue after B" << false;
    QTest::newRow("A after B not put, alike") << "A green, B green after A"
                                              << "A green after B" << false;
    QTest::newRow("A after B not put, different") << "A green, B green after A"
                                                  << "A blue after B" << true;
    QTest::newRow("named A, which the window no longer shows") << "A green, B blue after A"
                                                               << "C green after A" << true;
    QTest::newRow("B after A, the window cleared") << "A green, clear"
                                                   << "B green after A" << true;
    // The copy of the pixels put is let go while the puts compare with their previous,
    // and made again when a put comes without one.
    QTest::newRow("C again after puts by previous, alike") << "A green, B blue after A, C green"
                                                           << "C green" << false;
    QTest::newRow("C again after puts by previous, different") << "A green, B blue after A, C green"
                                                               << "C blue" << true;
}

void DesktopStepsTest::putOnlyWhatTheWindowDoesNotShow() {
    QFETCH(QString, steps);
    QFETCH(QString, last);
    QFETCH(bool, put);
    const QPoint place(100, 60), middle = place + QPoint(52, 49);
    pyon::x11::X11Desktop desktop;
    WhiteWindow w;
    const uint32_t id = w.showAt(desktop, place);
    QVERIFY(id != 0);
    HandleEventsSentSoFar();

    QImage a = desktop.sharedImage(121, 129), b = desktop.sharedImage(121, 129);
    QImage c(121, 129, QImage::Format_RGB32);
    const QRgb green = 0x00c800, blue = 0x0000c8, red = 0xff0000, white = 0xffffff;
    auto colourOf = [&](const QString& step) { return step.contains("green") ? green : blue; };
    auto step = [&](const QString& what) {
        if (what == "clear") return desktop.clear(id);
        QImage& image = what.startsWith('A') ? a : what.startsWith('B') ? b : c;
        const QImage* previous = what.endsWith("after A")   ? &a
                                 : what.endsWith("after B") ? &b
                                                            : nullptr;
        image.fill(colourOf(what) | 0xff000000);
        return desktop.putImage(id, image, 104, 98, previous);
    };
    auto shows = [&](QRgb colour) {
        return waitFor([&] { return DesktopProbe::pixel(middle) == colour; }, 3000);
    };
    const QStringList before = steps.split(QStringLiteral(", "));
    for (const QString& s : before) QVERIFY(step(s));
    QVERIFY(shows(before.last() == "clear" ? white : colourOf(before.last())));
    HandleEventsSentSoFar();
    DrawRedOver(id);
    QVERIFY(shows(red));
    QVERIFY(step(last));
    if (put)
        QVERIFY2(shows(colourOf(last)), "the picture went out");
    else
        QVERIFY2(holdsFor([&] { return DesktopProbe::pixel(middle) == red; }, 300),
                 "nothing was put");
}

QTEST_MAIN(DesktopStepsTest)
#include "test_desktop_steps.moc"
