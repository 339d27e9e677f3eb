/*
 * Finds windows by class and title over plain xcb, and packs messages and their answers into
 * ClientMessage events. A search walks the window tree, reads the class of each window found, then
 * reads titles for those whose class matches. Each batch of requests goes out before its first
 * answer is read, so the time taken grows with the number of batches, not of windows. The Atoms
 * from internAtoms must be filled in first, because the title search, both senders and decode
 * depend on them. Nothing is kept between calls, and a window that vanishes midway gives no reply
 * and drops out of the result.
 */
#include "pyonproto.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ReplyLengths.h"

namespace pyonproto {
namespace {

// A property's bytes from its reply, or nothing when the window has no such property.
std::optional<std::string> text(const xcb_get_property_reply_t* reply) {
    // A format-8 property that is there but holds no bytes gives an empty string, not nullopt, so
    // findWindows does not go on to WM_NAME when _NET_WM_NAME is merely empty.
    const PropertyValue value = propertyValue(reply);
    if (!value.present() || value.format != 8) return std::nullopt;
    return std::string(value.text().data(), value.text().size());
}

// The class part of WM_CLASS: the second of its two zero-ended strings.
std::optional<std::string> classPart(const std::string& wmClass) {
    // For "pyonclock", zero, "PyonClock", zero, the first zero is at 9, so the class starts at 10
    // and is cut at the second zero. A value with no zero has no class part, and the nullopt
    // compares unequal to every class name.
    size_t firstEnd = wmClass.find('\0');
    if (firstEnd == std::string::npos) return std::nullopt;
    std::string cls = wmClass.substr(firstEnd + 1);
    if (size_t end = cls.find('\0'); end != std::string::npos) cls.resize(end);
    return cls;
}

xcb_get_property_cookie_t ask(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                              xcb_atom_t type) {
    // The length counts 32-bit units, so 1024 asks for at most 4096 bytes and a longer value is
    // cut there. The 0 before the window means the property is not deleted by reading it.
    return xcb_get_property(c, 0, w, property, type, 0, 1024);
}

// The windows down to three levels below the root, in the order of a depth-first walk.
// Each level's trees are asked for all at once, so the walk costs three round trips
// however many windows there are.
std::vector<xcb_window_t> windowsBelow(xcb_connection_t* c, xcb_window_t root) {
    std::unordered_map<xcb_window_t, std::vector<xcb_window_t>> children;
    std::vector<xcb_window_t> level{root};
    for (int depth = 1; depth <= 3 && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(level.size());
        for (xcb_window_t w : level) cookies.push_back(xcb_query_tree(c, w));
        std::vector<xcb_window_t> next;
        for (size_t i = 0; i < level.size(); ++i) {
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookies[i], nullptr));
            // A window destroyed since its parent was listed gives no reply; it stays in its
            // parent's list but gets no children.
            if (!tree) continue;
            const auto listed = treeChildren(tree.get());
            std::vector<xcb_window_t> list(listed.begin(), listed.end());
            // Copied into `next` before `list` is moved from; the other way round the next level
            // would be empty.
            next.insert(next.end(), list.begin(), list.end());
            children[level[i]] = std::move(list);
        }
        level = std::move(next);
    }
    // The walk goes no deeper than the levels asked for: a server that lists a window among
    // its own descendants would otherwise send it round in circles.
    std::vector<xcb_window_t> order;
    // The lambda takes itself as `self` because it cannot name itself while its type is still
    // being deduced. A parent is listed before its children, and siblings keep the server's
    // bottom-first order.
    auto walk = [&](auto& self, xcb_window_t parent, int depth) -> void {
        auto found = children.find(parent);
        if (depth > 3 || found == children.end()) return;
        for (xcb_window_t child : found->second) {
            order.push_back(child);
            self(self, child, depth + 1);
        }
    };
    walk(walk, root, 1);
    return order;
}

bool sendClientMessage(xcb_connection_t* c, xcb_window_t to, xcb_atom_t type,
                       const uint32_t (&data)[5]) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = to;
    event.type = type;
    // The array reference fixes the size at five items, so these 20 bytes exactly fill data32.
    std::memcpy(event.data.data32, data, sizeof data);
    xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // The flush reports on the connection only. The send is unchecked, so an X error about the
    // target window arrives later, among the events.
    return xcb_flush(c) > 0;
}

}  // namespace

