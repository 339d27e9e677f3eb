#pragma once

// Whether a window "has a frame" the way the clock cares about: a window with a border
// or a caption bar, whose moves change what the desktop behind the clock looks like.
#include <xcb/xcb.h>

#include <optional>

namespace pyonhook {

struct FrameAtoms {
    xcb_atom_t wmState = XCB_NONE;        // WM_STATE (ICCCM): the manager has taken the window on
    xcb_atom_t frameExtents = XCB_NONE;   // _NET_FRAME_EXTENTS
    xcb_atom_t motifWmHints = XCB_NONE;   // _MOTIF_WM_HINTS
    xcb_atom_t netWmState = XCB_NONE;     // _NET_WM_STATE
    xcb_atom_t stateHidden = XCB_NONE;    // _NET_WM_STATE_HIDDEN
    xcb_atom_t stateMaxVert = XCB_NONE;   // _NET_WM_STATE_MAXIMIZED_VERT
    xcb_atom_t stateMaxHorz = XCB_NONE;   // _NET_WM_STATE_MAXIMIZED_HORZ
    xcb_atom_t netClientList = XCB_NONE;  // _NET_CLIENT_LIST
};

FrameAtoms internFrameAtoms(xcb_connection_t* c);

// The answer for a window that still exists; nothing when it cannot be looked at any more.
//   - override-redirect windows and windows that asked for no decorations: never;
//   - windows the manager has taken on: when it says it draws a frame around them
//     (_NET_FRAME_EXTENTS not all 0), or, where it says nothing, always;
//   - every other window (child windows, top-level windows without a manager): when X
//     itself draws a border around it.
std::optional<bool> hasFrame(xcb_connection_t* c, const FrameAtoms& atoms, xcb_window_t window);

// The window's minimised and maximised states, as the manager reports them.
struct ShowState {
    bool hidden = false;
    bool maximized = false;
    bool operator==(const ShowState&) const = default;
};
std::optional<ShowState> readShowState(xcb_connection_t* c, const FrameAtoms& atoms,
                                       xcb_window_t window);

}  // namespace pyonhook
