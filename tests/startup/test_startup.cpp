// The start-up routine's order against recording fakes.
#include <QtTest>

#include "startup/Startup.h"

using namespace pyon;

namespace {

// Records every key read and every platform call into one list.
struct Recorder : ProfileReader, StartupPlatform {
    QStringList events;
    Program* program = nullptr;
    int16_t topToWindowStored = 0;

    QByteArray readText(const QByteArray& key, const QByteArray& def, int) override {
        events << "read " + QString::fromLatin1(key);
        return def;
    }
    int16_t readInt(const QByteArray& key, int16_t def) override {
        events << "read " + QString::fromLatin1(key);
        // Each other key gives back the caller's own default, as if nothing had been stored for
        // it.
        return key == "TopToWindow" ? topToWindowStored : def;
    }
    void PyonSetTopMost(int16_t flag) override {
        events << QStringLiteral("PyonSetTopMost %1").arg(flag);
    }
    std::optional<ScreenTwips> screenTwips() override { return ScreenTwips{15360, 11520}; }
    QString programFolder() override { return QStringLiteral("/opt/pyonclock"); }
    std::unique_ptr<QFont> createReadoutFont() override {
        events << QStringLiteral("createReadoutFont");
        return std::make_unique<QFont>();
    }
    // Returns at once, which to the start-up routine looks like the user closing the window. State
    // that is valid only while the window is open has to be captured here.
    void showClockWindowModally(Program& p) override {
        // What the clock window finds ready when it loads.
        events << QStringLiteral("show help=%1 editor=%2 font=%3")
                      .arg(p.helpFile)
                      .arg(p.EditorLaunched)
                      .arg(p.ReadoutFont != nullptr);
    }
};

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
  private slots:
    void runsInOrder() {
        Recorder r;
        r.topToWindowStored = -1;
        Program program;
        // Starts out true so that editor=0 in the last event shows the routine cleared it before
        // the window appeared.
        program.EditorLaunched = kTrue;
        int status = runStartup(program, r, r);

        QCOMPARE(status, 0);
        const QStringList expected = {
            "read AlarmTime",
            "read TimeBeep",
            "read AlarmSwitch",
            "read AlarmWaveFile",
            "read AlarmWaveStandard",
            "read AlarmRingCount",
            "read KiraSwitch",
            "read UseDegitalClock",
            "read UseSerialCheck",
            "read TopToWindow",
            "PyonSetTopMost -1",
            "read ClockForm",
            "read DanceRndSw",
            "read DanceRndInterval",
            "read PositionLeft",
            "read MouseLink",
            "read MousePattern",
            "read PositionTop",
            "read DncFile",
            "createReadoutFont",
            "show help=/opt/pyonclock/PYONCLOCK.HLP editor=0 font=1",
        };
        // The whole list is compared, so an extra, missing or swapped read fails as well. The -1
        // must be applied straight after it is read, before ClockForm.
        QCOMPARE(r.events, expected);
        QCOMPARE(program.settings.TopToWindow, int16_t(-1));
        // The font is deleted once the window has closed.
        QVERIFY(program.ReadoutFont == nullptr);
    }

    void helpFile_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("help");
        QTest::newRow("folder") << "/opt/pyonclock"
                                << "/opt/pyonclock/PYONCLOCK.HLP";
        QTest::newRow("trailing slash") << "/opt/pyonclock/"
                                        << "/opt/pyonclock/PYONCLOCK.HLP";
        // The root folder already ends in its separator, so a plain join would give two slashes.
        QTest::newRow("root") << "/"
                              << "/PYONCLOCK.HLP";
    }
    void helpFile() {
        QFETCH(QString, folder);
        QFETCH(QString, help);
        QCOMPARE(helpFilePath(folder), help);
    }

    void readoutFont() {
        auto font = makeReadoutFont();
        // 20 pixels is the character cell, ascent plus descent.
        const QFontMetrics metrics(*font);
        // Metrics come from the font the system actually matched, hence a range: ascent 15 plus
        // descent 4 passes, 16 plus 5 does not.
        QVERIFY(metrics.ascent() + metrics.descent() <= 20);
        QVERIFY(metrics.ascent() + metrics.descent() >= 18);
        // Weight and style hint are read from the request itself, so these two checks don't depend
        // on the installed fonts.
        QCOMPARE(font->weight(), QFont::Bold);
        QCOMPARE(font->styleHint(), QFont::Serif);
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
