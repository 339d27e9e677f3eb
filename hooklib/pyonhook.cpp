#include "pyonhook.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "DancePicker.h"
#include "Watcher.h"
#include "WindowFrame.h"
#include "pyonproto.h"

// Library-wide values. Everything here is trivially destructible on purpose: at process
// exit the C++ static destructors run before the library's destructor function, which
// still needs all of it to stop the watcher.
namespace {

char instance[PATH_MAX] = "";  // the library's own file
std::atomic<uint32_t> clockWindow{0};
std::atomic<int16_t> topmostFlag{0};
std::atomic<uint32_t> watcherHandle{0};

std::mutex watcherLock;
pyonhook::Watcher* watcher = nullptr;
uint32_t watchersStarted = 0;

// Calls that do not come from the watcher's thread (the hook procedure called directly)
// look at windows through a connection of their own, opened at the first such call.
std::mutex directLock;
xcb_connection_t* direct = nullptr;
pyonhook::FrameAtoms directFrameAtoms;
pyonproto::Atoms directMessageAtoms;

void stopWatcher() {
    std::lock_guard lock(watcherLock);
    delete watcher;
    watcher = nullptr;
    watcherHandle = 0;
}

xcb_connection_t* directConnection() {
    if (direct != nullptr && xcb_connection_has_error(direct)) {
        xcb_disconnect(direct);
        direct = nullptr;
    }
    if (direct == nullptr) {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        direct = c;
        directFrameAtoms = pyonhook::internFrameAtoms(c);
        directMessageAtoms = pyonproto::internAtoms(c);
    }
    return direct;
}

void askClockToRepaint(xcb_connection_t* c, const pyonproto::Atoms& atoms) {
    const uint32_t clock = clockWindow;
    if (clock == 0) return;
    pyonproto::send(c, atoms, clock,
                    pyonproto::Message{pyonproto::pyonclock::kRepaint, 0, 0, 0, 0});
}

// The time of day in seconds; tests pin it through PYONHOOK_TEST_TIME.
int64_t now() {
    if (const char* pinned = std::getenv("PYONHOOK_TEST_TIME")) {
        char* end = nullptr;
        errno = 0;
        long long value = std::strtoll(pinned, &end, 10);
        if (errno == 0 && end != pinned && *end == '\0') return value;
    }
    return int64_t(std::time(nullptr));
}

// The library entry: the library's own file, found from one of its own functions.
__attribute__((constructor)) void libraryEntry() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryEntry), &info) == 0 || info.dli_fname == nullptr) {
        return;
    }
    // A library loaded by a relative path is named relative to the folder it was loaded
    // from, which the program may leave later.
    instance[0] = '\0';
    if (info.dli_fname[0] != '/') {
        if (getcwd(instance, sizeof instance) == nullptr) instance[0] = '\0';
        size_t used = std::strlen(instance);
        if (used > 0 && used + 1 < sizeof instance && instance[used - 1] != '/') {
            instance[used] = '/';
            instance[used + 1] = '\0';
        }
    }
    size_t used = std::strlen(instance);
    if (used + std::strlen(info.dli_fname) + 1 > sizeof instance) {
        instance[0] = '\0';
        return;
    }
    std::strcpy(instance + used, info.dli_fname);
}

// Unloading the library without WEP (dlclose, or the program ending) must still stop the
// watcher: its thread runs code of this library.
__attribute__((destructor)) void libraryExit() {
    stopWatcher();
    std::lock_guard lock(directLock);
    if (direct != nullptr) xcb_disconnect(direct);
    direct = nullptr;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) uint32_t PYONHOOKSTART(uint32_t window) {
    std::lock_guard lock(watcherLock);
    // A second start replaces the watcher instead of leaving two running.
    delete watcher;
    watcher = nullptr;
    watcherHandle = 0;
    clockWindow = window;
    watcher = pyonhook::Watcher::start(window, &PYONHOOKPROC).release();
    if (watcher != nullptr) {
        if (++watchersStarted == 0) watchersStarted = 1;
        watcherHandle = watchersStarted;
    }
    return watcherHandle;
}

__attribute__((visibility("default"))) int16_t PYONSETTOPMOST(int16_t flag) {
    topmostFlag = flag;
    return flag;
}

// There is no next hook to pass the event on to on X11: the window manager has already
// done what it was asked by the time we hear of it, so the answer is always 0.
__attribute__((visibility("default"))) int32_t PYONHOOKPROC(int16_t code, uint32_t wParam,
                                                            int32_t) {
    if ((code != 0 && code != 1 && code != 4) || topmostFlag == 0) return 0;
    if (pyonhook::Watcher* own = pyonhook::Watcher::current()) {
        if (own->framed(wParam, code)) askClockToRepaint(own->connection(), own->messageAtoms());
        return 0;
    }
    std::lock_guard lock(directLock);
    xcb_connection_t* c = directConnection();
    if (c == nullptr) return 0;
    if (pyonhook::hasFrame(c, directFrameAtoms, wParam).value_or(false)) {
        askClockToRepaint(c, directMessageAtoms);
    }
    // Nobody reads this connection's events; the errors about windows gone would pile up.
    while (pyonproto::Event event{xcb_poll_for_event(c)}) {
    }
    return 0;
}

__attribute__((visibility("default"))) int16_t GETDANCEFILENAME(uint32_t, char* buffer) {
    return pyonhook::pickDanceFile(instance, now(), buffer);
}

__attribute__((visibility("default"))) int16_t WEP(int16_t) {
    stopWatcher();
    return 1;
}
}
