// The settings dialog reached from the running clock, worked from the X server's mouse and
// keyboard as a user works it.
#include <QtTest>

#include "../clock/DesktopProbe.h"
#include "XProperties.h"

namespace {

const QString kDialogTitle = QStringLiteral("ぴょんぴょん時計の設定");
constexpr QRgb kSquareFace = 0x00ff00;  // the test face sheet's square face

// One pose, held: between two moments only the hands change the clock's picture.
const QByteArray kStillDance = "100,a,b,c,PYONDATA.BMP\r\n2\r\n";

QImage Picture(QPoint at, QSize size) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), size.width(), size.height())
        .toImage();
}

QByteArray ClockProfile(const QByteArray& extra = {}) {
    return Profile(1500, 1500) + "DncFile=STILL.DNC\r\n" + extra;
}

class RunningClock {
  public:
    explicit RunningClock(const QByteArray& profile) : clock(profile) {
        QFile dance(clock.folder.filePath(QStringLiteral("STILL.DNC")));
        if (dance.open(QIODevice::WriteOnly)) dance.write(kStillDance);
    }
    bool start() {
        id = clock.waitForWindow(x, QPoint(100, 100));
        return id != 0;
    }
    // A real right-button click on the clock; the dialog's window, or 0.
    uint32_t openDialog() {
        const QPoint centre = x.origin(id) + QPoint(52, 49);
        if (!Xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()),
                      "click", "3"}))
            return 0;
        uint32_t dialog = 0;
        waitFor([&] { return (dialog = FindByTitle(kDialogTitle)) != 0; }, 5000);
        // Keys go to the dialog once the window manager has given it the focus.
        waitFor([&] { return x.activeWindow() == dialog; }, 5000);
        return dialog;
    }
    bool keys(const QString& keys) {
        QStringList args = {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                            QStringLiteral("--delay"), QStringLiteral("30")};
        args += keys.split(u' ');
        return Xdotool(args);
    }
    bool dialogGone() {
        return waitFor([] { return FindByTitle(kDialogTitle) == 0; }, 5000);
    }
    QImage picture() { return Picture(x.origin(id), QSize(104, 98)); }

    DesktopProbe x;
    ClockProcess clock;
    uint32_t id = 0;
};

}  // namespace

class SettingsFromClockTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QVERIFY(setDesktop(0x3060a0)); }

    void rightClickOpensTheDialogAndTheClockKeepsTicking() {
        RunningClock c(ClockProfile());
        QVERIFY(c.start());
        const uint32_t dialog = c.openDialog();
        QVERIFY(dialog != 0);
        QCOMPARE(c.x.windows(dialog, "WM_TRANSIENT_FOR"), std::vector<uint32_t>{c.id});
        // The second hand moves on the screen behind the open dialog.
        const QImage before = c.picture();
        QVERIFY(waitFor([&] { return c.picture() != before; }, 3000));
        QVERIFY(c.keys(QStringLiteral("alt+c")));
        QVERIFY(c.dialogGone());
        QCOMPARE(c.clock.profileBytes(), ClockProfile());
    }

    // The alarm time typed, the keep-in-front box ticked with Space, saved with Alt+S: the
    // profile holds them and the running clock is kept above other windows.
    void keyboardSaveTakesEffectAtOnce() {
        RunningClock c(ClockProfile("AlarmSwitch=-1\r\n"));
        QVERIFY(c.start());
        QVERIFY(c.openDialog() != 0);
        // From the hour box: Tab twelve times reaches "常に前面表示する".
        QVERIFY(c.keys(QStringLiteral("ctrl+a 7 Tab ctrl+a 3 0 ") +
                       QStringLiteral("Tab ").repeated(12) + QStringLiteral("space alt+s")));
        QVERIFY(c.dialogGone());
        const QByteArray profile = c.clock.profileBytes();
        QVERIFY2(profile.contains("\r\nAlarmTime= 730\r\n"), profile.constData());
        QVERIFY2(profile.contains("\r\nTopToWindow=-1\r\n"), profile.constData());
        XConnection x;
        QVERIFY(
            waitFor([&] { return x.holds(c.id, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"); }, 3000));
    }

    void aNewFaceShowsAtOnce() {
        RunningClock c(ClockProfile());
        QVERIFY(c.start());
        const QPoint corner = c.x.origin(c.id) + QPoint(3, 3);
        QVERIFY(DesktopProbe::pixel(corner) != kSquareFace);
        QVERIFY(c.openDialog() != 0);
        // With the alarm off the focus starts on "設定を保存(&S)"; twelve Tabs from there reach
        // the round face's button, and Down picks the square one.
        QVERIFY(c.keys(QStringLiteral("Tab ").repeated(12) + QStringLiteral("Down alt+s")));
        QVERIFY(c.dialogGone());
        QVERIFY(c.clock.profileBytes().contains("\r\nClockForm= 1\r\n"));
        QVERIFY(waitFor([&] { return DesktopProbe::pixel(corner) == kSquareFace; }, 3000));
    }

    void quittingAsksThenEndsAtOnce() {
        RunningClock c(ClockProfile());
        QVERIFY(c.start());
        QVERIFY(c.openDialog() != 0);
        QVERIFY(c.keys(QStringLiteral("alt+e")));
        uint32_t question = 0;
        QVERIFY(waitFor([&] { return (question = FindByTitle(QStringLiteral("終了の確認"))) != 0; },
                        5000));
        QVERIFY(c.keys(QStringLiteral("alt+n")));
        QVERIFY(waitFor([] { return FindByTitle(QStringLiteral("終了の確認")) == 0; }, 5000));
        QCOMPARE(c.clock.process.state(), QProcess::Running);
        QVERIFY(FindByTitle(kDialogTitle) != 0);

        QVERIFY(c.keys(QStringLiteral("alt+e")));
        QVERIFY(waitFor([&] { return FindByTitle(QStringLiteral("終了の確認")) != 0; }, 5000));
        QVERIFY(c.keys(QStringLiteral("alt+y")));
        QVERIFY(c.clock.process.waitForFinished(5000));
        QCOMPARE(c.clock.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(c.clock.process.exitCode(), 0);
        QCOMPARE(c.clock.profileBytes(), ClockProfile());
    }

    // At 3000 dpi a pixel is less than half a twip: the dialogs lay themselves out one twip
    // a pixel, as the clock does, and the dance file dialog opens from the settings dialog.
    void theDialogsOpenAtThousandsOfDpi() {
        qputenv("QT_FONT_DPI", "3000");
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        RunningClock c(Profile(100, 100) + "DncFile=STILL.DNC\r\n");
        qunsetenv("QT_FONT_DPI");
        qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
        QVERIFY(c.start());
        QVERIFY(c.openDialog() != 0);
        QVERIFY(c.keys(QStringLiteral("alt+d")));
        QVERIFY(
            waitFor([] { return FindByTitle(QStringLiteral("ダンスファイルの設定")) != 0; }, 5000));
        QCOMPARE(c.clock.process.state(), QProcess::Running);
    }
};

QTEST_MAIN(SettingsFromClockTest)
#include "test_settings_from_clock.moc"
