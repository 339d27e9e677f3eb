#include "Watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "ReplyLengths.h"

namespace pyonhook {
namespace {

// Set by run for its own thread, so current() answers null on other threads and after the loop has
// ended.
thread_local Watcher* currentWatcher = nullptr;

// Reparenting managers nest clients a level or two deep; a deeper tree is not a frame.
constexpr int kMaxFrameDepth = 8;

}  // namespace

std::unique_ptr<Watcher> Watcher::start(xcb_window_t clockWindow, HookProc proc) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        // xcb_connect hands back a connection object even when it failed, and that object still
        // has to be released.
        xcb_disconnect(connection);
        return nullptr;
    }
    // From here the watcher owns the connection, so each early return below also closes the pipe
    // and disconnects through the destructor.
    std::unique_ptr<Watcher> watcher(new Watcher(connection, clockWindow, proc));
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The display string may name a screen other than the first: for screen 1 the iterator steps
    // once. Running out of screens leaves rem at 0.
    for (int i = 0; i < screenNumber && screen.rem > 0; ++i) xcb_screen_next(&screen);
    if (screen.rem == 0) return nullptr;
    watcher->root_ = screen.data->root;
    if (!watcher->prepare()) return nullptr;
    try {
        watcher->thread_ = std::thread(&Watcher::run, watcher.get());
        // Named from here, so that it carries its name from the moment start returns.
        pthread_setname_np(watcher->thread_.native_handle(), "pyonhook-watch");
    } catch (const std::system_error&) {
        return nullptr;
    }
    return watcher;
}

Watcher::Watcher(xcb_connection_t* connection, xcb_window_t clockWindow, HookProc proc)
    : connection_(connection), clock_(clockWindow), proc_(proc) {}

Watcher::~Watcher() {
    // The flag is set before the byte is written, so the worker finds it set when it wakes. It
    // also keeps events still queued from reaching the hook procedure. The destructor must run on
    // another thread, since a thread cannot join itself.
    stopping_ = true;
    if (thread_.joinable()) {
        // The thread sleeps in poll(); a byte on the pipe is what wakes it.
        ssize_t written;
        do {
            written = write(wake_[1], "x", 1);
        } while (written < 0 && errno == EINTR);
        thread_.join();
    }
    // Only after the join: until then the worker may still be polling these descriptors. They stay
    // at -1 when the pipe was never made.
    for (int fd : wake_) {
        if (fd >= 0) close(fd);
    }
    xcb_disconnect(connection_);
}

Watcher* Watcher::current() { return currentWatcher; }

bool Watcher::prepare() {
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    atoms_ = internFrameAtoms(connection_);
    messageAtoms_ = pyonproto::internAtoms(connection_);
    // Children of the root: the managers' frames and unmanaged windows. Property changes
    // of the root: the manager's list of the windows it manages.
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Root events are selected before the client list and the geometries are read. A change in
    // between then arrives as an event; the other way round it would be lost.
    pyonproto::Error error(xcb_request_check(
        connection_,
        xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &rootMask)));
    if (error) return false;
    // Windows already open are taken in silently, since nothing has happened to them yet.
    syncClients(false);
    rememberGeometries();
    // A clock missing from the manager's list gets no entry from track. Its frame is mapped here,
    // so that isClock also recognises moves reported for the frame.
    if (clock_ != XCB_NONE && !clients_.contains(clock_)) {
        xcb_window_t top = topLevelOf(clock_);
        if (top != clock_) clientInFrame_[top] = clock_;
    }
    xcb_flush(connection_);
    return !xcb_connection_has_error(connection_);
}

void Watcher::run() {
    currentWatcher = this;
    pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (!stopping_) {
        // The queue is emptied before sleeping because poll() sees only the socket. Waiting for a
        // reply inside a handler can make xcb read events into its own queue, and those would
        // otherwise lie there until new traffic came.
        while (pyonproto::Event event{xcb_poll_for_event(connection_)}) {
            if (!stopping_) handle(event.get());
        }
        // A broken connection (the display went away) ends the watcher without a word.
        if (xcb_connection_has_error(connection_) || stopping_) break;
        xcb_flush(connection_);
        int ready = poll(fds, 2, -1);
        // An interrupted poll is no failure: the loop goes round, checks the flag and polls again.
        if (ready < 0 && errno != EINTR) break;
        if (fds[1].revents != 0) break;
    }
    currentWatcher = nullptr;
}

