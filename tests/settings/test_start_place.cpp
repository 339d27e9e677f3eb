// Where the clock comes up from its stored place on one or more monitors, counted from the
// primary's corner at 15 twips to the pixel: kept where the window lies wholly on one
// monitor, else pulled back against the primary, and then moved onto the nearest monitor
// if its middle is still on none.
#include <QtTest>

#include "settings/StartPlace.h"

using namespace pyon;

namespace {

// 1280 x 800 monitors (the other one of the lower primary 1280 x 1024), in pixels from the
// primary's corner, the primary first.
const QList<QRect> kOne{{0, 0, 1280, 800}};
const QList<QRect> kPrimaryLeft{{0, 0, 1280, 800}, {1280, 0, 1280, 800}};
const QList<QRect> kPrimaryRight{{0, 0, 1280, 800}, {-1280, 0, 1280, 800}};
const QList<QRect> kPrimaryLower{{0, 0, 1280, 800}, {1280, -224, 1280, 1024}};

}  // namespace

class StartPlaceTest : public QObject {
    Q_OBJECT
  private slots:
    void placeOnScreen_data() {
        QTest::addColumn<QList<QRect>>("monitors");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("expectedLeft");
        QTest::addColumn<int>("expectedTop");
        QTest::newRow("one: the defaults") << kOne << 10 << 10 << 10 << 10;
        QTest::newRow("one: beyond the edge, pulled back")
            << kOne << 22500 << 4500 << 17550 << 4500;
        QTest::newRow("one: partly left of the screen stays") << kOne << -750 << 150 << -750 << 150;
        QTest::newRow("one: just inside the right edge, wholly off")
            << kOne << 19199 << 4500 << 17640 << 4500;
        QTest::newRow("one: just inside the bottom edge, wholly off")
            << kOne << 150 << 11999 << 150 << 10530;
        QTest::newRow("one: wholly left of the screen") << kOne << -3000 << 150 << 0 << 150;
        QTest::newRow("one: far beyond both edges")
            << kOne << 99999999 << 99999999 << 17550 << 10530;
        QTest::newRow("one: far above and left") << kOne << -99999999 << -99999999 << 0 << 0;
        QTest::newRow("primary left: the defaults") << kPrimaryLeft << 10 << 10 << 10 << 10;
        QTest::newRow("primary left: on the right monitor, kept")
            << kPrimaryLeft << 22500 << 4500 << 22500 << 4500;
        QTest::newRow("primary left: across both, middle on the right one, kept")
            << kPrimaryLeft << 18750 << 4500 << 18750 << 4500;
        QTest::newRow("primary left: partly off the right monitor, pulled back")
            << kPrimaryLeft << 37500 << 4500 << 17550 << 4500;
        QTest::newRow("primary right: the defaults") << kPrimaryRight << 10 << 10 << 10 << 10;
        QTest::newRow("primary right: on the left monitor, kept")
            << kPrimaryRight << -15000 << 4500 << -15000 << 4500;
        QTest::newRow("primary right: wholly left of everything, onto the left monitor")
            << kPrimaryRight << -45000 << 4500 << -19200 << 4500;
        QTest::newRow("primary lower: the defaults") << kPrimaryLower << 10 << 10 << 10 << 10;
        QTest::newRow("primary lower: above the primary on the other monitor, kept")
            << kPrimaryLower << 22500 << -3000 << 22500 << -3000;
        QTest::newRow("primary lower: above the primary on no monitor, onto the primary")
            << kPrimaryLower << 150 << -1500 << 150 << 0;
        QTest::newRow("primary lower: below both, pulled back onto the primary")
            << kPrimaryLower << 18000 << 12500 << 18000 << 10530;
    }
    void placeOnScreen() {
        QFETCH(QList<QRect>, monitors);
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(int, expectedLeft);
        QFETCH(int, expectedTop);
        int32_t l = left, t = top;
        pyon::placeOnScreen(l, t, ScreenTwips(19200, 12000, 15, monitors));
        QCOMPARE(l, expectedLeft);
        QCOMPARE(t, expectedTop);
    }

    // Without the list of monitors the primary alone is the screen, at its own twips per
    // pixel.
    void primaryAlone() {
        int32_t l = 9599, t = -3000;
        pyon::placeOnScreen(l, t, ScreenTwips(9600, 7200, 30));
        QCOMPARE(l, 9600 - 104 * 30);
        QCOMPARE(t, 0);
    }
};

QTEST_GUILESS_MAIN(StartPlaceTest)
#include "test_start_place.moc"