void internAtoms(xcb_connection_t* c, std::initializer_list<AtomRequest> requests) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(requests.size());
    for (const AtomRequest& r : requests) {
        // The 0 makes the server create an atom it does not know yet, so the name need not have
        // been used by another client before.
        cookies.push_back(xcb_intern_atom(c, 0, uint16_t(std::strlen(r.name)), r.name));
    }
    size_t i = 0;
    for (const AtomRequest& r : requests) {
        // Answers are matched to requests by position, so both loops must go through the list in
        // the same order.
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i++], nullptr));
        *r.atom = reply ? reply->atom : XCB_NONE;
    }
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_atom_t atom = XCB_NONE;
    internAtoms(c, {{&atom, name}});
    return atom;
}

Atoms internAtoms(xcb_connection_t* c) {
    Atoms atoms;
    internAtoms(c, {{&atoms.message, kMessageAtom},
                    {&atoms.reply, kReplyAtom},
                    {&atoms.buffer, kBufferAtom},
                    {&atoms.utf8String, "UTF8_STRING"},
                    {&atoms.netWmName, "_NET_WM_NAME"}});
    return atoms;
}

bool send(xcb_connection_t* c, const Atoms& atoms, xcb_window_t to, const Message& m) {
    // This order is the wire format: decode reads the same five slots back, and a change in one
    // needs the same change in the other.
    const uint32_t data[5] = {m.number, uint32_t(m.wParam), uint32_t(m.lParam), m.replyWindow,
                              m.serial};
    return sendClientMessage(c, to, atoms.message, data);
}

bool sendReply(xcb_connection_t* c, const Atoms& atoms, xcb_window_t to, uint32_t serial,
               int32_t result) {
    // A reply puts the serial first and the result second, unlike a message, whose serial comes
    // last.
    const uint32_t data[5] = {serial, uint32_t(result), 0, 0, 0};
    return sendClientMessage(c, to, atoms.reply, data);
}

std::optional<Message> decode(const Atoms& atoms, const xcb_client_message_event_t& event) {
    if (event.type != atoms.message || event.format != 32) return std::nullopt;
    const uint32_t* d = event.data.data32;
    return Message{d[0], int32_t(d[1]), int32_t(d[2]), d[3], d[4]};
}

xcb_window_t FindWindow(xcb_connection_t* c, const Atoms& atoms, const std::string& windowClass,
                        const std::string* title) {
    const std::vector<xcb_window_t> found = findWindows(c, atoms, windowClass, title, 1);
    return found.empty() ? 0 : found.front();
}

std::vector<xcb_window_t> findWindows(xcb_connection_t* c, const Atoms& atoms,
                                      const std::string& windowClass, const std::string* title,
                                      size_t most) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
    // Only the first screen's root is searched.
    if (screen.rem == 0) return {};
    const std::vector<xcb_window_t> windows = windowsBelow(c, screen.data->root);

    // Every window's class in one round trip, then the titles of those of the class.
    std::vector<xcb_get_property_cookie_t> classCookies;
    classCookies.reserve(windows.size());
    for (xcb_window_t w : windows)
        classCookies.push_back(ask(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING));
    std::vector<xcb_window_t> ofTheClass;
    for (size_t i = 0; i < windows.size(); ++i) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, classCookies[i], nullptr));
        auto wmClass = text(reply.get());
        if (wmClass && classPart(*wmClass) == windowClass) ofTheClass.push_back(windows[i]);
    }
    if (title == nullptr) {
        // The cut comes after all class replies are read, so `most` shortens the answer and not
        // the work.
        if (ofTheClass.size() > most) ofTheClass.resize(most);
        return ofTheClass;
    }

    struct TitleCookies {
        xcb_get_property_cookie_t netWmName, wmName;
    };
    std::vector<TitleCookies> titleCookies;
    titleCookies.reserve(ofTheClass.size());
    for (xcb_window_t w : ofTheClass) {
        titleCookies.push_back({ask(c, w, atoms.netWmName, atoms.utf8String),
                                ask(c, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY)});
    }
    std::vector<xcb_window_t> found;
    for (size_t i = 0; i < ofTheClass.size(); ++i) {
        // Every reply is taken, so none is left behind on the connection.
        Reply<xcb_get_property_reply_t> net(
            xcb_get_property_reply(c, titleCookies[i].netWmName, nullptr));
        Reply<xcb_get_property_reply_t> old(
            xcb_get_property_reply(c, titleCookies[i].wmName, nullptr));
        // WM_NAME counts only when _NET_WM_NAME gave no text at all; a _NET_WM_NAME that differs
        // from the title is not rescued by a WM_NAME that matches.
        auto name = text(net.get());
        if (!name) name = text(old.get());
        // The limit is tested here instead of ending the loop, so the remaining cookies still get
        // their replies collected.
        if (found.size() < most && name && *name == *title) found.push_back(ofTheClass[i]);
    }
    return found;
}

}  // namespace pyonproto