void Watcher::handle(const xcb_generic_event_t* event) {
    // The top bit marks events sent by another client with SendEvent; masking it off gives both
    // kinds the same case.
    switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            // Only what the root tells: a client's own notices repeat its frame's moves.
            // Raising or activating another window restacks it without moving it: that
            // changes nothing behind the clock.
            if (e->event != root_) break;
            if (movedOrSized(e->window, {e->x, e->y, e->width, e->height, e->border_width}))
                report(0, clientOf(e->window));
            break;
        }
        case XCB_CREATE_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            // Storing the geometry at creation lets a first ConfigureNotify that only restacks the
            // window compare equal instead of passing as a move.
            if (e->parent == root_)
                geometry_[e->window] = {e->x, e->y, e->width, e->height, e->border_width};
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
            // A managed client is unmapped both when minimised and when closed; the
            // manager's state and list changes tell the two apart, so only windows the
            // manager does not look after count as closed here.
            if (e->event == root_ && !clients_.contains(e->window) &&
                !clientInFrame_.contains(e->window)) {
                report(4, e->window);
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            geometry_.erase(e->window);
            if (clients_.contains(e->window)) {
                // The client may be destroyed before the manager updates its list. closed()
                // forgets it, so the later list change does not report it again.
                closed(e->window);
            } else if (auto frame = clientInFrame_.find(e->window); frame != clientInFrame_.end()) {
                // The frame went first: a client still tracked in it counts as closed. If closed()
                // has already emptied the frame, this is XCB_NONE, which is no tracked client, and
                // nothing is reported.
                xcb_window_t client = frame->second;
                clientInFrame_.erase(frame);
                if (clients_.contains(client)) closed(client);
            } else if (e->event == root_) {
                report(4, e->window);
            }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            if (e->event != root_) break;
            geometry_.erase(e->window);  // known again at its next ConfigureNotify
            // The old frame's entry goes before the new one is made; otherwise moves of the old
            // frame would still be reported as this client's.
            std::erase_if(clientInFrame_,
                          [&](const auto& entry) { return entry.second == e->window; });
            xcb_window_t top = e->parent == root_ ? e->window : topLevelOf(e->window);
            if (top != e->window) clientInFrame_[top] = e->window;
            if (auto client = clients_.find(e->window); client != clients_.end()) {
                client->second.frame = top;
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (e->window == root_) {
                if (e->atom == atoms_.netClientList) syncClients(true);
                break;
            }
            auto client = clients_.find(e->window);
            if (client == clients_.end()) break;
            if (e->atom == atoms_.netWmState || e->atom == atoms_.wmState) {
                auto show = readShowState(connection_, atoms_, e->window);
                // A manager may change both state properties for one action, giving two events.
                // Comparing with the stored state keeps the second quiet when it reads the same.
                // No answer means the window is gone, which the closing paths deal with.
                if (show && *show != client->second.show) {
                    client->second.show = *show;
                    report(1, e->window);
                }
            } else if (e->atom == atoms_.frameExtents || e->atom == atoms_.motifWmHints) {
                if (auto framed = hasFrame(connection_, atoms_, e->window)) {
                    // Kept current while the window lives, because framed() relies on it once the
                    // window has closed.
                    framed_[e->window] = *framed;
                }
            }
            break;
        }
        default:
            break;  // errors about windows gone meanwhile, and everything else
    }
}

void Watcher::rememberGeometries() {
    pyonproto::Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return;
    const auto children = pyonproto::treeChildren(tree.get());
    const int count = int(children.size());
    // All questions first, then the answers: one round trip for the whole desktop.
    std::vector<xcb_get_geometry_cookie_t> cookies;
    cookies.reserve(size_t(count));
    for (int i = 0; i < count; ++i) cookies.push_back(xcb_get_geometry(connection_, children[i]));
    for (int i = 0; i < count; ++i) {
        pyonproto::Reply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(connection_, cookies[size_t(i)], nullptr));
        if (g) geometry_[children[i]] = {g->x, g->y, g->width, g->height, g->border_width};
    }
}

