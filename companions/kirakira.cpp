// pyon-kirakira: a stand-in for the きらきら companion. It sparkles on each stroke the
// clock announces and prints every message it receives, one line each.
#include <cmath>

#include "StandIn.h"

namespace {

namespace kira = pyonproto::kira;

constexpr const char* kUsage =
    "usage: pyon-kirakira [--hang] [--stamp]\n"
    "  A window of class TEMARI_ChildPyonPyon that sparkles on the clock's strokes and\n"
    "  prints each message it receives as 'NUMBER WPARAM LPARAM' (0x0c02 0 0).\n"
    "  --hang  never read a message (to show that the clock does not wait for it)\n"
    "  --stamp  end each line with ' @MS', the steady clock's milliseconds when it was read\n";

constexpr uint16_t kSize = 120;

// A start message leads to Ringing, and a tick to Stroke or Between. The timer drops either of
// those back to Ringing, and the end message leads to Idle from any state.
enum class Show { Idle, Ringing, Stroke, Between };

}  // namespace

int main(int argc, char** argv) {
    standin::Options options = standin::parseOptions(argc, argv, kUsage);
    standin::Window window("pyon-kirakira", kira::kClass, "きらきら", kSize, kSize);
    if (!window.ok()) {
        std::fputs("pyon-kirakira: cannot open the X display\n", stderr);
        return 1;
    }
    // Does not return, so the window stays as created and the message loop below is never entered.
    if (options.hang) window.hang();
    window.stampLines(options.stamp);

    Show show = Show::Idle;
    auto redraw = [&] {
        window.clear(0x101030);
        const int c = kSize / 2;
        if (show == Show::Stroke) {
            // An eight-pointed sparkle: long rays on the axes, short ones between.
            for (int i = 0; i < 8; ++i) {
                // Steps of 45 degrees, so even values of i lie on the axes and odd ones on the
                // diagonals: i = 1 ends 19 pixels across and 19 down from the centre.
                const double a = i * M_PI / 4;
                const int r = i % 2 == 0 ? 50 : 28;
                window.Line(c, c, c + int(r * std::cos(a)), c + int(r * std::sin(a)), 0xffee44,
                            i % 2 == 0 ? 3 : 2);
            }
            window.dot(c, c, 8, 0xffffff);
        } else if (show == Show::Between) {
            for (int i = 0; i < 4; ++i) {
                // The added eighth of a turn puts the four dots on the diagonals, 21 pixels from
                // the centre each way.
                const double a = i * M_PI / 2 + M_PI / 4;
                window.dot(c + int(30 * std::cos(a)), c + int(30 * std::sin(a)), 3, 0xaaaa55);
            }
        } else if (show == Show::Ringing) {
            window.dot(c, c, 4, 0xaaaa55);
        }
        window.text(4, kSize - 4, show == Show::Idle ? "kirakira" : "kirakira *", 0xffffff);
        window.flush();
    };
    auto onMessage = [&](const pyonproto::Message& m) {
        if (m.number == kira::kStart) {
            show = Show::Ringing;
        } else if (m.number == kira::kTick) {
            show = m.wParam == kira::kStroke ? Show::Stroke : Show::Between;
            // Replaces an earlier wait, so a tick that comes within 400 ms of the last one gets
            // its full time on screen.
            window.wakeAfter(400);
        } else if (m.number == kira::kEnd) {
            show = Show::Idle;
        }
        // Any message that names a reply window is answered, with 0, even one whose number is not
        // handled above. The reply is sent before the drawing, so the sender does not wait for
        // that.
        if (m.replyWindow != 0) {
            pyonproto::sendReply(window.connection(), window.atoms(), m.replyWindow, m.serial, 0);
        }
        redraw();
    };
    auto onTimer = [&] {
        // The end message does not cancel a pending wait, so the timer may fire when `show` is
        // already Idle. The test leaves Idle alone; without it the window would go back to Ringing
        // after the end.
        if (show == Show::Stroke || show == Show::Between) show = Show::Ringing;
        redraw();
    };
    return window.run(onMessage, redraw, onTimer);
}
