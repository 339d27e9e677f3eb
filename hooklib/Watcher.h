#pragma once

// The window-change watcher: a worker thread with an X connection of its own that turns
// what the window manager does to other windows into calls of the hook procedure.
#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <unordered_map>

#include "WindowFrame.h"
#include "pyonproto.h"

namespace pyonhook {

class Watcher {
  public:
    // The hook procedure the watcher calls: code 0 moved or sized, 1 minimised or
    // maximised, 4 closed; the window is the client window (never its frame).
    using HookProc = int32_t (*)(int16_t code, uint32_t window, int32_t lParam);

    // Connects to the display and starts watching; nothing when there is no display.
    // Windows are already being watched when this returns.
    static std::unique_ptr<Watcher> start(xcb_window_t clockWindow, HookProc proc);
    // Wakes the thread and waits for it to end.
    ~Watcher();
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // The watcher whose thread is running the caller, if any.
    static Watcher* current();

    // Called on the watcher's thread: whether `window` has a frame. A closed window can no
    // longer be asked, and a withdrawn one has already lost what made it framed, so for
    // code 4 what was known while it was shown decides.
    bool framed(xcb_window_t window, int16_t code);
    xcb_connection_t* connection() const { return connection_; }
    const pyonproto::Atoms& messageAtoms() const { return messageAtoms_; }

  private:
    struct Client {
        xcb_window_t frame = XCB_NONE;  // the child of the root holding it (itself if none)
        ShowState show;
    };
    // Where a child of the root stands; a restack alone leaves it as it is.
    struct Geometry {
        int16_t x = 0, y = 0;
        uint16_t width = 0, height = 0, border = 0;
        bool operator==(const Geometry&) const = default;
    };

    Watcher(xcb_connection_t* connection, xcb_window_t clockWindow, HookProc proc);
    bool prepare();
    void run();
    void handle(const xcb_generic_event_t* event);
    void syncClients(bool report);
    void rememberGeometries();
    // Whether a ConfigureNotify moved or sized the window, rather than only restacked it.
    bool movedOrSized(xcb_window_t rootChild, const Geometry& now);
    void track(xcb_window_t client);
    void closed(xcb_window_t client);
    void report(int16_t code, xcb_window_t window);
    xcb_window_t topLevelOf(xcb_window_t window);
    // The client a child of the root stands for: the client in it (none once that has
    // closed), or the window itself.
    xcb_window_t clientOf(xcb_window_t rootChild) const;
    bool isClock(xcb_window_t window) const;

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t clock_;
    HookProc proc_;
    FrameAtoms atoms_;
    pyonproto::Atoms messageAtoms_;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::unordered_map<xcb_window_t, Client> clients_;
    std::unordered_map<xcb_window_t, xcb_window_t> clientInFrame_;
    std::unordered_map<xcb_window_t, bool> framed_;        // the last answer seen while alive
    std::unordered_map<xcb_window_t, Geometry> geometry_;  // of the root's children
    std::thread thread_;
};

}  // namespace pyonhook