// Compares and stores in one step, so the next notice is measured against this one. A window known
// at x 10 and told again at x 10 gives false; told at x 12 with the same size it gives true, and
// 12 is remembered.
bool Watcher::movedOrSized(xcb_window_t rootChild, const Geometry& now) {
    auto [known, added] = geometry_.try_emplace(rootChild, now);
    if (added) return true;  // never seen before: it may well have moved
    const bool changed = !(known->second == now);
    known->second = now;
    return changed;
}

void Watcher::syncClients(bool report) {
    auto cookie =
        xcb_get_property(connection_, 0, root_, atoms_.netClientList, XCB_ATOM_WINDOW, 0, 1u << 16);
    pyonproto::Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_, cookie, nullptr));
    std::unordered_set<xcb_window_t> listed;
    const auto windows = pyonproto::propertyValue(reply.get()).words();
    listed.insert(windows.begin(), windows.end());

    std::vector<xcb_window_t> gone;
    for (const auto& [window, client] : clients_) {
        if (!listed.contains(window)) gone.push_back(window);
    }
    for (xcb_window_t window : gone) {
        if (report) {
            closed(window);
        } else {
            clients_.erase(window);
        }
    }
    for (xcb_window_t window : listed) {
        if (!clients_.contains(window)) track(window);
    }
}

void Watcher::track(xcb_window_t window) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Selected before the window's state is read, so that a later change arrives as an event.
    // Event masks are kept per X connection, so the window's own program keeps its selection. If
    // the window is already gone, the error comes through the event queue and handle ignores it.
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    Client client;
    client.frame = topLevelOf(window);
    if (client.frame != window) clientInFrame_[client.frame] = window;
    client.show = readShowState(connection_, atoms_, window).value_or(ShowState{});
    if (auto framed = hasFrame(connection_, atoms_, window)) framed_[window] = *framed;
    clients_[window] = client;
}

void Watcher::closed(xcb_window_t window) {
    // Reported before anything is forgotten: the hook procedure may call framed() with code 4,
    // which needs the remembered answer that is erased below.
    report(4, window);
    // The frame stays known, holding no client, until it is destroyed itself, so that the
    // manager taking it down is not taken for another window's changes.
    if (auto client = clients_.find(window); client != clients_.end()) {
        auto frame = clientInFrame_.find(client->second.frame);
        if (frame != clientInFrame_.end() && frame->second == window) frame->second = XCB_NONE;
        clients_.erase(client);
    }
    framed_.erase(window);
}

// XCB_NONE comes from clientOf for a frame whose client has closed. The hook procedure runs right
// here on the worker, so no further event is handled until it returns.
void Watcher::report(int16_t code, xcb_window_t window) {
    if (window == XCB_NONE || isClock(window)) return;
    proc_(code, window, 0);
}

bool Watcher::framed(xcb_window_t window, int16_t code) {
    auto known = framed_.find(window);
    if (code == 4 && known != framed_.end()) return known->second;
    if (auto live = hasFrame(connection_, atoms_, window)) {
        // Stored for tracked clients only, since closed() is what removes the entry again. When
        // the window no longer answers, the last known value serves, or false if there is none.
        if (clients_.contains(window)) framed_[window] = *live;
        return *live;
    }
    return known != framed_.end() && known->second;
}

// Climbs parent by parent, one round trip each. With client 0x50 in 0x40 in 0x30 under the root,
// the third query meets the root and 0x30 is the answer. A failed query or too deep a tree gives
// the window itself, as if it had no frame.
xcb_window_t Watcher::topLevelOf(xcb_window_t window) {
    xcb_window_t at = window;
    for (int depth = 0; depth < kMaxFrameDepth; ++depth) {
        pyonproto::Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, at), nullptr));
        if (!tree) return window;
        const xcb_window_t parent = tree->parent;
        if (parent == root_ || parent == XCB_NONE) return at;
        at = parent;
    }
    return window;
}

xcb_window_t Watcher::clientOf(xcb_window_t rootChild) const {
    auto frame = clientInFrame_.find(rootChild);
    return frame != clientInFrame_.end() ? frame->second : rootChild;
}

bool Watcher::isClock(xcb_window_t window) const {
    // Matches the clock's own window and the frame holding it; without a clock window nothing
    // matches.
    return clock_ != XCB_NONE && (window == clock_ || clientOf(window) == clock_);
}

}  // namespace pyonhook
