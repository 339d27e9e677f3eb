// The hands and the digital read-out, on the real pixels of a DisplayArea-sized surface.
#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <numbers>

#include "clockwindow/Face.h"
#include "clockwindow/HandEnds.h"
#include "startup/Startup.h"

using namespace pyon;

namespace {

constexpr QRgb kBackground = 0x008080;
constexpr QRgb kBlack = 0x000000, kWhite = 0xffffff, kRed = 0xbe0000, kBlue = 0x0000be;
const QPoint kCentre(50, 49);

QImage Surface(QRgb fill) {
    QImage image(121, 129, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

QImage Hands(int h, int m, int s) {
    QImage image = Surface(kBackground);
    drawHands(image, HandAngles(h, m, s), kCentre);
    return image;
}

QRgb At(const QImage& image, QPoint p) { return image.pixel(p) & 0xffffff; }

// The pixel of `colour` farthest from the centre, as (distance, angle in degrees).
std::pair<double, double> Reach(const QImage& image, QRgb colour) {
    double best = -1, angle = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (At(image, {x, y}) != colour) continue;
            const double dx = x - kCentre.x(), dy = y - kCentre.y();
            const double d = std::hypot(dx, dy);
            if (d > best) best = d, angle = std::atan2(dy, dx) * 180 / std::numbers::pi;
        }
    return {best, angle};
}

// The direction in which the pixels of `colour` lie, on average, seen from the centre.
double MeanAngle(const QImage& image, QRgb colour) {
    double sx = 0, sy = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, {x, y}) == colour) sx += x - kCentre.x(), sy += y - kCentre.y();
    return std::atan2(sy, sx) * 180 / std::numbers::pi;
}

double AngleGap(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// Columns and rows of ink (anything not white).
QRect Ink(const QImage& image) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, {x, y}) != kWhite) r |= QRect(x, y, 1, 1);
    return r;
}

QRect Difference(const QImage& a, const QImage& b) {
    QRect r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) r |= QRect(x, y, 1, 1);
    return r;
}

// The hands from their plain definition, in floating point and one pixel at a time: the
// thin line as Bresenham steps it, a wide one every pixel whose distance from the segment
// is at most 1.5.
QPoint RefEnd(QPoint centre, int length, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    return centre +
           QPoint(int(std::lround(length * std::cos(a))), int(std::lround(length * std::sin(a))));
}
void RefLine1(QImage& image, QPoint from, QPoint to, QRgb colour) {
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), sx = x < to.x() ? 1 : -1;
    const int dy = -std::abs(to.y() - y), sy = y < to.y() ? 1 : -1;
    for (int err = dx + dy;;) {
        if (image.rect().contains(x, y)) image.setPixel(x, y, colour);
        if (x == to.x() && y == to.y()) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
}
void RefLine3(QImage& image, QPoint from, QPoint to, QRgb colour) {
    const double vx = to.x() - from.x(), vy = to.y() - from.y(), len2 = vx * vx + vy * vy;
    // No pixel farther than 1.5 from both ends' box.
    const QRect box = QRect(from, to).normalized().adjusted(-2, -2, 2, 2) & image.rect();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const double px = x - from.x(), py = y - from.y();
            const double t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0, 1.0) : 0.0;
            const double ex = px - t * vx, ey = py - t * vy;
            if (ex * ex + ey * ey <= 2.25) image.setPixel(x, y, colour);
        }
}
void RefHands(QImage& image, int h, int m, int s, QPoint centre) {
    RefLine1(image, centre, RefEnd(centre, 40, -90.0 + 6.0 * s), 0xff000000);
    const QPoint minute = RefEnd(centre, 35, -90.0 + 6.0 * m);
    RefLine3(image, centre, minute, 0xffbe0000);
    RefLine1(image, centre, minute, 0xffffffff);
    const QPoint hour = RefEnd(centre, 25, -90.0 + 30.0 * h + 0.5 * m);
    RefLine3(image, centre, hour, 0xff0000be);
    RefLine1(image, centre, hour, 0xffffffff);
}

QImage Readout(int h, int m, int s) {
    static const std::unique_ptr<QFont> font = makeReadoutFont();
    QImage image = Surface(kWhite);
    drawReadout(image, *font, TimeOfDay{h, m, s});
    return image;
}

}  // namespace

