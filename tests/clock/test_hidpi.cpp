// The clock on a screen of two device pixels per logical pixel, on a real X display with
// openbox: the window twice as large at twice its place, every pixel of its 1x picture a
// 2 x 2 block, the drag and the stored place in twips of the logical screen, and the
// settings as loaded unchanged. The session asks for the scale as desktops do: with
// QT_SCALE_FACTOR=2, or with PYON_TEST_XFT_DPI=192 the X resource Xft.dpi.
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <map>

#include "DesktopProbe.h"
#include "clockwindow/Clock.h"
#include "clockwindow/Form1.h"
#include "platform/ComPorts.h"
#include "platform/HookLibrary.h"
#include "platform/PixelScale.h"
#include "platform/SystemTimeSource.h"
#include "settings/ProfileStore.h"
#include "startup/ScreenScale.h"
#include "startup/Startup.h"
#include "x11/X11Captions.h"
#include "x11/X11CompanionLink.h"
#include "x11/X11Desktop.h"

namespace {

constexpr int kScale = 2;
constexpr QRgb kDesktop = 0x3a6ea5;
constexpr QRgb kRabbitMagenta = 0xff00ff;

// The profiles whose settings as loaded are compared, and the output each gave at 1x,
// before the session was scaled.
const QByteArray kSettingsProfiles[] = {
    "",
    "[PYON PYON CLOCK]\r\nPositionLeft=3000\r\nPositionTop=3000\r\n",
    // Wholly on the screen at either scale (512 x 384 logical pixels at 2).
    "[PYON PYON CLOCK]\r\nPositionLeft=6000\r\nPositionTop=4000\r\nClockForm=1\r\n",
};
std::map<QByteArray, QByteArray> settingsAt1x;

QString programPath() { return QStringLiteral(PYON_PROGRAM_DIR "/pyonclock"); }

QByteArray printedSettings(const QByteArray& profile, const QProcessEnvironment& env) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PYONCLOCK.INI"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(profile);
    f.close();
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(programPath(), {QStringLiteral("--profile"), path, QStringLiteral("--settings")});
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

// The environment of a clock that runs at 1x in this session.
QProcessEnvironment unscaled() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    return env;
}

// Where `big` (n times the size) differs from `small` with each of its pixels an n x n
// block; empty when it does not.
QString blockDifference(const QImage& big, const QImage& small, int n) {
    if (big.isNull() || small.isNull() || big.size() != small.size() * n)
        return QStringLiteral("sizes %1x%2 and %3x%4")
            .arg(big.width())
            .arg(big.height())
            .arg(small.width())
            .arg(small.height());
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            if ((big.pixel(x, y) & 0xffffff) != (small.pixel(x / n, y / n) & 0xffffff))
                return QStringLiteral("device pixel %1,%2 is %3, its 1x pixel %4")
                    .arg(x)
                    .arg(y)
                    .arg(big.pixel(x, y) & 0xffffff, 6, 16)
                    .arg(small.pixel(x / n, y / n) & 0xffffff, 6, 16);
    return {};
}

bool contains(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == colour) return true;
    return false;
}

// STOP stands at (32, 80) to (72, 97) of the 1x picture: a light button face across it
// where the clock face shows its yellow and numerals.
bool showsStop(const QImage& picture) {
    for (int x = 36; x < 68; ++x) {
        const QRgb c = picture.pixel(x, 84);
        if (qRed(c) < 0xe0 || qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)) return false;
    }
    return true;
}

