#pragma once

// Other windows' properties and trees as the clock's X11 side reads them: each a round
// trip, and each taking only what the reply really holds (pyonproto's checked reader,
// ReplyLengths.h), so a server whose counts lie makes a value absent, never read on past
// the reply.
#include <xcb/xcb.h>

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace pyon::x11 {

// A format-32 value's items (atoms, windows, cardinals), at most `maxWords` of them; empty
// when the window has none, of another format, or of another type than `type` asks.
std::vector<uint32_t> readWords(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY,
                                uint32_t maxWords = 64);
std::vector<uint32_t> wordsOf(const xcb_get_property_reply_t* reply);

// A format-8 value (a string) and its type, up to `maxBytes`; nothing when the window has
// none or one of another format.
struct PropertyText {
    xcb_atom_t type = XCB_NONE;
    QByteArray bytes;
};
std::optional<PropertyText> readText(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                     xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY,
                                     uint32_t maxBytes = 4096);
std::optional<PropertyText> textOf(const xcb_get_property_reply_t* reply);

// The client `window` stands for: itself when it holds WM_STATE (`wmState`), else the first
// one found down to `depth` levels below it, topmost first; 0 when none. A round trip a window.
xcb_window_t clientInside(xcb_connection_t* c, xcb_atom_t wmState, xcb_window_t window, int depth);

}  // namespace pyon::x11
