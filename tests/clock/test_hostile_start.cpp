// The real clock started in surroundings it must survive: a display claiming thousands of
// dots per inch.
#include <QtTest>

#include "DesktopProbe.h"

class HostileStartTest : public QObject {
    Q_OBJECT
  private slots:
    // At 3000 dpi a pixel is less than half a twip; the clock still comes up, one twip a
    // pixel, at its stored place and size.
    void veryHighDpi() {
        qputenv("QT_FONT_DPI", "3000");
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        DesktopProbe x;
        ClockProcess clock(Profile(150, 90));
        qunsetenv("QT_FONT_DPI");
        qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
        const uint32_t id = clock.waitForWindow(x, QPoint(150, 90));
        QVERIFY2(id != 0, "no clock window");
        QCOMPARE(x.size(id), QSize(104, 98));
        QCOMPARE(clock.process.state(), QProcess::Running);
    }
};

QTEST_MAIN(HostileStartTest)
#include "test_hostile_start.moc"
