// The program's entry: the command line, then the start-up routine.
#include <cstdlib>  // and with it, on glibc, __GLIBC__
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <cstdio>

#include "clockwindow/Clock.h"
#include "clockwindow/Form1.h"
#include "platform/CanberraSound.h"
#include "platform/ComPorts.h"
#include "platform/HookLibrary.h"
#include "platform/PixelScale.h"
#include "platform/ProgramFolder.h"
#include "platform/QuitOnSignals.h"
#include "platform/SystemTimeSource.h"
#include "platform/Twips.h"
#include "platform/UiLanguage.h"
#include "platform/UserPath.h"
#include "pyonmessages.h"
#include "settings/ProfileStore.h"
#include "settings/SettingsTable.h"
#include "startup/CommandLine.h"
#include "startup/ScreenScale.h"
#include "startup/Startup.h"
#include "x11/ClockInstance.h"
#include "x11/DisplayCheck.h"
#include "x11/ManagerWatch.h"
#include "x11/MonitorWatch.h"
#include "x11/RepaintRequests.h"
#include "x11/WindowWatch.h"
#include "x11/X11Captions.h"
#include "x11/X11CompanionLink.h"
#include "x11/X11Desktop.h"

namespace {

using namespace pyon;

// The clock needs no session bus, but Qt's accessibility bridge asks for one when the
// first widget shows, and where none runs libdbus autolaunches a bus daemon: seconds at
// start-up, and a daemon and a ~/.dbus folder that outlive the clock. Where no bus runs
// the bridge is given an address that leads nowhere; a bus that runs is used as before.
void keepFromAutolaunchingABus(bool autolaunchedBus) {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || autolaunchedBus) return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"))) return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pyonclock-no-session-bus");
}

// A session started without a login manager (startx, ssh -X) has no XDG_RUNTIME_DIR; Qt
// then warns that it uses a folder of its own, at every start. The clock keeps nothing there.
QtMessageHandler qtMessages = nullptr;
void withoutRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context,
                                 const QString& message) {
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    qtMessages(type, context, message);
}

// The clock's window, outline, place, stacking and companion messages are X11's, so Qt
// runs on its xcb platform whatever the session would choose (Wayland where Qt's plugin
// for it is installed, with a warning where it is not). "xcb" may carry Qt's options.
bool isXcbPlatform(const QByteArray& name) { return name == "xcb" || name.startsWith("xcb:"); }

// Qt reads the platform while the application is made; the programs the clock starts (the
// dance editor) get the session's own choice back.
class XcbPlatform {
  public:
    XcbPlatform()
        : had_(qEnvironmentVariableIsSet("QT_QPA_PLATFORM")), session_(qgetenv("QT_QPA_PLATFORM")) {
        if (!isXcbPlatform(session_)) qputenv("QT_QPA_PLATFORM", "xcb");
    }
    void giveBack() const {
        if (had_)
            qputenv("QT_QPA_PLATFORM", session_);
        else
            qunsetenv("QT_QPA_PLATFORM");
    }

  private:
    bool had_;
    QByteArray session_;
};

// Qt's own options, which QApplication takes from the command line itself: the clock's
// command line is what is left. -display also names the display for the clock's own
// connections and the library's. A -platform other than xcb is the error returned.
QStringList withoutQtOptions(int argc, char** argv, QString* error) {
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if ((arg == "-display" || arg == "-platform") && i + 1 < argc) {
            if (arg == "-display") qputenv("DISPLAY", argv[i + 1]);
            if (arg == "-platform" && !isXcbPlatform(argv[i + 1]) && error->isEmpty())
                *error = QStringLiteral("-platform %1: the clock runs on X11 only (xcb)")
                             .arg(QString::fromLocal8Bit(argv[i + 1]));
            ++i;
            continue;
        }
        args << QString::fromLocal8Bit(arg);
    }
    return args;
}

// Twips per pixel: 1440 divided by the screen's logical DPI (15 at 96 DPI).
int twipsPerPixel(const QScreen* screen) { return twipsPerPixelFor(screen->logicalDotsPerInchX()); }

std::optional<ScreenTwips> primaryScreenTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return std::nullopt;
    int tpp = twipsPerPixel(screen);
    ScreenTwips twips{screen->geometry().width() * tpp, screen->geometry().height() * tpp, tpp};
    // Every monitor counted from the primary's corner, as the stored places are.
    const QList<QRect> monitors = x11::readMonitors(pictureScaleFor(screen->devicePixelRatio()));
    for (const QRect& m : monitors) twips.monitors << m.translated(-monitors.first().topLeft());
    return twips;
}

