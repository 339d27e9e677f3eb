#pragma once

// The window messages of the clock's family on X11: finding a window by class and
// title, and sending a message as a ClientMessage of type _PYON_MESSAGE. Plain xcb,
// so the hook library, the clock and the companion stand-ins all speak it alike.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pyonmessages.h"

namespace pyonproto {

// Holds what xcb hands over to be freed (a reply, an event, an error) and frees it once.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;
using Event = Reply<xcb_generic_event_t>;
using Error = Reply<xcb_generic_error_t>;

// Interns every atom with all the requests sent before the first answer is read: one
// round trip however many there are. An atom that cannot be interned (a broken
// connection) is XCB_NONE.
struct AtomRequest {
    xcb_atom_t* atom;
    const char* name;
};
void internAtoms(xcb_connection_t* c, std::initializer_list<AtomRequest> requests);

struct Atoms {
    xcb_atom_t message = XCB_NONE;  // _PYON_MESSAGE
    xcb_atom_t reply = XCB_NONE;    // _PYON_REPLY
    xcb_atom_t buffer = XCB_NONE;   // _PYON_BUFFER
    xcb_atom_t utf8String = XCB_NONE;
    xcb_atom_t netWmName = XCB_NONE;
};

Atoms internAtoms(xcb_connection_t* c);

// One atom by name (one round trip); XCB_NONE when the connection is broken.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name);

struct Message {
    uint32_t number = 0;
    int32_t wParam = 0;
    int32_t lParam = 0;
    xcb_window_t replyWindow = 0;
    uint32_t serial = 0;
};

// Sends `m` to `to` (propagate false, event mask 0) and flushes. Answers false when the
// connection is broken; a window that no longer exists is an X error, not a failure here.
bool send(xcb_connection_t* c, const Atoms& atoms, xcb_window_t to, const Message& m);

// Sends a reply (type _PYON_REPLY) for the message with `serial`.
bool sendReply(xcb_connection_t* c, const Atoms& atoms, xcb_window_t to, uint32_t serial,
               int32_t result);

// The message carried by a ClientMessage event, when it is one of ours.
std::optional<Message> decode(const Atoms& atoms, const xcb_client_message_event_t& event);

// The first window (depth-first over the root's tree, down to three levels below it)
// whose WM_CLASS class part is `windowClass` and, when `title` is given, whose title
// (_NET_WM_NAME, else WM_NAME) is `title`, byte for byte. 0 when there is none.
xcb_window_t FindWindow(xcb_connection_t* c, const Atoms& atoms, const std::string& windowClass,
                        const std::string* title);

// Every such window, in the same order, `most` of them at the most.
std::vector<xcb_window_t> findWindows(xcb_connection_t* c, const Atoms& atoms,
                                      const std::string& windowClass, const std::string* title,
                                      size_t most = SIZE_MAX);

}  // namespace pyonproto
