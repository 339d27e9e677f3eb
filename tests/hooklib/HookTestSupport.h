#pragma once

// What the hook library's tests share: loading the library, a plain X connection of the
// test's own with the windows it makes, and counting the repaint requests that reach
// the test's "clock" window.
#include <dirent.h>
#include <dlfcn.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "WaitFor.h"
#include "XProperties.h"
#include "pyonproto.h"

namespace hooktest {

inline QString LibraryPath() { return QStringLiteral(PYON_PROGRAM_DIR "/libpyonhook.so"); }

// The five exports of one loaded copy of the library.
struct HookLibrary {
    void* handle = nullptr;
    uint32_t (*start)(uint32_t) = nullptr;
    int16_t (*setTopMost)(int16_t) = nullptr;
    int32_t (*proc)(int16_t, uint32_t, int32_t) = nullptr;
    int16_t (*getDanceFileName)(uint32_t, char*) = nullptr;
    int16_t (*wep)(int16_t) = nullptr;

    explicit HookLibrary(const QString& path) {
        handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return;
        start = reinterpret_cast<decltype(start)>(dlsym(handle, "PYONHOOKSTART"));
        setTopMost = reinterpret_cast<decltype(setTopMost)>(dlsym(handle, "PYONSETTOPMOST"));
        proc = reinterpret_cast<decltype(proc)>(dlsym(handle, "PYONHOOKPROC"));
        getDanceFileName =
            reinterpret_cast<decltype(getDanceFileName)>(dlsym(handle, "GETDANCEFILENAME"));
        wep = reinterpret_cast<decltype(wep)>(dlsym(handle, "WEP"));
    }
    ~HookLibrary() { Unload(); }
    HookLibrary(const HookLibrary&) = delete;
    HookLibrary& operator=(const HookLibrary&) = delete;
    bool Loaded() const { return handle && start && setTopMost && proc && getDanceFileName && wep; }
    void Unload() {
        if (handle != nullptr) dlclose(handle);
        handle = nullptr;
    }
};

// The threads of this process the library's watcher runs on.
inline int WatcherThreads() {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task->d_name));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "pyonhook-watch") {
            ++count;
        }
    }
    closedir(tasks);
    return count;
}

// Whether the number of watcher threads comes to `n`: a joined thread is still listed in
// /proc for a moment after the join has returned, until the kernel has reaped it.
inline bool WatcherThreadsBecome(int n) {
    return waitFor([n] { return WatcherThreads() == n; }, 3000);
}

