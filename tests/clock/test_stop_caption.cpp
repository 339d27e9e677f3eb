// STOP's caption is a picture in the button's text colour, and showing the button loads
// no font: no font file and no font cache is mapped into the process afterwards.
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include "clockwindow/StopButton.h"

using namespace pyon;

namespace {

QStringList mappedFontFiles() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {QStringLiteral("(maps unreadable)")};
    QStringList fonts;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains("/fonts/") || line.contains("/fontconfig/")) fonts << QString(line);
    }
    return fonts;
}

// Whether some pixel of the button's middle has the colour, within a little.
bool CaptionIn(const QImage& shot, QColor colour) {
    for (int y = 4; y < shot.height() - 4; ++y)
        for (int x = 6; x < shot.width() - 6; ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                40)
                return true;
        }
    return false;
}

}  // namespace

class StopCaptionTest : public QObject {
    Q_OBJECT
  private slots:
    void captionWithoutFonts_data() {
        QTest::addColumn<QColor>("text");
        QTest::newRow("the style's text colour") << QColor();
        QTest::newRow("a red text colour") << QColor(Qt::red);
    }
    void captionWithoutFonts() {
        QFETCH(QColor, text);
        QWidget window;
        window.resize(104, 98);
        StopButton stop(&window);
        stop.setGeometry(32, 80, 41, 18);
        if (text.isValid()) {
            QPalette palette = stop.palette();
            palette.setColor(QPalette::ButtonText, text);
            stop.setPalette(palette);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shot = stop.grab().toImage();
        const QColor expected = stop.palette().color(QPalette::ButtonText);
        QVERIFY2(CaptionIn(shot, expected), qPrintable(expected.name()));
        QCOMPARE(stop.text(), QStringLiteral("STOP"));
        QCOMPARE(mappedFontFiles(), QStringList());
    }
};

QTEST_MAIN(StopCaptionTest)
#include "test_stop_caption.moc"
