// Samples a window's picture about once a millisecond for a number of seconds and prints,
// for each new picture, the moment it was first seen (CLOCK_MONOTONIC, microseconds; the
// middle of the GetImage round trip) and the round trip's length. Driven by
// bench/clock/frame-times.
//
//   bench-frame-sampler WINDOW SECONDS
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

int64_t nowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WINDOW SECONDS\n", argv[0]);
        return 2;
    }
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const int64_t end = nowUs() + int64_t(std::atoi(argv[2])) * 1'000'000;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "no connection to the X server\n");
        return 1;
    }
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), &error);
    if (g == nullptr) {
        std::fprintf(stderr, "no geometry of window 0x%x (X error %d)\n", window,
                     error != nullptr ? error->error_code : -1);
        return 1;
    }
    const uint16_t width = g->width, height = g->height;
    std::free(g);
    uint64_t last = 0;
    while (nowUs() < end) {
        const int64_t before = nowUs();
        xcb_get_image_reply_t* r = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u),
            &error);
        const int64_t after = nowUs();
        if (r == nullptr) {
            // The window unmapped (not viewable: BadMatch) or gone (BadDrawable).
            std::fprintf(stderr, "GetImage of window 0x%x failed (X error %d)\n", window,
                         error != nullptr ? error->error_code : -1);
            return 1;
        }
        // FNV-1a over the pixels: a new value is a new picture.
        const uint8_t* p = xcb_get_image_data(r);
        uint64_t h = 1469598103934665603ull;
        for (int i = 0, n = xcb_get_image_data_length(r); i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
        std::free(r);
        if (h != last) {
            std::printf("%lld %lld\n", (long long)((before + after) / 2),
                        (long long)(after - before));
            std::fflush(stdout);
            last = h;
        }
        const timespec pause{0, 700'000};
        nanosleep(&pause, nullptr);
    }
    xcb_disconnect(c);
    return 0;
}
