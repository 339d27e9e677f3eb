// Starts a program and tells how long after its start its window first shows a face: the
// time until a window of the given WM_CLASS instance is managed, and until the screen
// inside that window shows more than one colour (before that it shows the desktop's solid
// colour, then the window's white background). Looks every millisecond, for at most 10 s.
//
//   bench-first-face INSTANCE PROGRAM [ARG]...
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : XCB_NONE;
    std::free(r);
    return atom;
}

// The managed client whose WM_CLASS instance is `instance`, or 0.
xcb_window_t FindClient(xcb_connection_t* c, xcb_window_t root, xcb_atom_t clients,
                        const std::string& instance) {
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, clients, XCB_ATOM_WINDOW, 0, 1024), nullptr);
    if (list == nullptr) return 0;
    xcb_window_t found = 0;
    const int n = xcb_get_property_value_length(list) / 4;
    auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
    for (int i = 0; i < n && found == 0; ++i) {
        xcb_get_property_reply_t* cls = xcb_get_property_reply(
            c, xcb_get_property(c, 0, ids[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
        if (cls != nullptr) {
            const char* value = static_cast<const char*>(xcb_get_property_value(cls));
            const int length = xcb_get_property_value_length(cls);
            if (std::string(value, strnlen(value, size_t(length))) == instance) found = ids[i];
            std::free(cls);
        }
    }
    std::free(list);
    return found;
}

// True when the screen inside the window shows more than one colour.
bool ShowsFace(xcb_connection_t* c, xcb_window_t root, xcb_window_t window) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    bool face = false;
    if (g != nullptr && at != nullptr && g->width > 0 && g->height > 0) {
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, at->dst_x,
                                              at->dst_y, g->width, g->height, ~0u),
                                nullptr);
        if (image != nullptr && image->depth >= 24) {
            auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
            const int n = xcb_get_image_data_length(image) / 4;
            for (int i = 1; i < n && !face; ++i)
                face = (pixels[i] & 0xffffff) != (pixels[0] & 0xffffff);
        }
        std::free(image);
    }
    std::free(g);
    std::free(at);
    return face;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench-first-face INSTANCE PROGRAM [ARG]...\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t clients = Atom(c, "_NET_CLIENT_LIST");
    const std::string instance = argv[1];

    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    double managed = -1, face = -1;
    xcb_window_t window = 0;
    bool ended = false;  // the program ended by itself
    while (NowMs() - start < 10000) {
        if (window == 0) {
            window = FindClient(c, root, clients, instance);
            if (window != 0) managed = NowMs() - start;
        }
        if (window != 0 && ShowsFace(c, root, window)) {
            face = NowMs() - start;
            break;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) {
            ended = true;
            break;
        }
        usleep(1000);
    }
    if (!ended) kill(child, SIGTERM);
    // A program that does not end on SIGTERM is told of and killed, not waited for for ever.
    bool stopped = ended;
    for (const double asked = NowMs(); !stopped && NowMs() - asked < 5000; usleep(1000))
        stopped = waitpid(child, nullptr, WNOHANG) == child;
    if (!stopped) {
        std::fprintf(stderr, "bench-first-face: %s did not end within 5 s of SIGTERM\n", argv[2]);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    if (face < 0) {
        std::printf("no face within 10 s (%s; managed: %.1f ms)\n",
                    ended ? "the program ended first" : "still running", managed);
        return 1;
    }
    std::printf("%.1f %.1f\n", managed, face);
    return 0;
}
