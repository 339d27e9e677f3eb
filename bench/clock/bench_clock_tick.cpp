// One tick of the clock in-process, median of many: first the drawing alone (Buff onto
// DisplayArea, the pose, the hands) next to the same drawing done the plain QPainter way,
// and the digital read-out painted as text next to it laid from its characters' pictures,
// then the whole tick of a real Form1 on the display, putting DisplayArea on the window,
// with the CPU it costs the clock and the X server; then that tick again in a run of this
// program on a screen scaled by 2 (QT_SCALE_FACTOR=2), where the picture is put scaled.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "clockwindow/Clock.h"
#include "clockwindow/Face.h"
#include "clockwindow/Form1.h"
#include "dance/DancePlayer.h"
#include "platform/ComPorts.h"
#include "platform/HookLibrary.h"
#include "platform/SystemTimeSource.h"
#include "settings/ProfileStore.h"
#include "startup/ScreenScale.h"
#include "startup/Startup.h"
#include "x11/X11Captions.h"
#include "x11/X11CompanionLink.h"
#include "x11/X11Desktop.h"

using namespace pyon;

namespace {

// Median and 90th percentile in microseconds of `runs` single calls.
std::pair<double, double> Micros(int runs, const std::function<void(int)>& work) {
    std::vector<double> us(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work(i);
        us[size_t(i)] = double(t.nsecsElapsed()) / 1000.0;
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[us.size() * 9 / 10]};
}

void Print(const char* what, std::pair<double, double> m) {
    std::printf("  %-58s median %7.1f us   p90 %7.1f us\n", what, m.first, m.second);
}

QImage Sheet(const char* name) {
    QImage image(QString::fromLatin1(name));
    if (image.isNull()) image.load(QStringLiteral(":/assets/") + QString::fromLatin1(name));
    return image.convertToFormat(QImage::Format_RGB32);
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::string readFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The X server of the session this runs in: the Xvfb that one of our ancestors started.
int xServerPid() {
    for (int pid = int(getppid()); pid > 1;) {
        std::istringstream children(readFile("/proc/" + std::to_string(pid) + "/task/" +
                                             std::to_string(pid) + "/children"));
        for (int child; children >> child;)
            if (readFile("/proc/" + std::to_string(child) + "/comm") == "Xvfb\n") return child;
        std::istringstream stat(readFile("/proc/" + std::to_string(pid) + "/stat"));
        std::string skip;
        stat >> skip >> skip >> skip >> pid;  // pid, name, state, parent
    }
    return 0;
}

// Milliseconds a process has run on the CPU, all its threads (schedstat).
double runMs(int pid) {
    std::istringstream s(readFile("/proc/" + std::to_string(pid) + "/schedstat"));
    double ns = 0;
    s >> ns;
    return ns / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const bool tickOnly = argc > 1 && std::string(argv[1]) == "--tick-only";
    roundScaleRequests(false);
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(PYON_PROGRAM_DIR));
    const QImage PyonData = Sheet("PYONDATA.BMP");
    const QImage Watch = Sheet("WATCH.BMP");
    QImage Buff(121, 129, QImage::Format_RGB32);
    Buff.fill(0xff3a6ea5);
    layFace(Buff, Watch, 0);
    QImage DisplayArea(121, 129, QImage::Format_RGB32);
    constexpr int kRuns = 20000;

    if (!tickOnly) {
        std::printf("clock tick (round face, pose, hands), %d runs each:\n", kRuns);
        Print("drawing: Buff copy + DrawPose + drawHands", Micros(kRuns, [&](int i) {
                  BitBlt(DisplayArea, 0, 0, 104, 98, Buff, 0, 0, Rop::Copy);
                  DrawPose(DisplayArea, PyonData, i % 12, 0);
                  drawHands(DisplayArea, HandAngles(i / 3600 % 24, i / 60 % 60, i % 60),
                            QPoint(50, 49));
              }));
        // The reference: every step through QPainter, as a first Qt version would draw it.
        Print("reference: the same through QPainter composition modes", Micros(kRuns, [&](int i) {
                  QPainter p(&DisplayArea);
                  p.setCompositionMode(QPainter::CompositionMode_Source);
                  p.drawImage(QPoint(0, 0), Buff, QRect(0, 0, 104, 98));
                  const int n = i % 12;
                  const QRect pose(52 * (n / 5) + 1, 65 * (n % 5) + 1, 50, 63);
                  p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
                  p.drawImage(QPoint(27, 15), PyonData, pose.translated(208, 0));
                  p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
                  p.drawImage(QPoint(27, 15), PyonData, pose);
                  // The hands with QPainter's pens (no antialiasing), round-capped like ours.
                  const HandAngleSet a = HandAngles(i / 3600 % 24, i / 60 % 60, i % 60);
                  auto end = [](int length, double degrees) {
                      const double r = degrees * 3.14159265358979 / 180;
                      return QPointF(50 + length * std::cos(r), 49 + length * std::sin(r));
                  };
                  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                  p.setPen(QPen(Qt::black, 0));
                  p.drawLine(QPointF(50, 49), end(40, a.SecondAngle));
                  for (auto [len, deg, colour] :
                       {std::tuple{35, a.MinuteAngle, QColor(190, 0, 0)},
                        std::tuple{25, drawnHourAngle(a), QColor(0, 0, 190)}}) {
                      p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
                      p.drawLine(QPointF(50.5, 49.5), end(len, deg) + QPointF(0.5, 0.5));
                      p.setPen(QPen(Qt::white, 0));
                      p.drawLine(QPointF(50, 49), end(len, deg));
                  }
              }));
        // The digital face's read-out, painted as text, and laid from its characters'
        // pictures made once.
        const std::unique_ptr<QFont> font = makeReadoutFont();
        auto at = [](int i) { return TimeOfDay{i / 3600 % 24, i / 60 % 60, i % 60}; };
        Print("read-out: painted with QPainter text",
              Micros(kRuns, [&](int i) { drawReadout(DisplayArea, *font, at(i)); }));
        Print("read-out: its characters' pictures made",
              Micros(50, [&](int) { ReadoutGlyphs made(*font, DisplayArea); }));
        const ReadoutGlyphs glyphs(*font, DisplayArea);
        Print(glyphs.exact() ? "read-out: laid from its characters' pictures"
                             : "read-out: painted (the face has shades)",
              Micros(kRuns, [&](int i) { glyphs.draw(DisplayArea, at(i)); }));
    }

    // The whole tick of a real clock window, shown on the display.
    // Silent: no sound is played and no hook library is loaded.
    struct Silent : SoundPlayer {
        void SndPlaySound(const QByteArray&) override {}
    } sound;
    // Half a second per tick, as on the screen: the second hand moves every other tick.
    struct TickingTime : TimeSource {
        int halves = 0;
        TimeOfDay now() override {
            const int s = 3 * 3600 + halves++ / 2;
            return {s / 3600 % 24, s / 60 % 60, s % 60};
        }
        uint32_t uptimeMs() override { return uint32_t(halves) * 500; }
    } time;
    ComPorts serial;
    X11CompanionLink companions;
    HookLibrary hook(QStringLiteral("/nonexistent/libpyonhook.so"));
    ProfileStore profile(QDir::temp().filePath(QStringLiteral("bench-PYONCLOCK.INI")));
    Services services{time, sound, serial, companions, hook, profile};
    Program program;
    program.settings.DanceRndSw = kFalse;
    program.ReadoutFont = makeReadoutFont();
    x11::X11Desktop desktop(readPictureScale());
    x11::X11Captions captions;
    Form1 form(desktop);
    // As the program makes it (PYONCLOCK_ALPHA_CORNERS=1: the corners as under Xwayland).
    if (desktop.wantsAlphaChannel()) form.setAttribute(Qt::WA_TranslucentBackground);
    Clock clock(program, services, form, desktop, captions);
    form.attach(clock);
    Clock& c = clock;
    form.Timer1.stop();
    c.Timer2.stop();
    form.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    clock.rules().MouseUp(kLeftButton, 0, 0, 0);
    form.Timer1.stop();
    constexpr int kTicks = 2000;
    const int server = xServerPid();
    // Each tick as it comes, and each tick after something else painted the window, when
    // the whole picture goes out.
    for (const bool repainted : {false, true}) {
        const double client0 = processCpuMs(), server0 = server ? runMs(server) : 0;
        const auto tick = Micros(kTicks, [&](int) {
            if (repainted) desktop.windowRepainted(form.clockWindow());
            clock.rules().Timer1Tick();
        });
        // Every put carried out by the server before its time is read.
        desktop.origin(form.clockWindow());
        const double clientMs = processCpuMs() - client0;
        const double serverMs = server ? runMs(server) - server0 : 0;
        const std::string what = "whole Form1 tick at scale " +
                                 std::to_string(desktop.pictureScale()) +
                                 (repainted ? ", the whole picture put" : ", as it comes");
        Print(what.c_str(), tick);
        std::printf("  %-58s client %6.1f us   X server %6.1f us%s\n", "  CPU per tick",
                    clientMs * 1e3 / kTicks, serverMs * 1e3 / kTicks,
                    server ? "" : " (no Xvfb of ours found)");
    }
    if (!tickOnly && desktop.pictureScale() == 1) {
        // The same tick on a screen of two device pixels per pixel, beside this one.
        std::fflush(stdout);
        QProcess scaled;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        scaled.setProcessEnvironment(env);
        scaled.setProcessChannelMode(QProcess::ForwardedChannels);
        scaled.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--tick-only")});
        scaled.waitForFinished(120000);
    }
    return 0;
}
