#include "WindowFrame.h"

#include "ReplyLengths.h"
#include "pyonproto.h"

namespace pyonhook {
namespace {

using pyonproto::Error;
using pyonproto::Reply;

xcb_get_property_cookie_t askWords(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    // Only sends the request; take() collects the answer. Any property type is accepted, the
    // property is not deleted, and at most 64 words are fetched.
    return xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64);
}

// The property's 32-bit words; empty when the window has no such property.
struct Words {
    // Kept apart from count, because a property can exist and hold no words.
    bool present = false;
    const uint32_t* data = nullptr;
    int count = 0;
};
Words readWords(xcb_get_property_reply_t* reply) {
    Words words;
    const pyonproto::PropertyValue value = pyonproto::propertyValue(reply);
    if (!value.present() || value.format != 32) return words;
    words.present = true;
    words.data = value.words().data();
    words.count = int(value.words().size());
    return words;
}

// The answer to one property question; `gone` is set when the window no longer exists.
Reply<xcb_get_property_reply_t> take(xcb_connection_t* c, xcb_get_property_cookie_t cookie,
                                     bool* gone = nullptr) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, &error));
    Error failed(error);
    // Set on an error and never cleared, so several calls can share one flag. A property that is
    // merely missing is not an error; it comes back as a reply of type XCB_NONE.
    if (failed && gone != nullptr) *gone = true;
    return reply;
}

}  // namespace

FrameAtoms internFrameAtoms(xcb_connection_t* c) {
    FrameAtoms atoms;
    pyonproto::internAtoms(c, {{&atoms.wmState, "WM_STATE"},
                               {&atoms.frameExtents, "_NET_FRAME_EXTENTS"},
                               {&atoms.motifWmHints, "_MOTIF_WM_HINTS"},
                               {&atoms.netWmState, "_NET_WM_STATE"},
                               {&atoms.stateHidden, "_NET_WM_STATE_HIDDEN"},
                               {&atoms.stateMaxVert, "_NET_WM_STATE_MAXIMIZED_VERT"},
                               {&atoms.stateMaxHorz, "_NET_WM_STATE_MAXIMIZED_HORZ"},
                               {&atoms.netClientList, "_NET_CLIENT_LIST"}});
    return atoms;
}

std::optional<bool> hasFrame(xcb_connection_t* c, const FrameAtoms& atoms, xcb_window_t window) {
    // Every question goes out before the first answer is read: one round trip in all.
    auto attributesCookie = xcb_get_window_attributes(c, window);
    auto geometryCookie = xcb_get_geometry(c, window);
    auto motifCookie = askWords(c, window, atoms.motifWmHints);
    auto stateCookie = askWords(c, window, atoms.wmState);
    auto extentsCookie = askWords(c, window, atoms.frameExtents);

    // A window gone meanwhile answers errors instead; they are dropped with the holders.
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, &error));
    Error attributesError(error);
    error = nullptr;
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, &error));
    Error geometryError(error);
    auto motif = take(c, motifCookie);
    auto state = take(c, stateCookie);
    auto extents = take(c, extentsCookie);
    // Only these two replies decide whether the window could be asked; a missing property is an
    // ordinary answer.
    if (!attributes || !geometry) return std::nullopt;

    // Override-redirect windows bypass the window manager, so nobody gives them a frame.
    if (attributes->override_redirect) return false;
    // Motif hints: flags, functions, decorations, ...; bit 1 of flags says decorations counts.
    constexpr uint32_t kDecorationsGiven = 1u << 1;
    Words hints = readWords(motif.get());
    // Words 2, 0, 0 say that decorations are given and are none, so there is no frame. With 2, 0,
    // 1 or 1, 0, 0 the hints settle nothing and the checks below decide.
    if (hints.count >= 3 && (hints.data[0] & kDecorationsGiven) && hints.data[2] == 0) {
        return false;
    }
    // WM_STATE is set by a window manager, so its presence marks a managed window. Extents of 0,
    // 0, 0, 0 then mean no frame, while 1, 1, 24, 1 mean one; with fewer than four words a frame
    // is assumed.
    if (readWords(state.get()).present) {
        Words frame = readWords(extents.get());
        if (frame.count < 4) return true;
        return (frame.data[0] | frame.data[1] | frame.data[2] | frame.data[3]) != 0;
    }
    // Without a manager's mark, only the window's own X border can count as a frame.
    return geometry->border_width > 0;
}

std::optional<ShowState> readShowState(xcb_connection_t* c, const FrameAtoms& atoms,
                                       xcb_window_t window) {
    auto netCookie = askWords(c, window, atoms.netWmState);
    auto icccmCookie = askWords(c, window, atoms.wmState);
    bool gone = false;
    auto net = take(c, netCookie, &gone);
    auto icccm = take(c, icccmCookie, &gone);
    // Without this a vanished window would read as neither hidden nor maximised, and the watcher
    // could take that for a change of state.
    if (gone) return std::nullopt;

    ShowState show;
    Words states = readWords(net.get());
    for (int i = 0; i < states.count; ++i) {
        if (states.data[i] == atoms.stateHidden) show.hidden = true;
        // One direction is enough: a window maximised only vertically counts as maximised.
        if (states.data[i] == atoms.stateMaxVert || states.data[i] == atoms.stateMaxHorz) {
            show.maximized = true;
        }
    }
    constexpr uint32_t kIconicState = 3;
    Words wmState = readWords(icccm.get());
    // Either source can say hidden, which covers managers that set only the older WM_STATE
    // property.
    if (wmState.count >= 1 && wmState.data[0] == kIconicState) show.hidden = true;
    return show;
}

}  // namespace pyonhook