// The real program from a copy of its folder, with its real pictures, a dance that holds
// the resting pose, and a profile of the test's own.
struct Clock {
    Clock(const QByteArray& settings, const QProcessEnvironment& env, bool keepErrors = false,
          const QString& time = QStringLiteral("03:00:20")) {
        for (const QFileInfo& entry :
             QDir(QStringLiteral(PYON_PROGRAM_DIR)).entryInfoList(QDir::Files))
            QFile::copy(entry.filePath(), folder.filePath(entry.fileName()));
        QFile dance(folder.filePath(QStringLiteral("T_HOLD.DNC")));
        if (dance.open(QIODevice::WriteOnly))
            dance.write("100\r\nauthor\r\nrights\r\nremarks\r\nPYONDATA.BMP\r\n2,2,2,2\r\n");
        dance.close();
        QFile profile(config.filePath(QStringLiteral("PYONCLOCK.INI")));
        if (profile.open(QIODevice::WriteOnly))
            profile.write("[PYON PYON CLOCK]\r\nDncFile=T_HOLD.DNC\r\nDanceRndSw=0\r\n" + settings);
        profile.close();
        process.setProcessEnvironment(env);
        if (!keepErrors) process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(
            folder.filePath(QStringLiteral("pyonclock")),
            {QStringLiteral("--profile"), profile.fileName(), QStringLiteral("--time"), time});
    }
    ~Clock() {
        process.kill();
        process.waitForFinished(3000);
    }
    // The clock's window, once it is up, told apart from another clock's by its process.
    uint32_t window(DesktopProbe& x) {
        uint32_t id = 0;
        waitFor(
            [&] {
                for (uint32_t w : x.windows(XRoot(), "_NET_CLIENT_LIST")) {
                    const auto pid = x.windows(w, "_NET_WM_PID");
                    if (!pid.empty() && pid[0] == uint32_t(process.processId())) id = w;
                }
                return id != 0;
            },
            10000);
        return id;
    }
    static uint32_t XRoot() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const uint32_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_disconnect(c);
        return root;
    }

    QTemporaryDir folder;
    QTemporaryDir config;
    QProcess process;
};

}  // namespace

class HighDpiTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { QVERIFY(setDesktop(kDesktop)); }

    void windowTwiceAsLargeAtTwiceItsPlace() {
        DesktopProbe x;
        Clock clock("PositionLeft=3000\r\nPositionTop=3000\r\n",
                    QProcessEnvironment::systemEnvironment());
        const uint32_t id = clock.window(x);
        QVERIFY(id != 0);
        QVERIFY2(
            waitFor([&] { return x.origin(id) == QPoint(400, 400); }, 5000),
            qPrintable(QStringLiteral("at %1,%2").arg(x.origin(id).x()).arg(x.origin(id).y())));
        QCOMPARE(x.size(id), QSize(104, 98) * kScale);
    }

    // Each device pixel of the window is its 1x picture's pixel at (x div 2, y div 2): the
    // 1x picture being the window of the same clock run unscaled beside it.
    void everyPixelA2x2Block_data() {
        QTest::addColumn<int>("ClockForm");
        QTest::newRow("square face") << 1;
        QTest::newRow("round face") << 0;
        QTest::newRow("digital read-out") << 2;
    }
    void everyPixelA2x2Block() {
        QFETCH(int, ClockForm);
        const QByteArray form = "ClockForm=" + QByteArray::number(ClockForm) + "\r\n";
        DesktopProbe x;
        Clock small("PositionLeft=300\r\nPositionTop=300\r\n" + form, unscaled());
        Clock big("PositionLeft=3000\r\nPositionTop=3000\r\n" + form,
                  QProcessEnvironment::systemEnvironment());
        const uint32_t smallId = small.window(x), bigId = big.window(x);
        QVERIFY(smallId != 0 && bigId != 0);
        // The two tick apart; within a few seconds both show the same second.
        // Empty once the windows agree; else where they last differed.
        auto sameAsAt1x = [&] {
            QString difference;
            waitFor(
                [&] {
                    const QImage s = rootPixels(QRect(x.origin(smallId), x.size(smallId)));
                    const QImage b = rootPixels(QRect(x.origin(bigId), x.size(bigId)));
                    // Not the face alone, composed before the first tick: the rabbit is on it.
                    if (!contains(s, kRabbitMagenta)) {
                        difference = QStringLiteral("the 1x clock shows no tick's picture yet");
                        return false;
                    }
                    difference = blockDifference(b, s, kScale);
                    return difference.isEmpty();
                },
                8000);
            return difference;
        };
        QString difference = sameAsAt1x();
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // A tick puts only what changed on the window: after the window showed something
        // else, the face recomposed by a click in place or the window uncovered, the whole
        // picture is back.
        const QPoint grab = x.origin(bigId) + QPoint(120, 80);
        auto s = [](int v) { return QString::number(v); };
        QCOMPARE(
            run(QStringLiteral("xdotool"), {"mousemove", s(grab.x()), s(grab.y()), "click", "1"}),
            0);
        difference = sameAsAt1x();
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("after a click: ") + difference));
        {
            QWidget cover;
            cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
            cover.setAutoFillBackground(true);
            QPalette red = cover.palette();
            red.setColor(QPalette::Window, Qt::red);
            cover.setPalette(red);
            cover.setGeometry(QRect(QPoint(150, 150), QSize(200, 200)));  // logical pixels
            cover.show();
            const QRect corner(x.origin(bigId), QSize(1, 1));
            QVERIFY(waitFor([&] { return (rootPixels(corner).pixel(0, 0) & 0xffffff) == 0xff0000; },
                            3000));
        }
        difference = sameAsAt1x();
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("uncovered: ") + difference));
    }

    // While it strikes, the bell and STOP are 2 x 2 blocks too: the window is its own
    // picture at 1x, taken one pixel of each block, scaled again.
    void strikingInBlocks() {
        DesktopProbe x;
        Clock clock("PositionLeft=3000\r\nPositionTop=3000\r\nClockForm=1\r\n",
                    QProcessEnvironment::systemEnvironment(), false, QStringLiteral("02:59:59"));
        const uint32_t id = clock.window(x);
        QVERIFY(id != 0);
        QString difference = QStringLiteral("no STOP");
        QVERIFY(waitFor(
            [&] {
                const QImage b = rootPixels(QRect(x.origin(id), x.size(id)));
                const QImage s = pyon::sampledDown(b, kScale);
                if (!showsStop(s)) return false;
                difference = blockDifference(b, s, kScale);
                return true;
            },
            8000));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The clock's own window in this process, dragged with the real pointer: it moves with
    // the pointer in device pixels, and the place it would store moves by the logical
    // pixels' twips.
    void dragMovesTheStoredPlaceInLogicalTwips() {
        pyon::SystemTimeSource time;
        struct Silent : pyon::SoundPlayer {
            void SndPlaySound(const QByteArray&) override {}
        } sound;
        pyon::ComPorts serial;
        pyon::X11CompanionLink companions;
        pyon::HookLibrary hook(QStringLiteral("/nonexistent/libpyonhook.so"));
        QTemporaryDir config;
        pyon::ProfileStore profile(config.filePath(QStringLiteral("PYONCLOCK.INI")));
        pyon::Services services{time, sound, serial, companions, hook, profile};
        pyon::Program program;
        program.settings.PositionLeft = 3000;
        program.settings.PositionTop = 3000;
        program.settings.DanceRndSw = pyon::kFalse;
        program.ReadoutFont = pyon::makeReadoutFont();
        pyon::x11::X11Desktop desktop(pyon::readPictureScale());
        QCOMPARE(desktop.pictureScale(), kScale);
        pyon::Form1 form(desktop);
        pyon::x11::X11Captions captions;
        pyon::Clock clock(program, services, form, desktop, captions);
        form.attach(clock);
        clock.start();
        form.show();
        QCOMPARE(form.twipsPerPixel(), 15);

        DesktopProbe x;
        const uint32_t id = uint32_t(form.winId());
        QVERIFY(waitFor([&] { return x.origin(id) == QPoint(400, 400); }, 5000));
        auto stored = [&] { return form.windowRect().topLeft() * form.twipsPerPixel(); };
        QCOMPARE(stored(), QPoint(3000, 3000));

        auto s = [](int v) { return QString::number(v); };
        const QPoint from = QPoint(400, 400) + QPoint(120, 80), to = from + QPoint(100, 50);
        QCOMPARE(run(QStringLiteral("xdotool"),
                     {"mousemove", s(from.x()), s(from.y()), "mousedown", "1"}),
                 0);
        QVERIFY(waitFor([&] { return clock.rules().Dragging; }, 3000));
        QCOMPARE(run(QStringLiteral("xdotool"), {"mousemove", s(to.x()), s(to.y())}), 0);
        QVERIFY(waitFor([&] { return x.origin(id) == QPoint(500, 450); }, 3000));
        QCOMPARE(run(QStringLiteral("xdotool"), {"mouseup", "1"}), 0);
        QVERIFY(waitFor([&] { return !clock.rules().Dragging; }, 3000));
        // The round face is composed at the new place, and the window stays there.
        QVERIFY(holdsFor([&] { return x.origin(id) == QPoint(500, 450); }, 600));
        QCOMPARE(stored(), QPoint(3000 + 750, 3000 + 375));

        // The settings dialog's "場所を保存(&P)" stores that place. The dialog runs modally
        // inside the right button's handler, so it is worked from a timer.
        bool saved = false;
        QTimer dialogHand;
        dialogHand.setInterval(50);
        connect(&dialogHand, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* save = dialog ? dialog->findChild<QAbstractButton*>("Command5") : nullptr;
            if (save == nullptr) return;
            save->click();
            saved = true;
            dialog->reject();
        });
        dialogHand.start();
        QCOMPARE(run(QStringLiteral("xdotool"), {"click", "3"}), 0);
        QVERIFY(waitFor([&] { return saved; }, 5000));
        QCOMPARE(profile.readInt("PositionLeft", 0), 3000 + 750);
        QCOMPARE(profile.readInt("PositionTop", 0), 3000 + 375);
    }

    // Qt's scale factor on top of the session's scale: a fractional one is rounded to the
    // nearest whole number, and said once.
    void fractionalScaleRoundedAndSaidOnce_data() {
        QTest::addColumn<QString>("factor");
        QTest::addColumn<int>("whole");
        QTest::newRow("1.5") << QStringLiteral("1.5") << 2;
        QTest::newRow("1.25") << QStringLiteral("1.25") << 1;
    }
    void fractionalScaleRoundedAndSaidOnce() {
        QFETCH(QString, factor);
        QFETCH(int, whole);
        const int screen = qEnvironmentVariableIsSet("PYON_TEST_XFT_DPI") ? kScale : 1;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
        DesktopProbe x;
        Clock clock("PositionLeft=1500\r\nPositionTop=1500\r\nClockForm=1\r\n", env, true);
        const uint32_t id = clock.window(x);
        QVERIFY(id != 0);
        const QPoint at = QPoint(100, 100) * whole * screen;
        QVERIFY(waitFor([&] { return x.origin(id) == at; }, 5000));
        QCOMPARE(x.size(id), QSize(104, 98) * whole * screen);
        QByteArray errors;
        waitFor(
            [&] {
                errors += clock.process.readAllStandardError();
                return errors.contains("is not a whole number");
            },
            3000);
        const QList<QByteArray> said = errors.split('\n');
        QCOMPARE(std::count_if(
                     said.begin(), said.end(),
                     [](const QByteArray& line) { return line.contains("is not a whole number"); }),
                 1);
    }

    void settingsAsLoadedUnchangedByTheScale() {
        for (const QByteArray& profile : kSettingsProfiles) {
            const QByteArray now =
                printedSettings(profile, QProcessEnvironment::systemEnvironment());
            QVERIFY(!now.isEmpty());
            QCOMPARE(now, settingsAt1x[profile]);
        }
    }
};

int main(int argc, char** argv) {
    // The settings at 1x are read before the session asks for its scale.
    for (const QByteArray& profile : kSettingsProfiles)
        settingsAt1x[profile] = printedSettings(profile, unscaled());
    const QByteArray dpi = qgetenv("PYON_TEST_XFT_DPI");
    if (!dpi.isEmpty()) {
        QProcess xrdb;
        xrdb.start(QStringLiteral("xrdb"), {QStringLiteral("-merge")});
        xrdb.waitForStarted();
        xrdb.write("Xft.dpi: " + dpi + "\n");
        xrdb.closeWriteChannel();
        if (!xrdb.waitForFinished(5000) || xrdb.exitCode() != 0) qFatal("xrdb failed");
    }
    pyon::roundScaleRequests(false);
    QApplication app(argc, argv);
    HighDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_hidpi.moc"
