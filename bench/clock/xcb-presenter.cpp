// The smallest X client that presents what the clock presents: a 104 x 98 image put on its
// own undecorated window every 500 ms through MIT-SHM, waiting in poll() in between. A line
// moves by one pixel per frame, so no two frames are alike.
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "PresenterFrame.h"

namespace {

constexpr int64_t kPeriodNs = 500'000'000;

// Monotonic nanoseconds, so setting the time of day neither delays a frame nor brings one forward.
int64_t Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    const int x = argc > 1 ? std::atoi(argv[1]) : 500;
    const int y = argc > 2 ? std::atoi(argv[2]) : 10;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "xcb-presenter: no display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    // The server reads these in the order of the mask bits, lowest first: the background pixel,
    // then the event mask.
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(x), int16_t(y), kWidth,
                      kHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // No frame from the window manager, as the clock has none.
    const char* hintsName = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* hints = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen(hintsName)), hintsName), nullptr);
    if (hints != nullptr) {
        // The first word says that only the decorations field counts; that field, the third, is 0
        // for none.
        const uint32_t noDecorations[5] = {2, 0, 0, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, hints->atom, hints->atom, 32, 5,
                            noDecorations);
        std::free(hints);
    }
    // At the place asked for, not where the window manager would put it.
    uint32_t sizeHints[18] = {1 | 4, uint32_t(x), uint32_t(y), kWidth, kHeight};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
    // Mapped only after both hints are set, because a window manager reads them when it takes the
    // window over.
    xcb_map_window(c, window);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t noExposures = 0;
    xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);

    const int shmid = shmget(IPC_PRIVATE, kWidth * kHeight * 4, IPC_CREAT | 0600);
    auto* pixels = static_cast<uint32_t*>(shmat(shmid, nullptr, 0));
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_shm_attach_checked(c, seg, uint32_t(shmid), 1));
    // Marks the segment for removal once both sides have detached, so nothing stays behind however
    // the program ends.
    shmctl(shmid, IPC_RMID, nullptr);
    if (error != nullptr || pixels == reinterpret_cast<void*>(-1)) {
        std::fprintf(stderr, "xcb-presenter: no MIT-SHM\n");
        return 1;
    }
    // Sends the pixels as they stand and asks for no completion event. The flush is needed because
    // the loop then sleeps in poll(), with the request otherwise still in xcb's buffer.
    auto put = [&] {
        xcb_shm_put_image(c, window, gc, kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0,
                          screen->root_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, seg, 0);
        xcb_flush(c);
    };

    int frame = 0;
    int64_t next = Now();
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (!xcb_connection_has_error(c)) {
        const int64_t now = Now();
        if (now >= next) {
            DrawFrame(pixels, frame++);
            put();
            // Counted from the planned moment, not from now, so late wake-ups don't add up: due at
            // 1000 ms and drawn at 1003, the next frame is due at 1500.
            next += kPeriodNs;
            // After a long stall the missed frames are dropped, not drawn in a burst: due at 1000
            // ms but woken at 1700, the next is due at 2200.
            if (next < now) next = now + kPeriodNs;
        }
        const int64_t waitNs = next - Now();
        // Rounded up to whole milliseconds: 499.3 ms waits 500. Rounding down would wake too early
        // and spin with a timeout of 0 until the frame is due.
        poll(&fd, 1, waitNs > 0 ? int((waitNs + 999'999) / 1'000'000) : 0);
        // Empties the queue, since poll() sees only the socket and not events xcb has already read
        // from it.
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            // The mask drops the bit that marks sent events. A count of 0 is the last Expose of a
            // series, so one series repeats the current frame once and leaves the schedule alone.
            if ((e->response_type & 0x7f) == XCB_EXPOSE &&
                reinterpret_cast<xcb_expose_event_t*>(e)->count == 0)
                put();
            std::free(e);
        }
    }
    return 0;
}