class FaceTest : public QObject {
    Q_OBJECT
  private slots:
    void handAngles_data() {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("s");
        QTest::addColumn<double>("hour");  // as drawn
        QTest::addColumn<double>("minute");
        QTest::addColumn<double>("second");
        QTest::newRow("3:00:00") << 3 << 0 << 0 << 0.0 << -90.0 << -90.0;
        QTest::newRow("3:01:00") << 3 << 1 << 0 << 0.5 << -84.0 << -90.0;
        QTest::newRow("3:30:00") << 3 << 30 << 0 << 15.0 << 90.0 << -90.0;
        QTest::newRow("15:45:00") << 15 << 45 << 0 << 382.5 << 180.0 << -90.0;
        QTest::newRow("0:00:59") << 0 << 0 << 59 << -90.0 << -90.0 << 264.0;
    }
    void handAngles() {
        QFETCH(int, h);
        QFETCH(int, m);
        QFETCH(int, s);
        QFETCH(double, hour);
        QFETCH(double, minute);
        QFETCH(double, second);
        const HandAngleSet a = HandAngles(h, m, s);
        QCOMPARE(drawnHourAngle(a), hour);
        QCOMPARE(a.MinuteAngle, minute);
        QCOMPARE(a.SecondAngle, second);
    }

    void handsOnThePixels_data() {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("s");
        QTest::addColumn<double>("hour");
        QTest::addColumn<double>("minute");
        QTest::addColumn<double>("second");
        QTest::newRow("3:00:00") << 3 << 0 << 0 << 0.0 << -90.0 << -90.0;
        QTest::newRow("3:30:00") << 3 << 30 << 0 << 15.0 << 90.0 << -90.0;
        QTest::newRow("15:45:00") << 15 << 45 << 0 << 22.5 << 180.0 << -90.0;
        QTest::newRow("a minute on, 15:46:00") << 15 << 46 << 0 << 23.0 << -174.0 << -90.0;
        QTest::newRow("a second on, 15:46:01") << 15 << 46 << 1 << 23.0 << -174.0 << -84.0;
    }
    void handsOnThePixels() {
        QFETCH(int, h);
        QFETCH(int, m);
        QFETCH(int, s);
        QFETCH(double, hour);
        QFETCH(double, minute);
        QFETCH(double, second);
        const QImage image = Hands(h, m, s);
        // No antialiasing: only the background and the hands' four colours.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = At(image, {x, y});
                QVERIFY2(c == kBackground || c == kBlack || c == kWhite || c == kRed || c == kBlue,
                         qPrintable(QString::number(c, 16)));
            }
        const struct {
            QRgb colour;
            double length, angle;
        } hands[] = {{kBlue, 25, hour}, {kRed, 35, minute}, {kBlack, 40, second}};
        for (const auto& hand : hands) {
            const auto [distance, farthest] = Reach(image, hand.colour);
            QVERIFY2(std::fabs(distance - hand.length) <= 2.0,
                     qPrintable(QString::number(distance)));
            // The second hand lies under the others; only its far end is sure to show.
            const double angle = hand.colour == kBlack ? farthest : MeanAngle(image, hand.colour);
            QVERIFY2(AngleGap(angle, hand.angle) <= 2.0, qPrintable(QString::number(angle)));
        }
        // The white line runs along the middle of both wide hands.
        for (const auto& hand : {hands[0], hands[1]}) {
            const double a = hand.angle * std::numbers::pi / 180;
            const QPoint mid = kCentre + QPoint(int(std::lround(hand.length / 2 * std::cos(a))),
                                                int(std::lround(hand.length / 2 * std::sin(a))));
            QCOMPARE(At(image, mid), kWhite);
        }
    }

    // Every pixel as the definition has it: at the clock's centre every hour and minute of
    // the dial with every second, and where the surface's edges cut the hands off.
    void handsAsDefined_data() {
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<bool>("everySecond");
        QTest::newRow("the clock's centre") << kCentre << true;
        QTest::newRow("top left corner") << QPoint(3, 1) << false;
        QTest::newRow("bottom right corner") << QPoint(119, 128) << false;
        QTest::newRow("off the left edge") << QPoint(-12, 64) << false;
        QTest::newRow("below the surface") << QPoint(60, 140) << false;
    }
    void handsAsDefined() {
        QFETCH(QPoint, centre);
        QFETCH(bool, everySecond);
        const QImage background = Surface(kBackground);
        for (int hm = 0; hm < 720; ++hm) {
            const int first = everySecond ? 0 : hm % 60, last = everySecond ? 59 : first;
            for (int s = first; s <= last; ++s) {
                QImage drawn = background.copy(), expected = background.copy();
                drawHands(drawn, HandAngles(hm / 60, hm % 60, s), centre);
                RefHands(expected, hm / 60, hm % 60, s, centre);
                if (drawn != expected)
                    QFAIL(qPrintable(QStringLiteral("%1:%2:%3 differs at %4")
                                         .arg(hm / 60)
                                         .arg(hm % 60)
                                         .arg(s)
                                         .arg(QString::number(Difference(drawn, expected).x()))));
            }
        }
    }

    void handsAtThreeToThePixel() {
        const QImage image = Hands(3, 0, 0);
        // The hour hand to the right: three pixels wide, white in the middle, 25 long.
        QCOMPARE(At(image, {60, 48}), kBlue);
        QCOMPARE(At(image, {60, 49}), kWhite);
        QCOMPARE(At(image, {60, 50}), kBlue);
        QCOMPARE(At(image, {75, 49}), kWhite);
        QCOMPARE(At(image, {78, 49}), kBackground);
        // The minute hand up, over the second hand, which shows beyond it up to 40.
        QCOMPARE(At(image, {49, 30}), kRed);
        QCOMPARE(At(image, {50, 30}), kWhite);
        QCOMPARE(At(image, {51, 30}), kRed);
        QCOMPARE(At(image, {50, 11}), kBlack);
        QCOMPARE(At(image, {51, 11}), kBackground);
        QCOMPARE(At(image, {50, 6}), kBackground);
        // Nothing below or left of the centre.
        QCOMPARE(At(image, {40, 60}), kBackground);
    }

    void readout() {
        const QImage morning = Readout(7, 5, 9);
        const QImage evening = Readout(19, 5, 9);
        const QImage secondEarlier = Readout(7, 5, 8);
        // Black only, no antialiasing, and the text cell's top at (22, 70).
        for (const QImage* image : {&morning, &evening}) {
            const QRect ink = Ink(*image);
            QVERIFY(!ink.isEmpty());
            QVERIFY2(ink.left() >= 22 && ink.left() <= 26, qPrintable(QString::number(ink.left())));
            QVERIFY2(ink.top() >= 70 && ink.top() <= 76, qPrintable(QString::number(ink.top())));
            QVERIFY2(ink.bottom() < 90, qPrintable(QString::number(ink.bottom())));
            for (int y = ink.top(); y <= ink.bottom(); ++y)
                for (int x = ink.left(); x <= ink.right(); ++x) {
                    const QRgb c = At(*image, {x, y});
                    QVERIFY(c == kWhite || c == kBlack);
                }
        }
        // Eight characters both times: the morning keeps its leading zero.
        QCOMPARE(Ink(morning).right(), Ink(evening).right());
        // 19 is not 07: the evening differs in the hours, left of what the seconds change.
        const QRect hours = Difference(morning, evening);
        const QRect seconds = Difference(morning, secondEarlier);
        QVERIFY(!hours.isEmpty() && !seconds.isEmpty());
        QVERIFY(hours.right() < seconds.left());
        QVERIFY(hours.right() < Ink(morning).center().x() - 10);
    }

    // The table of the hands' ends holds what the C library gives for every angle each hand
    // takes in a day, ties at half a pixel included; other angles and lengths are worked out.
    void handEndsAsTheLibraryHasThem() {
        auto worked = [](int length, double degrees) {
            const double a = degrees * std::numbers::pi / 180.0;
            return QPoint(int(std::lround(length * std::cos(a))),
                          int(std::lround(length * std::sin(a))));
        };
        for (int hour = 0; hour < 24; ++hour)
            for (int minute = 0; minute < 60; ++minute) {
                const HandAngleSet angles = HandAngles(hour, minute, minute);
                for (auto [length, degrees] :
                     {std::pair{25, drawnHourAngle(angles)}, std::pair{35, angles.MinuteAngle},
                      std::pair{40, angles.SecondAngle}})
                    QCOMPARE(handOffset(length, degrees), worked(length, degrees));
            }
        for (auto [length, degrees] :
             {std::pair{25, 17.25}, std::pair{30, 60.0}, std::pair{35, -87.0}, std::pair{40, 630.0},
              std::pair{25, -90.5}, std::pair{35, 1e300}})
            QCOMPARE(handOffset(length, degrees), worked(length, degrees));
    }

    void laysTheFaceByClockForm_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QRgb>("corner");  // outside the round face's disc
        QTest::addColumn<QRgb>("middle");
        QTest::newRow("round") << 0 << QRgb(0x3a6ea5) << QRgb(0xffff00);
        QTest::newRow("square") << 1 << QRgb(0x00ff00) << QRgb(0x00ff00);
        QTest::newRow("digital") << 2 << QRgb(0x808080) << QRgb(0x808080);
        QTest::newRow("hand-edited 3") << 3 << QRgb(0x3a6ea5) << QRgb(0x3a6ea5);
    }
    void laysTheFaceByClockForm() {
        QFETCH(int, form);
        QFETCH(QRgb, corner);
        QFETCH(QRgb, middle);
        // Four cells: a yellow disc on black, its mask black on white, green, grey.
        QImage watch(208, 196, QImage::Format_RGB32);
        watch.fill(Qt::black);
        for (int y = 0; y < 98; ++y)
            for (int x = 0; x < 104; ++x) {
                const bool inside = std::hypot(x - 52, y - 49) < 40;
                watch.setPixel(x, y, inside ? 0xffffff00 : 0xff000000);
                watch.setPixel(x, y + 98, inside ? 0xff000000 : 0xffffffff);
                watch.setPixel(x + 104, y, 0xff00ff00);
                watch.setPixel(x + 104, y + 98, 0xff808080);
            }
        QImage buff = Surface(0x3a6ea5);
        layFace(buff, watch, int16_t(form));
        QCOMPARE(At(buff, {2, 2}), corner);
        QCOMPARE(At(buff, {52, 49}), middle);
        // Only the 104 x 98 cell is laid.
        QCOMPARE(At(buff, {110, 49}), QRgb(0x3a6ea5));
        QCOMPARE(At(buff, {52, 100}), QRgb(0x3a6ea5));

        // The sheet as the clock keeps it lays the very same words.
        const QImage compact = compactFaceSheet(watch);
        QCOMPARE(compact.format(), QImage::Format_Indexed8);
        QImage fromCompact = Surface(0x3a6ea5);
        layFace(fromCompact, compact, int16_t(form));
        QVERIFY(std::memcmp(fromCompact.constBits(), buff.constBits(),
                            size_t(buff.sizeInBytes())) == 0);
    }

    // A face sheet of more than 256 colours stays as it is; one of fewer keeps every pixel,
    // and a surface smaller than the cell is laid as far as it reaches.
    void compactFaceSheetKeepsThePixels_data() {
        QTest::addColumn<int>("colours");
        QTest::addColumn<QSize>("surface");
        QTest::newRow("16 colours") << 16 << QSize(121, 129);
        QTest::newRow("256 colours, small surface") << 256 << QSize(50, 30);
        QTest::newRow("257 colours") << 257 << QSize(121, 129);
    }
    void compactFaceSheetKeepsThePixels() {
        QFETCH(int, colours);
        QFETCH(QSize, surface);
        QImage watch(208, 196, QImage::Format_RGB32);
        QRandomGenerator random(5);
        for (int y = 0; y < watch.height(); ++y)
            for (int x = 0; x < watch.width(); ++x) {
                const int n = (x + 208 * y) % colours;
                watch.setPixel(x, y, qRgb(n % 7 * 36, n / 7 % 7 * 36, n / 49 * 40));
            }
        const QImage compact = compactFaceSheet(watch);
        QCOMPARE(compact.format(), colours <= 256 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
        QCOMPARE(compact.convertToFormat(QImage::Format_RGB32), watch);
        for (int form = 0; form < 3; ++form) {
            QImage a(surface, QImage::Format_RGB32), b(surface, QImage::Format_RGB32);
            a.fill(0xff000000u | random.generate());
            b = a.copy();
            layFace(a, watch, int16_t(form));
            layFace(b, compact, int16_t(form));
            QVERIFY(std::memcmp(a.constBits(), b.constBits(), size_t(a.sizeInBytes())) == 0);
        }
    }
};

QTEST_MAIN(FaceTest)
#include "test_face.moc"
