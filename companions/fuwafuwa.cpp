// pyon-fuwafuwa: a stand-in for the ふわっふわりん companion. It offers four motion
// patterns, answers the clock's pattern listing, plays (draws) the pattern it is asked
// for and prints every message it receives, one line each.
#include <cmath>
#include <string>
#include <vector>

#include "StandIn.h"

namespace {

namespace fuwa = pyonproto::fuwa;

constexpr const char* kUsage =
    "usage: pyon-fuwafuwa [--hang]\n"
    "  A window of class TEMARI'S_FUWAFUWA titled ぴょんぴょん that offers four motion\n"
    "  patterns, answers the listing (0x0fb8, 0x0fb9), plays the pattern asked for by\n"
    "  0x0464 and prints each message it receives as 'NUMBER WPARAM LPARAM'.\n"
    "  --hang  never read a message (to show that the clock does not wait for it)\n";

struct Pattern {
    std::string name;   // as the listing gives it (UTF-8, at most 29 bytes)
    std::string latin;  // as the window shows it
};
const std::vector<Pattern> kPatterns = {
    {"ぴょんぴょん", "pyonpyon"},
    {"ふわふわ", "fuwafuwa"},
    {"くるくる", "kurukuru"},
    {"ジャンプ", "jump"},
};

constexpr uint16_t kWidth = 160, kHeight = 100;
constexpr int kFrames = 15;  // a pattern plays for 15 frames of 100 ms

}  // namespace

int main(int argc, char** argv) {
    standin::Options options = standin::ParseOptions(argc, argv, kUsage);
    standin::Window window("pyon-fuwafuwa", fuwa::kClass, fuwa::kTitle, kWidth, kHeight);
    if (!window.ok()) {
        std::fputs("pyon-fuwafuwa: cannot open the X display\n", stderr);
        return 1;
    }
    if (options.hang) window.Hang();

    size_t next = 0;   // the next name the listing gives
    int playing = -1;  // the pattern being played, -1 when resting
    int frame = 0;
    auto redraw = [&] {
        window.Clear(0x203020);
        const int ground = 70;
        int x = 80, y = ground;
        if (playing >= 0 && playing < int(kPatterns.size())) {
            const double t = double(frame) / kFrames;
            switch (playing) {
                case 0:
                    y = ground - int(30 * std::fabs(std::sin(t * 3 * M_PI)));
                    break;
                case 1:
                    x = 30 + int(100 * t);
                    y = ground - 15 - int(10 * std::sin(t * 4 * M_PI));
                    break;
                case 2:
                    x = 80 + int(25 * std::cos(t * 4 * M_PI));
                    y = 45 + int(25 * std::sin(t * 4 * M_PI));
                    break;
                default:
                    y = ground - int(50 * std::sin(t * M_PI));
                    break;
            }
            window.Text(4, 14, kPatterns[size_t(playing)].latin, 0xffffff);
        } else if (playing >= 0) {
            window.Text(4, 14, "pattern ?" + std::to_string(playing), 0xffffff);
        } else {
            window.Text(4, 14, "fuwafuwa", 0x88aa88);
        }
        window.Line(0, ground + 8, kWidth, ground + 8, 0x668866);
        window.Dot(x, y, 8, 0xffffff);
        window.Dot(x - 4, y - 12, 3, 0xffffff);  // two ears
        window.Dot(x + 4, y - 12, 3, 0xffffff);
        window.Flush();
    };
    auto onMessage = [&](const pyonproto::Message& m) {
        int32_t result = 0;
        if (m.number == fuwa::kListRestart) {
            next = 0;
        } else if (m.number == fuwa::kListNext) {
            if (next < kPatterns.size()) {
                if (m.replyWindow != 0) {
                    const std::string& name = kPatterns[next].name;
                    xcb_change_property(window.connection(), XCB_PROP_MODE_REPLACE, m.replyWindow,
                                        window.atoms().buffer, window.atoms().utf8String, 8,
                                        uint32_t(name.size()), name.data());
                }
                ++next;
            } else {
                result = fuwa::kListEnd;
            }
        } else if (m.number == fuwa::kPlay) {
            playing = m.wParam;
            frame = 0;
            window.WakeAfter(100);
            redraw();
        }
        if (m.replyWindow != 0) {
            pyonproto::SendReply(window.connection(), window.atoms(), m.replyWindow, m.serial,
                                 result);
        }
    };
    auto onTimer = [&] {
        if (playing == -1) return;
        if (++frame >= kFrames) {
            playing = -1;
        } else {
            window.WakeAfter(100);
        }
        redraw();
    };
    return window.Run(onMessage, redraw, onTimer);
}
