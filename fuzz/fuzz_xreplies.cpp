// The X property and window-tree readers, through a scripted server on a socket pair.
// Input: a first byte choosing the reader (FindWindow with or without a title, hasFrame,
// readShowState), then replies, each a length byte and that many bytes laid over a
// 32-byte reply whose length field is honest about what is sent; every other field,
// value and children counts included, is the input's. Checks: memory (the sanitizers
// see any read past a reply) and that every reader returns.
#include "FakeXServer.h"
#include "FuzzCheck.h"
#include "ReplyLengths.h"
#include "WindowFrame.h"
#include "pyonproto.h"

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
    switch (data[0] % 4) {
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
    }
    return 0;
}
