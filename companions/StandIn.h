#pragma once

// What the two companion stand-ins share: one small xcb window with a class and a
// title, an event loop that hands every companion message to the stand-in and prints
// it ("0x0c02 0 0"), and a way to hang (never read an event) for stall tests.
#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <string>

#include "pyonproto.h"

namespace standin {

struct Options {
    bool hang = false;  // --hang: show the window, then never read an event again
    // --stamp: each printed line ends in " @MS", the steady clock's milliseconds when the
    // message was read, so that a reader far behind still sees when it came
    bool stamp = false;
};
Options parseOptions(int argc, char** argv, const char* usage);

class Window {
  public:
    Window(const std::string& instance, const std::string& windowClass, const std::string& title,
           uint16_t width, uint16_t height);
    ~Window();

    xcb_connection_t* connection() const { return c_; }
    const pyonproto::Atoms& atoms() const { return atoms_; }
    xcb_window_t id() const { return window_; }
    bool ok() const { return window_ != 0; }

    // Drawing with pixel values of a TrueColor screen (0xRRGGBB).
    void clear(uint32_t colour);
    void Line(int x1, int y1, int x2, int y2, uint32_t colour, int width = 1);
    void dot(int x, int y, int radius, uint32_t colour);
    void text(int x, int y, const std::string& latin1, uint32_t colour);
    void flush();

    // Runs until the window is closed. `onMessage` gets every companion message (already
    // printed), `onRedraw` runs on exposure and whenever `onTimer` asked for it by
    // answering a wait; `onTimer` is called when the wait it last asked for has passed.
    using Clock = std::chrono::steady_clock;
    int run(const std::function<void(const pyonproto::Message&)>& onMessage,
            const std::function<void()>& onRedraw, const std::function<void()>& onTimer);
    // Asks for onTimer after `ms` milliseconds (replacing an earlier request).
    void wakeAfter(int ms);
    // Ends each printed message with the time it was read (Options::stamp).
    void stampLines(bool on) { stamp_ = on; }

    // Never reads an event again: the window stays, the messages pile up in the server.
    [[noreturn]] void hang();

  private:
    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_gcontext_t gc_ = 0;
    xcb_font_t font_ = 0;
    xcb_atom_t wmProtocols_ = XCB_NONE;
    xcb_atom_t wmDelete_ = XCB_NONE;
    pyonproto::Atoms atoms_;
    uint16_t width_ = 0, height_ = 0;
    bool timerArmed_ = false;
    bool stamp_ = false;
    Clock::time_point wakeAt_{};
};

}  // namespace standin
