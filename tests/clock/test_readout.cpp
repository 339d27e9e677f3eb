// The digital read-out with the faces installed here, on the shipped digital panel: all
// eight characters of "HH:MM:SS" inside the panel's sunken band, none cut off; and the
// read-out laid from the characters' pictures the same, pixel for pixel, as painted.
#include <unistd.h>

#include <QFontDatabase>
#include <QRandomGenerator>
#include <QtTest>
#include <cstdio>

#include "clockwindow/Face.h"
#include "clockwindow/ReadoutFont.h"
#include "dance/DancePlayer.h"
#include "startup/Startup.h"

using namespace pyon;

namespace {

// Whatever the code under test writes on standard error while `run` runs.
QByteArray standardErrorOf(const std::function<void()>& run) {
    QTemporaryFile file;
    if (!file.open()) return "cannot capture";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    file.seek(0);
    return file.readAll();
}

QRect inkOf(const QImage& drawn, const QImage& before) {
    QRect ink;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) != before.pixel(x, y)) ink |= QRect(x, y, 1, 1);
    return ink;
}

// The band's white field: the white run of the panel through the read-out's first cell.
QRect whiteField(const QImage& panel) {
    const QRgb white = qRgb(255, 255, 255);
    const int y = 80;
    int left = 22, right = 22, top = y, bottom = y;
    if (panel.pixel(22, y) != white) return {};
    while (left > 0 && panel.pixel(left - 1, y) == white) --left;
    while (right + 1 < panel.width() && panel.pixel(right + 1, y) == white) ++right;
    while (top > 0 && panel.pixel(22, top - 1) == white) --top;
    while (bottom + 1 < panel.height() && panel.pixel(22, bottom + 1) == white) ++bottom;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The first pixel where `a` and `b` differ, or empty.
QString firstDifference(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel %1,%2: %3, painted %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    return {};
}

}  // namespace

class ReadoutTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QFont> font_;
    QByteArray said_;

  private slots:
    void initTestCase() {
        // Registered a second time with a font configuration that holds no Japanese face.
        const bool latinOnly = qEnvironmentVariableIsSet("PYON_TEST_LATIN_FONTS_ONLY");
        QCOMPARE(QFontDatabase::families(QFontDatabase::Japanese).isEmpty(), latinOnly);
        said_ = standardErrorOf([&] { font_ = makeReadoutFont(); });
        QVERIFY(font_);
    }

    // The face that stands in, and one line on standard error only when none is Japanese.
    void faceAndWarning() {
        const QString family = readoutFamily();
        const QFontInfo info(*font_);
        if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) {
            QVERIFY(family.isEmpty());
            QCOMPARE(said_.count('\n'), 1);
            QVERIFY2(said_.startsWith("pyonclock: no Japanese font"), said_.constData());
        } else {
            QVERIFY2(said_.isEmpty(), said_.constData());
            QCOMPARE(info.family(), family);
            // Where a Mincho with a real bold is installed (Noto Serif CJK JP), it wins over
            // IPAMincho's synthesised bold.
            if (QFontDatabase::families().contains(QStringLiteral("Noto Serif CJK JP")))
                QCOMPARE(family, QStringLiteral("Noto Serif CJK JP"));
        }
        QVERIFY(info.bold());
        // The cell, ascent plus descent, is what is 20 pixels high, not the em.
        const QFontMetrics metrics(*font_);
        QVERIFY2(metrics.ascent() + metrics.descent() <= 20,
                 qPrintable(QString::number(metrics.ascent() + metrics.descent())));
    }

    void insideTheBand_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::newRow("00:00:00") << 0 << 0 << 0;
        QTest::newRow("08:48:28") << 8 << 48 << 28;
        QTest::newRow("20:08:08") << 20 << 8 << 8;
        QTest::newRow("23:59:59") << 23 << 59 << 59;
        QTest::newRow("11:11:11") << 11 << 11 << 11;
    }
    void insideTheBand() {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        const QImage watch(QStringLiteral(PYON_PROGRAM_DIR "/WATCH.BMP"));
        QVERIFY(!watch.isNull());
        QImage panel(104, 98, QImage::Format_RGB32);
        panel.fill(Qt::black);
        layFace(panel, watch.convertToFormat(QImage::Format_RGB32), 2);
        const QRect field = whiteField(panel);
        QVERIFY(!field.isEmpty());

        // The same text on a field wide enough for anything shows what the face draws whole.
        QImage wide(300, 98, QImage::Format_RGB32);
        wide.fill(Qt::white);
        const QImage blank = wide;
        drawReadout(wide, *font_, {hour, minute, second});
        const QRect whole = inkOf(wide, blank);

        QImage drawn = panel;
        drawReadout(drawn, *font_, {hour, minute, second});
        const QRect ink = inkOf(drawn, panel);
        QVERIFY2(field.contains(whole),
                 qPrintable(QStringLiteral("%1 (%2 wide from x %3, %4 high) overflows the band's "
                                           "white field x %5..%6, y %7..%8")
                                .arg(QFontInfo(*font_).family())
                                .arg(whole.width())
                                .arg(whole.left())
                                .arg(whole.height())
                                .arg(field.left())
                                .arg(field.right())
                                .arg(field.top())
                                .arg(field.bottom())));
        QCOMPARE(ink, whole);
    }

    // Over every hour, minute and second, on the panel with the rabbit and on a picture of
    // random pixels (ink must set pixels black, leaving every other one as it was), the
    // read-out laid from the characters' pictures is the painted one. An antialiased face
    // has shades the pictures cannot lay over another picture: it is painted instead.
    void glyphsLayWhatThePainterPaints_data() {
        QTest::addColumn<bool>("antialiased");
        QTest::addColumn<bool>("onRandomPixels");
        QTest::newRow("read-out font, panel") << false << false;
        QTest::newRow("read-out font, random pixels") << false << true;
        QTest::newRow("antialiased, random pixels") << true << true;
    }
    void glyphsLayWhatThePainterPaints() {
        QFETCH(bool, antialiased);
        QFETCH(bool, onRandomPixels);
        QFont font = *font_;
        if (antialiased) font.setStyleStrategy(QFont::PreferAntialias);
        QImage background(121, 129, QImage::Format_RGB32);
        if (onRandomPixels) {
            QRandomGenerator random(20);
            for (int y = 0; y < background.height(); ++y)
                for (int x = 0; x < background.width(); ++x)
                    background.setPixel(x, y, 0xff000000 | random.generate());
        } else {
            const QImage watch(QStringLiteral(PYON_PROGRAM_DIR "/WATCH.BMP"));
            const QImage pyonData(QStringLiteral(PYON_PROGRAM_DIR "/PYONDATA.BMP"));
            QVERIFY(!watch.isNull() && !pyonData.isNull());
            background.fill(Qt::white);
            layFace(background, watch.convertToFormat(QImage::Format_RGB32), 2);
            DrawPose(background, pyonData.convertToFormat(QImage::Format_RGB32), 2, 2);
        }
        const ReadoutGlyphs glyphs(font, background);
        // The read-out's own face is drawn without shades, so it is laid, not painted.
        if (!antialiased) QVERIFY(glyphs.exact());
        QVERIFY(glyphs.fits(font, background));
        for (int hour = 0; hour < 24; ++hour)
            for (int minute = 0; minute < 60; ++minute) {
                const TimeOfDay now{hour, minute, (minute * 7 + hour) % 60};
                QImage laid = background, painted = background;
                glyphs.draw(laid, now);
                drawReadout(painted, font, now);
                const QString difference = firstDifference(laid, painted);
                QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("%1:%2:%3 %4")
                                                              .arg(now.hour)
                                                              .arg(now.minute)
                                                              .arg(now.second)
                                                              .arg(difference)));
            }
    }
};

QTEST_MAIN(ReadoutTest)
#include "test_readout.moc"
