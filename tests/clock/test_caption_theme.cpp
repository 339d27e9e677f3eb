// The caption bar's colours read from the desktop's theme: GNOME's colour scheme as
// gsettings prints it, KDE Plasma's kdeglobals files.
#include <QtTest>

#include "x11/CaptionTheme.h"

using pyon::x11::CaptionColours;
using pyon::x11::ThemeDesktop;
using pyon::x11::ThemeSources;

// Lets QTest::addColumn and QFETCH carry the enum inside a QVariant. It stands at global scope and
// ahead of the class, because the macro specialises a Qt template that the data tables below then
// use.
Q_DECLARE_METATYPE(ThemeDesktop)

namespace {

// KDE Plasma's file as its colour settings write it, trimmed to what matters here.
const QByteArray kKdeglobals =
    "[ColorEffects:Disabled]\n"
    "Color=56,56,56\n"
    "\n"
    "[Colors:Window]\n"
    "BackgroundNormal=239,240,241\n"
    "\n"
    "[General]\n"
    "ColorScheme=BreezeLight\n"
    "\n"
    "[WM]\n"
    "activeBackground=227,229,231\n"
    "activeBlend=227,229,231\n"
    "activeForeground=35,38,41\n"
    "inactiveBackground=239,240,241\n"
    "inactiveForeground=112,125,138\n";

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row with the columns fetched by name.
class CaptionThemeTest : public QObject {
    Q_OBJECT
  private slots:
    // The value is a colon-separated list, so "ubuntu:GNOME" counts through its second entry. The
    // last row holds that entries are compared whole: GNOME inside NOTGNOME is no match.
    void desktop_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<ThemeDesktop>("desktop");
        QTest::newRow("GNOME") << "GNOME" << ThemeDesktop::Gnome;
        QTest::newRow("Ubuntu's") << "ubuntu:GNOME" << ThemeDesktop::Gnome;
        QTest::newRow("KDE Plasma") << "KDE" << ThemeDesktop::Kde;
        QTest::newRow("GNOME Classic") << "GNOME-Classic:GNOME" << ThemeDesktop::Gnome;
        QTest::newRow("Xfce") << "XFCE" << ThemeDesktop::Other;
        QTest::newRow("unset") << "" << ThemeDesktop::Other;
        QTest::newRow("a name inside another") << "NOTGNOME" << ThemeDesktop::Other;
    }
    void desktop() {
        QFETCH(QString, current);
        QFETCH(ThemeDesktop, desktop);
        QCOMPARE(pyon::x11::themeDesktop(current), desktop);
    }

    // The input keeps the quotes and line end of the printed value. Only prefer-dark gives the
    // dark bar; an empty answer or an error's text falls back to the light one.
    void gnomeStyle_data() {
        QTest::addColumn<QByteArray>("printed");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << QByteArray("'prefer-dark'\n") << true;
        QTest::newRow("default") << QByteArray("'default'\n") << false;
        QTest::newRow("light") << QByteArray("'prefer-light'\n") << false;
        QTest::newRow("nothing read") << QByteArray() << false;
        QTest::newRow("an error's text") << QByteArray("No such key “color-scheme”\n") << false;
    }
    void gnomeStyle() {
        QFETCH(QByteArray, printed);
        QFETCH(bool, dark);
        const CaptionColours c = pyon::x11::gnomeCaptionColours(printed);
        // A dark bar with light text or a light one with dark text, never the two alike.
        QCOMPARE(c.top.lightness() < 128, dark);
        QCOMPARE(c.bottom.lightness() < 128, dark);
        QCOMPARE(c.text.lightness() > 128, dark);
        // Lightness runs from 0 to 255. A bar at 120 with text at 135 would pass the three checks
        // above, yet be unreadable; the gap rules that out.
        QVERIFY(std::abs(c.top.lightness() - c.text.lightness()) > 150);
    }

