#include "pyonproto.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace pyonproto {
namespace {

// A property's bytes, or nothing when the window has no such property.
std::optional<std::string> Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                    xcb_atom_t type) {
    auto cookie = xcb_get_property(c, 0, w, property, type, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (reply == nullptr) return std::nullopt;
    std::optional<std::string> value;
    if (reply->type != XCB_NONE && reply->format == 8) {
        value = std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                            size_t(xcb_get_property_value_length(reply)));
    }
    std::free(reply);
    return value;
}

bool Matches(xcb_connection_t* c, const Atoms& atoms, xcb_window_t w,
             const std::string& windowClass, const std::string* title) {
    auto wmClass = Property(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!wmClass) return false;
    // WM_CLASS holds two zero-ended strings: the instance, then the class.
    size_t firstEnd = wmClass->find('\0');
    if (firstEnd == std::string::npos) return false;
    std::string cls = wmClass->substr(firstEnd + 1);
    if (size_t end = cls.find('\0'); end != std::string::npos) cls.resize(end);
    if (cls != windowClass) return false;
    if (title == nullptr) return true;
    auto name = Property(c, w, atoms.netWmName, atoms.utf8String);
    if (!name) name = Property(c, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
    return name && *name == *title;
}

xcb_window_t Search(xcb_connection_t* c, const Atoms& atoms, xcb_window_t parent, int depth,
                    const std::string& windowClass, const std::string* title) {
    auto cookie = xcb_query_tree(c, parent);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, cookie, nullptr);
    if (tree == nullptr) return 0;
    std::vector<xcb_window_t> children(xcb_query_tree_children(tree),
                                       xcb_query_tree_children(tree) +
                                           xcb_query_tree_children_length(tree));
    std::free(tree);
    for (xcb_window_t child : children) {
        if (Matches(c, atoms, child, windowClass, title)) return child;
        if (depth < 3) {
            if (xcb_window_t found = Search(c, atoms, child, depth + 1, windowClass, title)) {
                return found;
            }
        }
    }
    return 0;
}

bool SendClientMessage(xcb_connection_t* c, xcb_window_t to, xcb_atom_t type,
                       const uint32_t (&data)[5]) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = to;
    event.type = type;
    std::memcpy(event.data.data32, data, sizeof data);
    xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    return xcb_flush(c) > 0;
}

}  // namespace

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

Atoms InternAtoms(xcb_connection_t* c) {
    Atoms atoms;
    atoms.message = InternAtom(c, "_PYON_MESSAGE");
    atoms.reply = InternAtom(c, "_PYON_REPLY");
    atoms.buffer = InternAtom(c, "_PYON_BUFFER");
    atoms.utf8String = InternAtom(c, "UTF8_STRING");
    atoms.netWmName = InternAtom(c, "_NET_WM_NAME");
    return atoms;
}

bool Send(xcb_connection_t* c, const Atoms& atoms, xcb_window_t to, const Message& m) {
    const uint32_t data[5] = {m.number, uint32_t(m.wParam), uint32_t(m.lParam), m.replyWindow,
                              m.serial};
    return SendClientMessage(c, to, atoms.message, data);
}

bool SendReply(xcb_connection_t* c, const Atoms& atoms, xcb_window_t to, uint32_t serial,
               int32_t result) {
    const uint32_t data[5] = {serial, uint32_t(result), 0, 0, 0};
    return SendClientMessage(c, to, atoms.reply, data);
}

std::optional<Message> Decode(const Atoms& atoms, const xcb_client_message_event_t& event) {
    if (event.type != atoms.message || event.format != 32) return std::nullopt;
    const uint32_t* d = event.data.data32;
    return Message{d[0], int32_t(d[1]), int32_t(d[2]), d[3], d[4]};
}

xcb_window_t FindWindow(xcb_connection_t* c, const Atoms& atoms, const std::string& windowClass,
                        const std::string* title) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
    if (screen.rem == 0) return 0;
    return Search(c, atoms, screen.data->root, 1, windowClass, title);
}

}  // namespace pyonproto
