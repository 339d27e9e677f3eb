// What the clock asks of window managers and compositors, and how it reads the stacking
// order they make.
#include <xcb/shape.h>
#include <xcb/xcb_icccm.h>

#include <QElapsedTimer>
#include <QRegion>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <vector>

#include "pyonproto.h"
#include "x11/PropertyReads.h"
#include "x11/X11Desktop.h"
#include "x11/Xwayland.h"

namespace pyon::x11 {
namespace {

// _NET_WM_STATE's actions.
constexpr uint32_t kStateRemove = 0;
constexpr uint32_t kStateAdd = 1;
// How deep below a root's child a client may lie (frame, a wrapper of the frame's, the client).
constexpr int kFrameDepth = 3;
// _NET_WM_DESKTOP for a window on every desktop.
constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
// _NET_WM_MOVERESIZE: a move with the pointer.
constexpr uint32_t kMoveResizeMove = 8;
// The source a request to the manager names (_NET_WM_STATE's, _NET_WM_MOVERESIZE's): an
// application.
constexpr uint32_t kSourceApplication = 1;
// How often the button is looked at while the manager moves the window, and how long a
// move may last before the clock takes its window back all the same.
constexpr int kDropPollMs = 30;
constexpr qint64 kManagerMoveBoundMs = 120'000;
// The X11 managers that leave a client's configure requests of a mapped window unanswered
// (the window stays where it is), as they name themselves.
constexpr const char* kManagersIgnoringMoves[] = {"wlroots wm", "Weston WM"};
// The X11 managers of compositors that honour a client's moves but tell the pointer, for
// a moment after each, from where the window stood before it: mutter's (also as GNOME
// Shell) and KWin's measure a motion from the window's place on their screen, which
// follows an X move only at a later frame, and Xwayland adds the place X already has, so
// the pointer seems ahead of or behind where it is by the moves between. A client's own
// drag then runs ahead of the pointer or lags it and, once the pointer rests, stays there;
// these managers get the drag.
constexpr const char* kManagersLaggingMoves[] = {"Mutter", "GNOME Shell", "KWin"};

// The name the running window manager gives itself (its _NET_SUPPORTING_WM_CHECK window's
// _NET_WM_NAME). A few round trips.
std::optional<QByteArray> managerName(xcb_connection_t* c, xcb_window_t root) {
    const std::vector<uint32_t> check = readWords(
        c, root, pyonproto::internAtom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1);
    if (check.size() != 1) return std::nullopt;
    const std::optional<PropertyText> name = readText(
        c, check[0], pyonproto::internAtom(c, "_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 256);
    if (!name) return std::nullopt;
    return name->bytes;
}

template <size_t N>
bool namedAmong(const std::optional<QByteArray>& name, const char* const (&known)[N]) {
    return name && std::any_of(std::begin(known), std::end(known),
                               [&](const char* k) { return *name == k; });
}

std::vector<xcb_atom_t> atomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    return readWords(c, window, property, XCB_ATOM_ATOM, 1024);
}

void setAtomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                 const std::vector<xcb_atom_t>& atoms) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.data());
}

void setCardinal(xcb_connection_t* c, xcb_window_t window, const char* name, uint32_t value) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, pyonproto::internAtom(c, name),
                        XCB_ATOM_CARDINAL, 32, 1, &value);
}

// A request about `window` to whoever manages the root's children, as EWMH asks it: a
// 32-bit client message sent to the root.
void askManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                const std::array<uint32_t, 5>& data) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = type;
    std::copy(data.begin(), data.end(), m.data.data32);
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
}

}  // namespace

void X11Desktop::prepareForManagers(WindowId window) {
    // Without WM_TAKE_FOCUS and with the input hint false (Qt sets it for a window that
    // takes no focus) a window manager has no way to give the clock the keyboard.
    const xcb_atom_t protocols = pyonproto::internAtom(c_, "WM_PROTOCOLS");
    const xcb_atom_t takeFocus = pyonproto::internAtom(c_, "WM_TAKE_FOCUS");
    std::vector<xcb_atom_t> offered = atomList(c_, window, protocols);
    offered.erase(std::remove(offered.begin(), offered.end(), takeFocus), offered.end());
    setAtomList(c_, window, protocols, offered);
    xcb_icccm_wm_hints_t hints{};
    const std::vector<uint32_t> had =
        readWords(c_, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, sizeof hints / 4);
    std::copy(had.begin(), had.end(), reinterpret_cast<uint32_t*>(&hints));
    xcb_icccm_wm_hints_set_input(&hints, 0);
    hints.flags &= ~uint32_t(XCB_ICCCM_WM_HINT_X_URGENCY);  // never asks for attention
    xcb_icccm_set_wm_hints(c_, window, &hints);
    // A user time of 0 asks the window manager not to activate the window when it maps.
    setCardinal(c_, window, "_NET_WM_USER_TIME", 0);
    // picom and compton draw no shadow for a window that asks for none this way.
    setCardinal(c_, window, "_COMPTON_SHADOW", 0);
    markAsDeskAccessory(window);
}

