// Prints the time per call of ComPortsFree (a fresh look at the system every call), of
// one ringing step and of a companion lookup on the X display, next to references
// measured in the same run: one stat() of /dev/ttyS0, a plain 50 x 63 QImage copy, and
// one X round trip.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <functional>

#include "BenchTiming.h"
#include "clockwindow/Ringing.h"
#include "platform/ComPorts.h"
#include "pyonmessages.h"
#include "x11/X11CompanionLink.h"

using namespace pyon;
using bench::nsPerCall;
using bench::report;

namespace {

int ProcessCount() {
    int n = 0;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* e = readdir(proc)) n += e->d_name[0] >= '1' && e->d_name[0] <= '9';
        closedir(proc);
    }
    return n;
}

// The ringing's platform doing nothing, so the step's own work is measured.
struct Quiet : RingHost, SoundPlayer, SerialPorts, CompanionLink {
    void setStopVisible(bool) override {}
    void letEventsRun() override {}
    WindowId clockWindow() override { return 1; }
    void SndPlaySound(const QByteArray&) override {}
    bool isHeldOpen(int) override { return false; }
    WindowId FindWindow(const QByteArray&, const QByteArray*) override { return 0; }
    void SendMessage(WindowId, uint32_t, int32_t, int32_t) override {}
};

}  // namespace

int main(int argc, char** argv) {
    // The lookup needs the display; everything else runs without one.
    const bool display = qEnvironmentVariableIsSet("DISPLAY");
    if (!display) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    struct stat st {};
    const double statNs = nsPerCall(20000, [&] { stat("/dev/ttyS0", &st); });
    std::printf("processes present: %d; COM1..COM9 as /dev/ttyS0..8\n", ProcessCount());
    // A new ComPorts each time, so every call takes a fresh look, as a stroke does.
    report("ComPortsFree, default ports",
           nsPerCall(200,
                     [&] {
                         ComPorts ports;
                         ComPortsFree(ports);
                     }),
           statNs, "stat(/dev/ttyS0)");
    {
        // A port that exists and is free everywhere, so the whole of /proc is read.
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        qputenv("PYON_COM_DEVICES", QByteArray("COM1=") + ptsname(master));
        report("ComPortsFree, COM1 a free pty",
               nsPerCall(200,
                         [&] {
                             ComPorts ports;
                             ComPortsFree(ports);
                         }),
               statNs, "stat(/dev/ttyS0)");
        qputenv("PYON_COM_DEVICES", "COM1=/dev/no-such-port");
        report("ComPortsFree, no port device present",
               nsPerCall(2000,
                         [&] {
                             ComPorts ports;
                             ComPortsFree(ports);
                         }),
               statNs, "stat(/dev/ttyS0)");
        qunsetenv("PYON_COM_DEVICES");
    }

    QImage sheet(520, 131, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QImage display1(104, 98, QImage::Format_RGB32);
    display1.fill(Qt::gray);
    const double copyNs = nsPerCall(20000, [&] {
        QPainter p(&display1);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(27, 15), sheet, QRect(417, 1, 50, 63));
    });
    Settings settings;
    RingState state;
    Quiet quiet;
    Ringer ringer(settings, state, quiet, quiet, quiet, quiet);
    const PoseSheet bells(sheet);
    report("ringingStep (bell, messages, quiet rule)",
           nsPerCall(20000,
                     [&] {
                         state.RingTicks = 100;
                         state.Ringing = true;
                         ringer.ringingStep(display1, bells);
                     }),
           copyNs, "a plain 50x63 copy");

    if (display) {
        X11CompanionLink link;
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const double roundTripNs = nsPerCall(
            200, [&] { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); });
        const QByteArray title = pyonproto::fuwa::kTitle;
        report("FindWindow, companion not running",
               nsPerCall(20, [&] { link.FindWindow(pyonproto::fuwa::kClass, &title); }),
               roundTripNs, "one X round trip");
        xcb_disconnect(c);
    }
    return 0;
}