class RealStartup : public StartupPlatform {
  public:
    RealStartup(Services& services, QString folder)
        : services_(services), folder_(std::move(folder)) {}
    void PyonSetTopMost(int16_t flag) override { services_.hook.PyonSetTopMost(flag); }
    std::optional<ScreenTwips> screenTwips() override { return primaryScreenTwips(); }
    QString programFolder() override { return folder_; }
    // The font is made now; its face is chosen when the read-out is first drawn.
    std::unique_ptr<QFont> createReadoutFont() override { return std::make_unique<QFont>(); }
    void showClockWindowModally(Program& program) override {
        program.chooseReadoutFont = [](QFont& font) { font = *makeReadoutFont(); };
        x11::X11Desktop desktop(readPictureScale());
        // Outlives the clock, which gives other windows their captions back as it ends.
        x11::X11Captions captions;
        Form1 form(desktop);
        // Before Qt makes the X window: with an alpha channel (a 32-bit ARGB visual, where
        // the server has one) where the round face's corners must be transparent.
        if (desktop.wantsAlphaChannel()) form.setAttribute(Qt::WA_TranslucentBackground);
        // The X window exists from here on, so its class and its profile's mark are set
        // before it is ever mapped.
        desktop.prepareWindow(form.clockWindow(), pyonproto::pyonclock::kInstance,
                              pyonproto::pyonclock::kClass);
        x11::markClockWindow(form.clockWindow(), profile_);
        Clock clock(program, services_, form, desktop, captions);
        form.attach(clock);
        x11::RepaintRequests repaints(form.clockWindow(), [&clock] { clock.requestRepaint(); });
        // The window manager's moves become the window's place (but not the clock's own
        // steps aside while it composes); a manager that starts with the clock or after it
        // gets the window again if it missed it, at its place. The watch speaks the
        // server's device pixels, the window logical ones.
        x11::ManagerWatch manager(
            form.clockWindow(),
            [&](QPoint at) {
                if (!desktop.steppedAside()) form.placeReported(desktop.toLogical(at));
            },
            [&] { return desktop.toDevice(form.windowRect()); }, [&form] { form.mapAgain(); });
        // A window destroyed from outside ends the clock as a close does.
        x11::WindowWatch watch(
            form.clockWindow(), [&] { return desktop.toDevice(form.askedPlace()); },
            [] { QCoreApplication::quit(); });
        clock.start();
        form.show();
        // A monitor that goes, or moves, may leave the clock where nothing shows it.
        x11::MonitorWatch monitors([&clock] { clock.monitorsChanged(); });
        // Ended by a signal, the clock still ends as when its window closes.
        QuitOnSignals quit;
        QApplication::exec();
    }
    QString profile_;  // canonical path

  private:
    Services& services_;
    QString folder_;
};

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // A decoded picture (a frame sheet is 660 kB) gets pages of its own and gives them
    // back when it is freed. Left to itself, the allocator raises this bound to the size
    // of the first such block freed, and every later one is carved from the heap, where
    // the hole it leaves stays resident for the rest of the run.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    QString platformError;
    CommandLine line = parseCommandLine(withoutQtOptions(argc, argv, &platformError));
    if (line.error.isEmpty()) line.error = platformError;
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "pyonclock: %s (try 'pyonclock --help')\n", qPrintable(line.error));
        return 2;
    }
    if (line.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (line.version) {
        std::printf("pyonclock %s\n", PYON_VERSION);
        return 0;
    }

    if (line.autostart != AutostartRequest::None)
        return runAutostart(line.autostart, findProgramFolder());

    // The profile path is taken before the program's folder becomes the current folder.
    QString profilePath =
        line.profile.isEmpty() ? ProfileStore::defaultPath() : absoluteUserPath(line.profile);
    QString folder = findProgramFolder();
    QDir::setCurrent(folder);
    ProfileStore profile(profilePath);
    const XcbPlatform platform;
    const x11::DisplayCheck check = x11::checkDisplay();
    const bool display = check.available;
    keepFromAutolaunchingABus(check.autolaunchedBus);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qtMessages = qInstallMessageHandler(withoutRuntimeFolderWarning);

    if (line.printSettings) {
        std::unique_ptr<QGuiApplication> app;
        std::optional<ScreenTwips> screen;
        if (display) {
            // The screen's size in twips is the one the clock would see.
            roundScaleRequests(false);
            app = std::make_unique<QGuiApplication>(argc, argv);
            screen = primaryScreenTwips();
        } else {
            std::fputs("pyonclock: no display, so positions are not pulled back onto the screen\n",
                       stderr);
        }
        Settings settings = loadSettings(profile, screen, [](int16_t) {});
        QByteArray text = formatSettings(settings);
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    if (!display) {
        // A Wayland session without Xwayland (or with its X display not passed on).
        if (qEnvironmentVariableIsEmpty("DISPLAY") &&
            !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            std::fputs("pyonclock: the clock runs on X11 and needs Xwayland (DISPLAY is not set)\n",
                       stderr);
        else
            std::fputs("pyonclock: cannot open the X display (is DISPLAY set?)\n", stderr);
        return 1;
    }
    // One clock per profile: a second would stand exactly over the first and double its
    // every sound and message.
    const QString canonicalProfile = x11::canonicalProfilePath(profile.writtenPath());
    const x11::ProfileClaim claim(canonicalProfile);
    if (claim.heldByAnother() || x11::findClockWithProfile(canonicalProfile) != 0) {
        std::fprintf(stderr, "pyonclock: a clock with the profile %s is already running\n",
                     qPrintable(canonicalProfile));
        return 0;
    }

    QApplication::setApplicationName(QString::fromUtf8(pyonproto::pyonclock::kClass));
    roundScaleRequests(true);
    QApplication app(argc, argv);
    platform.giveBack();
    app.setQuitOnLastWindowClosed(true);
    installTranslation(folder, systemUiLanguage());

    SystemTimeSource time;
    if (line.time) time.startAt(*line.time);
    HookLibrary hook(folder + QStringLiteral("/libpyonhook.so"));

    CanberraSound sound;
    ComPorts serial;
    X11CompanionLink companions;
    Services services{time, sound, serial, companions, hook, profile};

    Program program;
    RealStartup startup(services, folder);
    startup.profile_ = canonicalProfile;
    return runStartup(program, profile, startup);
}