    void kdeColours_data() {
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        // A default QColor is invalid, which the test below takes to mean that no colours at all
        // are expected.
        const QColor none;
        QTest::newRow("Breeze Light")
            << QList<QByteArray>{kKdeglobals} << QColor(227, 229, 231) << QColor(35, 38, 41);
        // The bracketed $ markers are skipped on group and key alike, the fourth number is
        // dropped, and #fcfcfc reads as 252,252,252.
        QTest::newRow("Windows line ends, blanks, an alpha, markers")
            << QList<QByteArray>{"[WM][$i]\r\nactiveBackground = 49,54,59,255\r\n"
                                 "activeForeground[$e]=#fcfcfc\r\n"}
            << QColor(49, 54, 59) << QColor(0xfc, 0xfc, 0xfc);
        // Files merge key by key, later ones winning: the background comes from the second file,
        // the text still from the first.
        QTest::newRow("the user's file over the system's")
            << QList<QByteArray>{kKdeglobals, "[WM]\nactiveBackground=10,20,30\n"}
            << QColor(10, 20, 30) << QColor(35, 38, 41);
        // Both literals join into one file. A nested [WM][Sub] is a group of its own and does not
        // count as [WM].
        QTest::newRow("the same keys in another group")
            << QList<QByteArray>{"[Colors:Header]\nactiveBackground=1,2,3\nactiveForeground=4,5,6\n"
                                 "[WM][Sub]\nactiveBackground=1,2,3\nactiveForeground=4,5,6\n"}
            << none << none;
        // Half a pair gives no result, so a theme's background is never combined with text from
        // elsewhere.
        QTest::newRow("only the background")
            << QList<QByteArray>{"[WM]\nactiveBackground=1,2,3\n"} << none << none;
        // 300 is beyond a component's limit of 255, and letters are no numbers.
        QTest::newRow("values that are no colours")
            << QList<QByteArray>{"[WM]\nactiveBackground=300,2,3\nactiveForeground=a,b,c\n"} << none
            << none;
        // Two components make no colour, so the value read earlier stands.
        QTest::newRow("a broken value leaves the system's")
            << QList<QByteArray>{kKdeglobals, "[WM]\nactiveForeground=1,2\n"}
            << QColor(227, 229, 231) << QColor(35, 38, 41);
        QTest::newRow("no file") << QList<QByteArray>{} << none << none;
    }
    void kdeColours() {
        QFETCH(QList<QByteArray>, files);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        const auto c =
            pyon::x11::kdeCaptionColours(std::vector<QByteArray>(files.begin(), files.end()));
        QCOMPARE(c.has_value(), background.isValid());
        // Rows expecting nothing end here, since the checks below would dereference an empty
        // optional.
        if (!c) return;
        QCOMPARE(c->top, background);
        // The bar is one plain colour: the background fills the bottom too, even in rows without
        // an activeBlend key.
        QCOMPARE(c->bottom, background);
        QCOMPARE(c->text, text);
    }

    // Each desktop's source is read only when that desktop runs.
    void onlyTheRunningDesktopIsAsked() {
        // The counts run on through the three calls, so gnomeReads being 1 at the end also shows
        // that the KDE call did not read GNOME's source.
        int gnomeReads = 0, kdeReads = 0;
        ThemeSources sources{[&] {
                                 ++gnomeReads;
                                 return QByteArray("'prefer-dark'");
                             },
                             [&] {
                                 ++kdeReads;
                                 return std::vector<QByteArray>{kKdeglobals};
                             }};
        QVERIFY(!pyon::x11::themeCaptionColours(ThemeDesktop::Other, sources));
        QCOMPARE(gnomeReads + kdeReads, 0);
        const auto kde = pyon::x11::themeCaptionColours(ThemeDesktop::Kde, sources);
        QVERIFY(kde && kde->top == QColor(227, 229, 231));
        QCOMPARE(kdeReads, 1);
        const auto gnome = pyon::x11::themeCaptionColours(ThemeDesktop::Gnome, sources);
        QVERIFY(gnome && gnome->top.lightness() < 128);
        QCOMPARE(gnomeReads, 1);
    }
};

QTEST_MAIN(CaptionThemeTest)
#include "test_caption_theme.moc"
