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
    "usage: pyon-fuwafuwa [--hang] [--stamp] [--endless] [--pattern NAME]...\n"
    "                     [--pattern-hex HEX]...\n"
    "  A window of class TEMARI'S_FUWAFUWA titled ぴょんぴょん that offers four motion\n"
    "  patterns, answers the listing (0x0fb8, 0x0fb9), plays the pattern asked for by\n"
    "  0x0464 and prints each message it receives as 'NUMBER WPARAM LPARAM'.\n"
    "  --hang  never read a message (to show that the clock does not wait for it)\n"
    "  --stamp  end each line with ' @MS', the steady clock's milliseconds when it was read\n"
    "  --pattern NAME, --pattern-hex HEX  offer these patterns instead (the bytes as\n"
    "          given, up to 29 of them, so a test can offer names that are not text)\n"
    "  --endless  never end the listing with -1: name after name, p0, p1, ...\n";

struct Pattern {
    std::string name;   // as the listing gives it (UTF-8, at most 29 bytes)
    std::string latin;  // as the window shows it
};
// A pattern's place in this list is its number: the listing gives the names in this order, and a
// play request picks one by index. The redraw in main matches its motions to those indexes, so
// reordering the list changes which motion a name gets. It is not const because main may replace
// it, before any message is read.
std::vector<Pattern> kPatterns = {
    {"ぴょんぴょん", "pyonpyon"},
    {"ふわふわ", "fuwafuwa"},
    {"くるくる", "kurukuru"},
    {"ジャンプ", "jump"},
};

constexpr uint16_t kWidth = 160, kHeight = 100;
constexpr int kFrames = 15;  // a pattern plays for 15 frames of 100 ms

// Takes two digits a byte and drops an odd one at the end: "e38182" gives three bytes, "e38" only
// 0xe3. Testing hex[i] first keeps hex[i + 1] from reading past the terminating NUL.
std::string fromHex(const char* hex) {
    std::string bytes;
    for (size_t i = 0; hex[i] != 0 && hex[i + 1] != 0; i += 2)
        bytes.push_back(char(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // The pattern options are this stand-in's own; the rest are the stand-ins' common ones.
    std::vector<char*> common = {argv[0]};
    std::vector<Pattern> given;
    bool endless = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // As the last argument, either option has no value to take and falls through to the common
        // ones, so parseOptions gets to see it.
        if ((arg == "--pattern" || arg == "--pattern-hex") && i + 1 < argc) {
            std::string name = arg == "--pattern" ? argv[++i] : fromHex(argv[++i]);
            // The cut counts bytes, not characters: ten kana of three bytes each make 30, so the
            // tenth loses its last byte.
            given.push_back({name.substr(0, 29), "pattern"});
        } else if (arg == "--endless") {
            endless = true;
        } else {
            common.push_back(argv[i]);
        }
    }
    if (!given.empty()) kPatterns = given;
    standin::Options options = standin::parseOptions(int(common.size()), common.data(), kUsage);
    standin::Window window("pyon-fuwafuwa", fuwa::kClass, fuwa::kTitle, kWidth, kHeight);
    if (!window.ok()) {
        std::fputs("pyon-fuwafuwa: cannot open the X display\n", stderr);
        return 1;
    }
    // Does not return, so nothing below runs and no message is answered. The window already exists
    // by now, so it can still be found.
    if (options.hang) window.hang();
    window.stampLines(options.stamp);

    size_t next = 0;   // the next name the listing gives
    int playing = -1;  // the pattern being played, -1 when resting
    int frame = 0;
    // Draws purely from `playing` and `frame`, so an exposure in mid-pattern repeats the current
    // picture without moving it on.
    auto redraw = [&] {
        window.clear(0x203020);
        const int ground = 70;
        int x = 80, y = ground;
        // `playing` comes straight from a message, so it is checked against the list before it is
        // used as an index; a number past the end gets the "pattern ?" text and a figure standing
        // still.
        if (playing >= 0 && playing < int(kPatterns.size())) {
            // Runs from 0 to 14/15, as frame 15 is never drawn.
            const double t = double(frame) / kFrames;
            switch (playing) {
                case 0:
                    // Three hops, since the absolute sine touches zero at each third of the time:
                    // frame 0 gives y = 70, frame 3 gives 42, frame 5 is back at 70.
                    y = ground - int(30 * std::fabs(std::sin(t * 3 * M_PI)));
                    break;
                case 1:
                    x = 30 + int(100 * t);
                    y = ground - 15 - int(10 * std::sin(t * 4 * M_PI));
                    break;
                case 2:
                    // Two turns of radius 25 around (80, 45), whose lowest point, 45 + 25, just
                    // reaches the ground at 70.
                    x = 80 + int(25 * std::cos(t * 4 * M_PI));
                    y = 45 + int(25 * std::sin(t * 4 * M_PI));
                    break;
                default:
                    y = ground - int(50 * std::sin(t * M_PI));
                    break;
            }
            window.text(4, 14, kPatterns[size_t(playing)].latin, 0xffffff);
        } else if (playing >= 0) {
            window.text(4, 14, "pattern ?" + std::to_string(playing), 0xffffff);
        } else {
            window.text(4, 14, "fuwafuwa", 0x88aa88);
        }
        window.Line(0, ground + 8, kWidth, ground + 8, 0x668866);
        window.dot(x, y, 8, 0xffffff);
        window.dot(x - 4, y - 12, 3, 0xffffff);  // two ears
        window.dot(x + 4, y - 12, 3, 0xffffff);
        window.flush();
    };
    auto onMessage = [&](const pyonproto::Message& m) {
        int32_t result = 0;
        if (m.number == fuwa::kListRestart) {
            next = 0;
        } else if (m.number == fuwa::kListNext) {
            if (next < kPatterns.size() || endless) {
                if (m.replyWindow != 0) {
                    const std::string name =
                        next < kPatterns.size() ? kPatterns[next].name : "p" + std::to_string(next);
                    // The name goes out before the reply on the same connection. The server
                    // handles one client's requests in order, so the property is in place when the
                    // reply arrives.
                    xcb_change_property(window.connection(), XCB_PROP_MODE_REPLACE, m.replyWindow,
                                        window.atoms().buffer, window.atoms().utf8String, 8,
                                        uint32_t(name.size()), name.data());
                }
                // Advances even when no reply window was given, so such a request still uses up a
                // name.
                ++next;
            } else {
                // `next` stays where it is, so further requests keep getting the end mark until a
                // restart.
                result = fuwa::kListEnd;
            }
        } else if (m.number == fuwa::kPlay) {
            // A request in mid-pattern starts over at frame 0, and wakeAfter replaces the pending
            // wait, so two plays never run side by side.
            playing = m.wParam;
            frame = 0;
            window.wakeAfter(100);
            redraw();
        }
        if (m.replyWindow != 0) {
            pyonproto::sendReply(window.connection(), window.atoms(), m.replyWindow, m.serial,
                                 result);
        }
    };
    auto onTimer = [&] {
        if (playing == -1) return;
        // Frames 1 to 14 are drawn here; the fifteenth call, about 1.5 seconds after the request,
        // returns to rest and asks for no further wait, which stops the animation.
        if (++frame >= kFrames) {
            playing = -1;
        } else {
            window.wakeAfter(100);
        }
        redraw();
    };
    return window.run(onMessage, redraw, onTimer);
}