class XServer {
  public:
    XServer() {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        atoms_ = pyonproto::internAtoms(c_);
        atomTable_ = AtomTable(c_);
    }
    ~XServer() { xcb_disconnect(c_); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Ok() const { return !xcb_connection_has_error(c_); }
    xcb_connection_t* connection() const { return c_; }
    xcb_window_t Root() const { return root_; }

    xcb_atom_t Atom(const char* name) { return atomTable_(name); }

    struct WindowOptions {
        xcb_window_t parent = XCB_NONE;  // the root when none
        int x = 50, y = 50, width = 120, height = 90;
        uint16_t border = 0;
        bool overrideRedirect = false;
        bool undecorated = false;  // asks the manager for no decorations (Motif hints)
        bool dialog = false;       // a dialog, transient for `transientFor`
        xcb_window_t transientFor = XCB_NONE;
    };

    xcb_window_t CreateWindow(const WindowOptions& o) {
        xcb_window_t w = xcb_generate_id(c_);
        const uint32_t values[] = {0xffffff, o.overrideRedirect ? 1u : 0u,
                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, o.parent ? o.parent : root_, int16_t(o.x),
                          int16_t(o.y), uint16_t(o.width), uint16_t(o.height), o.border,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        if (o.undecorated) {
            const uint32_t hints[5] = {1u << 1, 0, 0, 0, 0};
            xcb_atom_t motif = Atom("_MOTIF_WM_HINTS");
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, motif, motif, 32, 5, hints);
        }
        if (o.dialog) {
            const xcb_atom_t type = Atom("_NET_WM_WINDOW_TYPE_DIALOG");
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_WINDOW_TYPE"),
                                XCB_ATOM_ATOM, 32, 1, &type);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR,
                                XCB_ATOM_WINDOW, 32, 1, &o.transientFor);
        }
        xcb_map_window(c_, w);
        xcb_flush(c_);
        return w;
    }

    void Destroy(xcb_window_t w) {
        xcb_destroy_window(c_, w);
        xcb_flush(c_);
    }

    // A property as 32-bit words; nothing when the window has no such property or is gone.
    std::optional<std::vector<uint32_t>> Words(xcb_window_t w, xcb_atom_t property) {
        return readWords(c_, w, property);
    }

    bool Exists(xcb_window_t w) {
        xcb_generic_error_t* error = nullptr;
        pyonproto::Reply<xcb_get_geometry_reply_t> reply(
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), &error));
        pyonproto::Error failed(error);
        return reply != nullptr;
    }

    // The window's place on the screen and its size: x, y, width, height.
    std::optional<std::array<int, 4>> Geometry(xcb_window_t w) {
        // Both questions go out before the first answer is read.
        auto geometryCookie = xcb_get_geometry(c_, w);
        auto originCookie = xcb_translate_coordinates(c_, w, root_, 0, 0);
        pyonproto::Reply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(c_, geometryCookie, nullptr));
        pyonproto::Reply<xcb_translate_coordinates_reply_t> t(
            xcb_translate_coordinates_reply(c_, originCookie, nullptr));
        if (!g || !t) return std::nullopt;
        return std::array<int, 4>{t->dst_x, t->dst_y, g->width, g->height};
    }

    // Whether the manager has taken the window on and drawn what it draws around it.
    bool Managed(xcb_window_t w) {
        auto list = Words(root_, Atom("_NET_CLIENT_LIST"));
        if (!list || std::find(list->begin(), list->end(), w) == list->end()) return false;
        return Words(w, Atom("_NET_FRAME_EXTENTS")).has_value();
    }

    // An EWMH request to the manager about `w`.
    void AskManager(xcb_window_t w, const char* type, std::array<uint32_t, 5> data) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = Atom(type);
        std::memcpy(e.data.data32, data.data(), sizeof e.data.data32);
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
    }

    void MoveResize(xcb_window_t w, int x, int y, int width, int height) {
        const uint32_t values[] = {uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)};
        xcb_configure_window(c_, w,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        xcb_flush(c_);
    }

    // Counts the repaint requests (0x000F, wParam 0, lParam 0) that reached `clock` so far.
    int TakeRepaints(xcb_window_t clock) {
        int count = 0;
        while (pyonproto::Event e{xcb_poll_for_event(c_)}) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto* cm = reinterpret_cast<xcb_client_message_event_t*>(e.get());
                auto m = pyonproto::decode(atoms_, *cm);
                if (cm->window == clock && m && m->number == pyonproto::pyonclock::kRepaint &&
                    m->wParam == 0 && m->lParam == 0) {
                    ++count;
                }
            }
        }
        return count;
    }

    // Waits until the server has handled everything sent so far, then a little longer for
    // what another connection sent just before.
    void Settle(int ms) {
        pyonproto::Reply<xcb_get_input_focus_reply_t> synced(
            xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        QTest::qSleep(ms);
    }

  private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    AtomTable atomTable_;
    pyonproto::Atoms atoms_;
};

// A real second program with a framed window: an xterm that runs nothing but a sleep.
class Xterm {
  public:
    Xterm(XServer& display, const QString& windowClass) {
        process_.start(QStringLiteral("xterm"),
                       {QStringLiteral("-class"), windowClass, QStringLiteral("-geometry"),
                        QStringLiteral("40x8+200+150"), QStringLiteral("-e"),
                        QStringLiteral("sleep"), QStringLiteral("600")});
        const std::string cls = windowClass.toStdString();
        pyonproto::Atoms atoms = pyonproto::internAtoms(display.connection());
        waitFor(
            [&] {
                window_ = pyonproto::FindWindow(display.connection(), atoms, cls, nullptr);
                if (window_ == 0 || !display.Managed(window_)) return false;
                // Mapped by the manager (NormalState): before that it ignores requests
                // such as minimising.
                auto state = display.Words(window_, display.Atom("WM_STATE"));
                return state && !state->empty() && (*state)[0] == 1;
            },
            10000);
    }
    ~Xterm() {
        process_.kill();
        process_.waitForFinished(3000);
    }
    xcb_window_t Window() const { return window_; }
    QProcess& Process() { return process_; }

  private:
    QProcess process_;
    xcb_window_t window_ = 0;
};

}  // namespace hooktest