void X11Desktop::markAsDeskAccessory(WindowId window) {
    // A clock on the desk, not a program being worked with: no entry in the task list,
    // the pager, GNOME's dash or its overview (which also keeps GNOME from telling that
    // the clock "is ready" when it maps without the focus), and on every workspace. Read
    // by the window manager when it takes the window on; Qt's own states for the map are
    // added to these.
    std::vector<xcb_atom_t> state = atomList(c_, window, netWmState_);
    for (const char* name :
         {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY"}) {
        const xcb_atom_t atom = pyonproto::internAtom(c_, name);
        if (std::find(state.begin(), state.end(), atom) == state.end()) state.push_back(atom);
    }
    const xcb_atom_t attention = pyonproto::internAtom(c_, "_NET_WM_STATE_DEMANDS_ATTENTION");
    state.erase(std::remove(state.begin(), state.end(), attention), state.end());
    setAtomList(c_, window, netWmState_, state);
    setCardinal(c_, window, "_NET_WM_DESKTOP", kAllDesktops);
    deskAccessory_ = window;
}

void X11Desktop::declineAttention(WindowId window) {
    const xcb_atom_t attention = pyonproto::internAtom(c_, "_NET_WM_STATE_DEMANDS_ATTENTION");
    const std::vector<xcb_atom_t> state = atomList(c_, window, netWmState_);
    if (std::find(state.begin(), state.end(), attention) == state.end()) return;
    askManager(c_, root_, window, netWmState_, {kStateRemove, attention, 0, kSourceApplication});
    xcb_flush(c_);
}

bool X11Desktop::managed(WindowId window) { return clientInside(c_, wmState_, window, 0) != 0; }

void X11Desktop::setKeepAbove(WindowId window, bool above) {
    if (c_ == nullptr) return;
    if (!managed(window)) {
        // The window manager that takes the window on reads what it asks for here.
        std::vector<xcb_atom_t> state = atomList(c_, window, netWmState_);
        state.erase(std::remove(state.begin(), state.end(), netWmStateAbove_), state.end());
        if (above) state.push_back(netWmStateAbove_);
        setAtomList(c_, window, netWmState_, state);
    }
    if (viewable(window)) {
        // Once a window manager holds the window the state is its to change, on request.
        askManager(c_, root_, window, netWmState_,
                   {above ? kStateAdd : kStateRemove, netWmStateAbove_, 0, kSourceApplication});
    }
    xcb_flush(c_);
}

bool X11Desktop::setShape(WindowId window, const QRegion* region) {
    if (c_ == nullptr) return false;
    if (shape_ < 0) {
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_shape_id);
        // PYONCLOCK_NO_SHAPE=1 captures the round face instead, as on a server without
        // SHAPE (for a display that draws cut-out windows wrongly).
        shape_ = ext != nullptr && ext->present &&
                         qEnvironmentVariableIntValue("PYONCLOCK_NO_SHAPE") == 0
                     ? 1
                     : 0;
    }
    if (shape_ == 0) return false;
    if (region == nullptr) {
        outline_->set(window, nullptr);
        return true;
    }
    std::vector<FaceOutline::Rect> rects;
    // The outline is the 1x picture's; on a scaled screen each pixel is n x n.
    for (const QRect& logical : *region) {
        const QRect r = toDevice(logical);
        rects.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    outline_->set(window, &rects);
    return true;
}

WindowId X11Desktop::topOf(RootStacking& stacking) {
    // A window manager's windows of its own hold no client and do not count; without a
    // window manager no window holds one, and the topmost mapped window is the top.
    WindowId topmost = 0;
    auto& children = stacking.children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (!child->mapped || child->overrideRedirect) continue;
        if (topmost == 0) topmost = child->id;
        if (child->client == 0) child->client = clientInside(c_, wmState_, child->id, kFrameDepth);
        if (child->client != 0) return child->client;
    }
    return topmost;
}

bool managerIgnoresClientMoves(xcb_connection_t* c, xcb_window_t root) {
    return namedAmong(managerName(c, root), kManagersIgnoringMoves);
}

void X11Desktop::learnManager() {
    if (managerIgnoresMoves_ >= 0) return;
    const std::optional<QByteArray> name = managerName(c_, root_);
    managerIgnoresMoves_ = namedAmong(name, kManagersIgnoringMoves);
    // Only through Xwayland: on an X server the pointer is the server's own.
    managerTakesDrags_ =
        managerIgnoresMoves_ || (namedAmong(name, kManagersLaggingMoves) && runsOnXwayland(c_));
}

bool X11Desktop::managerIgnoresMoves() {
    learnManager();
    return managerIgnoresMoves_ == 1;
}

bool X11Desktop::moveWithManager(WindowId window, QPoint pointer, std::function<void()> dropped) {
    if (c_ == nullptr) return false;
    learnManager();
    if (!managerTakesDrags_) return false;
    // The press gave the clock the pointer; the manager can take it only once it is let go.
    xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
    const QPoint at = toDevice(pointer);
    askManager(c_, root_, window, pyonproto::internAtom(c_, "_NET_WM_MOVERESIZE"),
               {uint32_t(at.x()), uint32_t(at.y()), kMoveResizeMove, XCB_BUTTON_INDEX_1,
                kSourceApplication});
    xcb_flush(c_);
    // The manager tells no one when its move ends: the end is the button let go.
    if (dropWatch_ == nullptr) dropWatch_ = std::make_unique<QTimer>();
    dropWatch_->disconnect();
    dropWatch_->setInterval(kDropPollMs);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(dropWatch_.get(), &QTimer::timeout, [this, since, dropped] {
        pyonproto::Reply<xcb_query_pointer_reply_t> p(
            xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr));
        if (p && (p->mask & XCB_BUTTON_MASK_1) != 0 && since->elapsed() < kManagerMoveBoundMs)
            return;
        dropWatch_->stop();
        dropped();
    });
    dropWatch_->start();
    return true;
}

bool X11Desktop::moveTo(WindowId window, QPoint to) {
    if (c_ == nullptr) return false;
    // sway's manager answers a move request of a mapped window by centring it again,
    // over the place its user gave it (a for_window rule); weston's leaves it where it is.
    // (Before the map the window moves itself, and asks nothing of a manager.)
    if (managerIgnoresMoves()) return true;
    const QPoint device = toDevice(to);
    const int32_t place[] = {device.x(), device.y()};
    xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    xcb_flush(c_);
    return true;
}

}  // namespace pyon::x11
