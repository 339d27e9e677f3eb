// The capture's stepping aside and back on a real X display with openbox: each returns
// only once the window manager has carried the move out, so the capture never sees the
// clock and the composition never ends before the clock is back.
#include <QElapsedTimer>
#include <QWidget>
#include <QtTest>

#include "DesktopProbe.h"
#include "x11/X11Desktop.h"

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
};

QTEST_MAIN(DesktopStepsTest)
#include "test_desktop_steps.moc"
