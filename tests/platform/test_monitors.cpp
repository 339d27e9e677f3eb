// Keeping a window where a monitor shows it, and the places it can step aside to, on
// layouts of monitors in pixels from the root's corner.
#include <QtTest>

#include "platform/Monitors.h"

using namespace pyon;

namespace {

const QList<QRect> kSideBySide{{0, 0, 1280, 800}, {1280, 0, 1280, 800}};
// The primary 1280 x 800 lower than the other monitor, 1280 x 1024 beside it.
const QList<QRect> kPrimaryLower{{0, 224, 1280, 800}, {1280, 0, 1280, 1024}};
// Encloses both layouts. Beside kSideBySide it leaves a strip from y 800 to 1023 that belongs to
// the root but to no monitor.
const QRect kRoot(0, 0, 2560, 1024);

}  // namespace

// Both table-driven tests feed plain rectangles to the functions in Monitors.h, so a layout needs
// no real screen. Sizes stay at 104 x 98 throughout, which makes the expected edges easy to
// derive.
class MonitorsTest : public QObject {
    Q_OBJECT
  private slots:
    // The window's middle decides: at x 1220 it is 1220 + 52 = 1272, still inside 1280, so the
    // window stays although its right part is cut off.
    void placeToBeSeen_data() {
        QTest::addColumn<QList<QRect>>("monitors");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QPoint>("expected");  // (-9999, -9999): stays
        const QPoint stays(-9999, -9999);
        const QList<QRect> left{{0, 0, 1280, 800}};
        QTest::newRow("middle on a monitor, partly off")
            << left << QRect(1220, 300, 104, 98) << stays;
        QTest::newRow("across two monitors") << kSideBySide << QRect(1250, 300, 104, 98) << stays;
        QTest::newRow("its monitor gone") << left << QRect(1501, 301, 104, 98) << QPoint(1176, 301);
        // Ten columns still show, but the middle is at 1322. The move is the shortest that fits
        // the whole window: x becomes 1280 - 104 = 1176 and y is kept.
        QTest::newRow("a sliver left on the monitor")
            << left << QRect(1270, 301, 104, 98) << QPoint(1176, 301);
        // Each axis is clamped by itself: x rises to 0, y drops to 800 - 98 = 702.
        QTest::newRow("off a corner") << left << QRect(-300, 900, 104, 98) << QPoint(0, 702);
        QTest::newRow("in the gap above the lower primary")
            << kPrimaryLower << QRect(10, 20, 104, 98) << QPoint(10, 224);
        // The middle (1252, 69) is 28 pixels left of the second monitor but 155 above the primary,
        // so only x changes.
        QTest::newRow("nearer the other monitor")
            << kPrimaryLower << QRect(1200, 20, 104, 98) << QPoint(1280, 20);
        // When the window cannot fit, its top left corner is what stays visible.
        QTest::newRow("larger than the monitor")
            << QList<QRect>{{0, 0, 80, 60}} << QRect(200, 200, 104, 98) << QPoint(0, 0);
        QTest::newRow("no monitor known") << QList<QRect>{} << QRect(5000, 5000, 104, 98) << stays;
        QTest::newRow("an empty monitor is none") << QList<QRect>{{0, 0, 0, 0}, {100, 0, 640, 480}}
                                                  << QRect(-500, 10, 104, 98) << QPoint(100, 10);
    }
    void placeToBeSeen() {
        QFETCH(QList<QRect>, monitors);
        QFETCH(QRect, window);
        QFETCH(QPoint, expected);
        // Qualified because the slot of the same name hides the function inside this class.
        const std::optional<QPoint> to = pyon::placeToBeSeen(window, monitors);
        QCOMPARE(to.value_or(QPoint(-9999, -9999)), expected);
    }

    // A QRect 1280 wide ends at column 1279, so one pixel further right already belongs to the
    // second monitor. Without monitors the index is -1.
    void nearestMonitorPrefersThePrimaryOfEquals() {
        // Halfway between the two, below both.
        QCOMPARE(nearestMonitor(QPoint(1279, 900), kSideBySide), 0);
        QCOMPARE(nearestMonitor(QPoint(1280, 900), kSideBySide), 1);
        QCOMPARE(nearestMonitor(QPoint(1280, 900), {}), -1);
    }

    void asidePlaces_data() {
        QTest::addColumn<QList<QRect>>("monitors");
        QTest::addColumn<QRect>("root");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QPoint>("first");
        const QList<QRect> one{{0, 0, 1024, 768}};
        const QRect oneRoot(0, 0, 1024, 768);
        QTest::newRow("one screen: to the right")
            << one << oneRoot << QRect(100, 100, 104, 98) << QPoint(1024, 100);
        // At x 1024 the window would still overlap its place, which reaches to column 1053; hence
        // the left side, at 0 - 104.
        QTest::newRow("one screen, near the right edge: to the left")
            << one << oneRoot << QRect(950, 100, 104, 98) << QPoint(-104, 100);
        QTest::newRow("partly off the right: beyond its own place")
            << one << oneRoot << QRect(980, 700, 104, 98) << QPoint(-104, 700);
        QTest::newRow("two monitors: beyond both")
            << kSideBySide << kRoot << QRect(1500, 300, 104, 98) << QPoint(2560, 300);
        // Pulled back onto the primary's right edge, a step to the right would cover it.
        QTest::newRow("near the lower primary's right edge: to the left")
            << kPrimaryLower << kRoot << QRect(1176, 300, 104, 98) << QPoint(-104, 300);
        // The root's edge counts as well as the monitors': x is 1600, not 800.
        QTest::newRow("beyond a root larger than the monitors")
            << QList<QRect>{{0, 0, 800, 600}} << QRect(0, 0, 1600, 1200) << QRect(100, 100, 104, 98)
            << QPoint(1600, 100);
    }
    void asidePlaces() {
        QFETCH(QList<QRect>, monitors);
        QFETCH(QRect, root);
        QFETCH(QRect, place);
        QFETCH(QPoint, first);
        const QList<QPoint> places = pyon::asidePlaces(place, monitors, root);
        QCOMPARE(places.size(), 4);
        QCOMPARE(places.first(), first);
        // Wherever it goes, no monitor shows it and it covers none of its place.
        for (const QPoint& at : places) {
            const QRect aside(at, place.size());
            // Not implied by the root check, since a place may itself stick out of the root, as
            // the one at x 980 does.
            QVERIFY(!aside.intersects(place));
            QVERIFY(!aside.intersects(root));
            for (const QRect& m : monitors) QVERIFY(!aside.intersects(m));
        }
    }
};

// Only rectangle arithmetic is tested, so a QCoreApplication suffices and no display is needed.
QTEST_GUILESS_MAIN(MonitorsTest)
#include "test_monitors.moc"
