// The program's entry: the command line, then the start-up routine.
#include <xcb/xcb.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <cstdio>

#include "clockwindow/Form1.h"
#include "platform/CanberraSound.h"
#include "platform/ComPorts.h"
#include "platform/ProgramFolder.h"
#include "platform/TimeSource.h"
#include "settings/ProfileStore.h"
#include "startup/CommandLine.h"
#include "startup/HookLibrary.h"
#include "startup/Startup.h"
#include "x11/X11CompanionLink.h"

namespace {

using namespace pyon;

bool DisplayAvailable() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

// Twips per pixel: 1440 divided by the screen's logical DPI (15 at 96 DPI).
int TwipsPerPixel(const QScreen* screen) {
    double dpi = screen->logicalDotsPerInchX();
    return dpi > 0 ? qRound(1440.0 / dpi) : 15;
}

std::optional<ScreenTwips> PrimaryScreenTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return std::nullopt;
    int tpp = TwipsPerPixel(screen);
    return ScreenTwips{screen->geometry().width() * tpp, screen->geometry().height() * tpp};
}

class RealStartup : public StartupPlatform {
  public:
    RealStartup(HookLibrary& hook, QString folder) : hook_(hook), folder_(std::move(folder)) {}
    void PyonSetTopMost(int16_t flag) override { hook_.PyonSetTopMost(flag); }
    std::optional<ScreenTwips> screenTwips() override { return PrimaryScreenTwips(); }
    QString programFolder() override { return folder_; }
    std::unique_ptr<QFont> CreateReadoutFont() override { return MakeReadoutFont(); }
    void showClockWindowModally(Program& program) override {
        Form1 form(program);
        form.showModally();
    }

  private:
    HookLibrary& hook_;
    QString folder_;
};

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    CommandLine line = ParseCommandLine(args);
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
        return RunAutostart(line.autostart, ProgramFolder());

    // The profile path is taken before the program's folder becomes the current folder.
    QString profilePath = line.profile.isEmpty() ? ProfileStore::defaultPath()
                                                 : QFileInfo(line.profile).absoluteFilePath();
    QString folder = ProgramFolder();
    QDir::setCurrent(folder);
    ProfileStore profile(profilePath);
    bool display = DisplayAvailable();

    if (line.printSettings) {
        std::unique_ptr<QGuiApplication> app;
        std::optional<ScreenTwips> screen;
        if (display) {
            app = std::make_unique<QGuiApplication>(argc, argv);
            screen = PrimaryScreenTwips();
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
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);

    SystemTimeSource time;
    if (line.time) time.startAt(*line.time);
    HookLibrary hook(folder + QStringLiteral("/libpyonhook.so"));

    Program program;
    program.profile = &profile;
    program.hook = &hook;
    program.time = &time;
    CanberraSound sound;
    ComPorts serial;
    X11CompanionLink companions;
    program.sound = &sound;
    program.serial = &serial;
    program.companions = &companions;

    RealStartup platform(hook, folder);
    return RunStartup(program, profile, platform);
}
