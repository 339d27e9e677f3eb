// New settings reach the running clock at once: Timer2 follows the random dance change,
// the library learns TopToWindow, and the face is composed again in the new form.
#include <QtTest>

#include "RecordingCaptions.h"
#include "RecordingHost.h"
#include "clockwindow/Clock.h"
#include "settings/ProfileStore.h"

using namespace pyon;

namespace {

struct Quiet : SoundPlayer, SerialPorts, CompanionLink {
    void SndPlaySound(const QByteArray&) override {}
    bool isHeldOpen(int) override { return false; }
    WindowId FindWindow(const QByteArray&, const QByteArray*) override { return 0; }
    void SendMessage(WindowId, uint32_t, int32_t, int32_t) override {}
};

}  // namespace

class ApplySettingsTest : public QObject {
    Q_OBJECT
  private slots:
    void theClockFollowsNewSettingsAtOnce() {
        QTemporaryDir dir;
        RecordingHost host;
        FakeTime time;
        Quiet quiet;
        ProfileStore profile(dir.filePath(QStringLiteral("PYONCLOCK.INI")));
        Services services{time, quiet, quiet, quiet, host, profile};
        Program program;
        program.settings.DanceRndSw = kFalse;
        program.settings.ClockForm = 1;
        RecordingCaptions captions;
        Clock clock(program, services, host, host, captions);
        QVERIFY(!clock.Timer2.isActive());

        program.settings.DanceRndSw = kTrue;
        program.settings.TopToWindow = kTrue;
        program.settings.ClockForm = 2;
        host.calls.clear();
        clock.applySettings();
        QVERIFY(clock.Timer2.isActive());
        QCOMPARE(host.calls, QStringList{"PyonSetTopMost -1"});
        // The face comes with the next turn of the event loop, as any repaint does.
        QVERIFY(QTest::qWaitFor([&] { return host.calls.contains("showPicture"); }, 1000));
        // Not the round face: no stepping aside for a capture.
        QCOMPARE(host.calls.mid(1), QStringList({"showPicture", "events"}));
    }

    // Switched off in the settings dialog, the caption-bar clock gives the caption back at
    // once, and draws no more.
    void switchingTheCaptionBarClockOffRestoresTheCaption() {
        QTemporaryDir dir;
        RecordingHost host;
        FakeTime time;
        Quiet quiet;
        ProfileStore profile(dir.filePath(QStringLiteral("PYONCLOCK.INI")));
        Services services{time, quiet, quiet, quiet, host, profile};
        Program program;
        program.settings.UseDegitalClock = kFalse;
        RecordingCaptions captions;
        CaptionStyle style;
        style.caption = true;
        captions.windows[7] = {QRect(0, 0, 400, 200), style, "editor"};
        captions.active = 7;
        Clock clock(program, services, host, host, captions);
        clock.captionBar().CaptionBarClock();
        QCOMPARE(captions.windows[7].caption, QByteArray("editor          "));

        program.settings.UseDegitalClock = kTrue;
        captions.calls.clear();
        clock.applySettings();
        const QStringList restored{"set 7 \"editor\"", "hide"};
        QCOMPARE(captions.calls, restored);
        clock.captionBar().CaptionBarClock();
        QCOMPARE(captions.calls, restored);
    }
};

QTEST_MAIN(ApplySettingsTest)
#include "test_apply_settings.moc"
