/*
 * Puts one plain window on the X server and runs its event loop, printing each message that
 * pyonproto::decode recognises before handing it to the caller. The constructor makes the
 * connection, window, font and graphics context that the drawing methods share. Those methods only
 * queue requests, which go out at flush() or when run() flushes before it waits. wakeAfter() arms
 * a single deadline that run() turns into one onTimer call.
 */
#include "StandIn.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace standin {
Options parseOptions(int argc, char** argv, const char* usage) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hang") == 0) {
            options.hang = true;
        } else if (std::strcmp(argv[i], "--stamp") == 0) {
            options.stamp = true;
        } else {
            // An unknown argument ends the process with status 2 and the usage on stderr; --help
            // is an answer rather than an error, so it goes to stdout with status 0.
            std::fputs(usage, std::strcmp(argv[i], "--help") == 0 ? stdout : stderr);
            std::exit(std::strcmp(argv[i], "--help") == 0 ? 0 : 2);
        }
    }
    return options;
}

Window::Window(const std::string& instance, const std::string& windowClass,
               const std::string& title, uint16_t width, uint16_t height)
    : width_(width), height_(height) {
    c_ = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so the failure is kept in the connection:
    // run() then returns 1, and the destructor still has to release it.
    if (xcb_connection_has_error(c_) != 0) return;
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    atoms_ = pyonproto::internAtoms(c_);
    pyonproto::internAtoms(c_, {{&wmProtocols_, "WM_PROTOCOLS"}, {&wmDelete_, "WM_DELETE_WINDOW"}});

    window_ = xcb_generate_id(c_);
    // The server reads these values in ascending order of their mask bits, so the back pixel must
    // come before the event mask.
    const uint32_t values[] = {0x000000, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen_->root, 0, 0, width, height, 1,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // WM_CLASS is two NUL-terminated strings in a row; "a" and "B" give 4 bytes, and size() counts
    // both NULs.
    const std::string wmClass = instance + '\0' + windowClass + '\0';
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(wmClass.size()), wmClass.data());
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atoms_.netWmName, atoms_.utf8String, 8,
                        uint32_t(title.size()), title.data());
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, atoms_.utf8String, 8,
                        uint32_t(title.size()), title.data());
    // Offering WM_DELETE_WINDOW makes a window manager ask for the close by message, which run()
    // answers by returning 0.
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, wmProtocols_, XCB_ATOM_ATOM, 32, 1,
                        &wmDelete_);

    font_ = xcb_generate_id(c_);
    xcb_open_font(c_, font_, 5, "fixed");
    gc_ = xcb_generate_id(c_);
    const uint32_t gcValues[] = {0xffffff, 0x000000, font_};
    xcb_create_gc(c_, gc_, window_, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, gcValues);
    // Mapped last, so that a window manager finds the properties already set.
    xcb_map_window(c_, window_);
    xcb_flush(c_);
}

Window::~Window() {
    if (c_ != nullptr) xcb_disconnect(c_);
}

void Window::clear(uint32_t colour) {
    xcb_change_gc(c_, gc_, XCB_GC_FOREGROUND, &colour);
    const xcb_rectangle_t all{0, 0, width_, height_};
    xcb_poly_fill_rectangle(c_, window_, gc_, 1, &all);
}

void Window::Line(int x1, int y1, int x2, int y2, uint32_t colour, int width) {
    const uint32_t values[] = {colour, uint32_t(width)};
    xcb_change_gc(c_, gc_, XCB_GC_FOREGROUND | XCB_GC_LINE_WIDTH, values);
    const xcb_segment_t segment{int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
    xcb_poly_segment(c_, window_, gc_, 1, &segment);
}

void Window::dot(int x, int y, int radius, uint32_t colour) {
    xcb_change_gc(c_, gc_, XCB_GC_FOREGROUND, &colour);
    // An arc is given by its bounding box and by angles in 1/64 degree: radius 3 at (10, 10) is a
    // 6 x 6 box from (7, 7), and 360 * 64 is the full circle.
    const xcb_arc_t arc{int16_t(x - radius),
                        int16_t(y - radius),
                        uint16_t(2 * radius),
                        uint16_t(2 * radius),
                        0,
                        360 * 64};
    xcb_poly_fill_arc(c_, window_, gc_, 1, &arc);
}

void Window::text(int x, int y, const std::string& latin1, uint32_t colour) {
    const uint32_t values[] = {colour, 0x000000};
    xcb_change_gc(c_, gc_, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND, values);
    // The request holds its length in one byte, so longer text is cut at 255 characters. It also
    // fills the background behind the glyphs, covering what was there.
    xcb_image_text_8(c_, uint8_t(std::min<size_t>(latin1.size(), 255)), window_, gc_, int16_t(x),
                     int16_t(y), latin1.data());
}

void Window::flush() { xcb_flush(c_); }

void Window::wakeAfter(int ms) {
    timerArmed_ = true;
    wakeAt_ = Clock::now() + std::chrono::milliseconds(ms);
}

void Window::hang() {
    // pause() returns after a handled signal, hence the loop. The connection stays open with its
    // events unread.
    for (;;) pause();
}

int Window::run(const std::function<void(const pyonproto::Message&)>& onMessage,
                const std::function<void()>& onRedraw, const std::function<void()>& onTimer) {
    const int fd = xcb_get_file_descriptor(c_);
    for (;;) {
        while (pyonproto::Event event{xcb_poll_for_event(c_)}) {
            // The top bit marks events sent by another client, as client messages usually are; 161
            // becomes 33, XCB_CLIENT_MESSAGE.
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_EXPOSE) {
                onRedraw();
            } else if (type == XCB_CLIENT_MESSAGE) {
                auto* cm = reinterpret_cast<xcb_client_message_event_t*>(event.get());
                if (cm->type == wmProtocols_ && cm->data.data32[0] == wmDelete_) return 0;
                if (auto m = pyonproto::decode(atoms_, *cm)) {
                    std::printf("0x%04x %d %d", m->number, m->wParam, m->lParam);
                    if (stamp_) {
                        const auto read = std::chrono::duration_cast<std::chrono::milliseconds>(
                            Clock::now().time_since_epoch());
                        std::printf(" @%lld", static_cast<long long>(read.count()));
                    }
                    std::printf("\n");
                    // Through a pipe stdout is block buffered; flushing lets a reader see the line
                    // before the handler runs.
                    std::fflush(stdout);
                    onMessage(*m);
                }
            }
        }
        xcb_flush(c_);
        if (xcb_connection_has_error(c_) != 0) return 1;

        int timeout = -1;
        if (timerArmed_) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt_ - Clock::now());
            // A deadline already past must give 0, since a negative timeout makes poll() wait
            // without end.
            timeout = int(std::max<long>(0, left.count()));
        }
        pollfd waitFor{fd, POLLIN, 0};
        poll(&waitFor, 1, timeout);
        if (timerArmed_ && Clock::now() >= wakeAt_) {
            // Disarmed before the call, so that onTimer may arm the next wake itself.
            timerArmed_ = false;
            onTimer();
            xcb_flush(c_);
        }
    }
}

}  // namespace standin
