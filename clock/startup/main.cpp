// The program's entry: the command line, then the start-up routine.
#include <xcb/xcb.h>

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
#include "platform/ProgramFolder.h"
#include "platform/SystemTimeSource.h"
#include "settings/ProfileStore.h"
#include "startup/CommandLine.h"
#include "startup/ScreenScale.h"
#include "startup/Startup.h"
#include "x11/RepaintRequests.h"
#include "x11/X11CompanionLink.h"
#include "x11/X11Desktop.h"

namespace {

using namespace pyon;

bool displayAvailable() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

// Twips per pixel: 1440 divided by the screen's logical DPI (15 at 96 DPI).
int twipsPerPixel(const QScreen* screen) {
    double dpi = screen->logicalDotsPerInchX();
    return dpi > 0 ? qRound(1440.0 / dpi) : 15;
}

std::optional<ScreenTwips> primaryScreenTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return std::nullopt;
    int tpp = twipsPerPixel(screen);
    return ScreenTwips{screen->geometry().width() * tpp, screen->geometry().height() * tpp};
}

class RealStartup : public StartupPlatform {
  public:
    RealStartup(Services& services, QString folder)
        : services_(services), folder_(std::move(folder)) {}
    void PyonSetTopMost(int16_t flag) override { services_.hook.PyonSetTopMost(flag); }
    std::optional<ScreenTwips> screenTwips() override { return primaryScreenTwips(); }
    QString programFolder() override { return folder_; }
    std::unique_ptr<QFont> createReadoutFont() override { return makeReadoutFont(); }
    void showClockWindowModally(Program& program) override {
        x11::X11Desktop desktop(readPictureScale());
        Form1 form(desktop);
        // The X window exists from here on, so its class is set before it is ever mapped.
        desktop.prepareWindow(form.clockWindow(), "pyonclock", "PyonClock");
        Clock clock(program, services_, form, desktop);
        form.attach(clock);
        x11::RepaintRequests repaints(form.clockWindow(), [&clock] { clock.requestRepaint(); });
        clock.start();
        form.show();
        QApplication::exec();
    }

  private:
    Services& services_;
    QString folder_;
};

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    CommandLine line = parseCommandLine(args);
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
        return RunAutostart(line.autostart, findProgramFolder());

    // The profile path is taken before the program's folder becomes the current folder.
    QString profilePath = line.profile.isEmpty() ? ProfileStore::defaultPath()
                                                 : QFileInfo(line.profile).absoluteFilePath();
    QString folder = findProgramFolder();
    QDir::setCurrent(folder);
    ProfileStore profile(profilePath);
    bool display = displayAvailable();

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
        Settings settings = LoadSettings(profile, screen, [](int16_t) {});
        QByteArray text = FormatSettings(settings);
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    if (!display) {
        std::fputs("pyonclock: cannot open the X display (is DISPLAY set?)\n", stderr);
        return 1;
    }

    QApplication::setApplicationName(QStringLiteral("PyonClock"));
    roundScaleRequests(true);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);

    SystemTimeSource time;
    if (line.time) time.startAt(*line.time);
    HookLibrary hook(folder + QStringLiteral("/libpyonhook.so"));

    CanberraSound sound;
    ComPorts serial;
    X11CompanionLink companions;
    Services services{time, sound, serial, companions, hook, profile};

    Program program;
    RealStartup platform(services, folder);
    return runStartup(program, profile, platform);
}
