// The X property and window-tree readers, through a scripted server on a socket
// pair. Input: a first byte choosing the reader (FindWindow with or without a
// title, hasFrame, readShowState; the clock's own: a property's words, a
// property's text, the client inside a window, the root's stacking order), then
// replies, each a length byte and that many bytes laid over a 32-byte reply
// whose length field is honest about what is sent; every other field, value and
// children counts included, is the input's. Checks: memory (the sanitizers see
// any read past a reply), that every reader returns, and that what the clock's
// readers give was really in the reply.
#include "FakeXServer.h"
#include "FuzzCheck.h"
#include "ReplyLengths.h"
#include "WindowFrame.h"
#include "pyonproto.h"
#include "x11/PropertyReads.h"
#include "x11/RootStacking.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<std::string> replies;
    for (size_t at = 1; at < size && replies.size() < 64;) {
        const size_t length = data[at++];
        std::string r(reinterpret_cast<const char*>(data) + at, std::min(length, size - at));
        at += r.size();
        r.resize(std::max<size_t>(32, (r.size() + 3) / 4 * 4), '\0');
        r[0] = 1;
        fakex::Put32(r, 4, uint32_t((r.size() - 32) / 4));
        replies.push_back(std::move(r));
    }

    fakex::Server server(replies);
    xcb_connection_t* c = server.connection();
    if (c == nullptr || xcb_connection_has_error(c)) return 0;
    pyonproto::Atoms atoms;
    atoms.utf8String = 301;
    atoms.netWmName = 302;
    pyonhook::FrameAtoms frame;
    frame.wmState = 401;
    frame.frameExtents = 402;
    frame.motifWmHints = 403;
    frame.netWmState = 404;
    frame.stateHidden = 405;
    frame.stateMaxVert = 406;
    frame.stateMaxHorz = 407;
    const std::string title = "\xe3\x81\xb4\xe3\x82\x87\xe3\x82\x93";
    // What the first reply holds after its 32 bytes.
    const size_t firstHolds = replies.empty() ? 0 : replies[0].size() - 32;
    switch (data[0] % 8) {
        case 0:
            (void)pyonproto::FindWindow(c, atoms, "TEMARI_ChildPyonPyon", nullptr);
            break;
        case 1:
            (void)pyonproto::FindWindow(c, atoms, "TEMARI'S_FUWAFUWA", &title);
            break;
        case 2:
            (void)pyonhook::hasFrame(c, frame, 0x200);
            break;
        case 3:
            (void)pyonhook::readShowState(c, frame, 0x200);
            break;
        case 4: {
            const auto words = pyon::x11::readWords(c, 0x200, 501);
            FUZZ_CHECK(words.size() * 4 <= firstHolds && words.size() <= 64,
                       "words past the reply");
            break;
        }
        case 5: {
            const auto text = pyon::x11::readText(c, 0x200, 502);
            FUZZ_CHECK(!text || size_t(text->bytes.size()) <= firstHolds, "text past the reply");
            break;
        }
        case 6:
            (void)pyon::x11::clientInside(c, frame.wmState, 0x200, 3);
            break;
        case 7: {
            pyon::x11::RootStacking stacking;
            if (stacking.read(c, fakex::kRoot))
                FUZZ_CHECK(stacking.children().size() * 4 <= firstHolds, "children past the reply");
            break;
        }
    }
    return 0;
}
