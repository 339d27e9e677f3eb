#pragma once

// The desktop session a display test runs in (Xvfb, openbox and PulseAudio, started by
// scripts/with-session): its screen, its desktop colour and finding windows on it.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <memory>
#include <string>

#include "WaitFor.h"
#include "pyonproto.h"

// Runs a program to its end; its exit code.
inline int run(const QString& program, const QStringList& args) {
    return QProcess::execute(program, args);
}

// Paints the root window (the desktop) in one colour, as desktop programs do: a pixmap
// of that colour becomes the root's background and its _XROOTPMAP_ID, which is what a
// compositing manager draws behind the windows. The pixmap outlives this connection
// until the next call frees it.
inline bool setDesktop(QRgb colour) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t root = screen->root;
    const xcb_atom_t rootPixmap = pyonproto::internAtom(c, "_XROOTPMAP_ID");
    const xcb_atom_t setRoot = pyonproto::internAtom(c, "_XSETROOT_ID");
    // The pixmap of the call before goes with the connection that kept it.
    pyonproto::Reply<xcb_get_property_reply_t> old(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, setRoot, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (old && xcb_get_property_value_length(old.get()) == 4)
        xcb_kill_client(c, *static_cast<const uint32_t*>(xcb_get_property_value(old.get())));
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, root, screen->width_in_pixels,
                      screen->height_in_pixels);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t pixel = colour & 0xffffff;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &pixel);
    const xcb_rectangle_t all{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    xcb_free_gc(c, gc);
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    for (xcb_atom_t property : {rootPixmap, setRoot})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, property, XCB_ATOM_PIXMAP, 32, 1,
                            &pixmap);
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    pyonproto::Reply<xcb_get_input_focus_reply_t> done(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return bool(done);
}

// The colour on the screen at `at`.
inline QRgb screenPixel(QPoint at) {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0) & 0xffffff;
}

// What the screen shows of `area`, in device pixels, read from the root window.
inline QImage rootPixels(QRect area) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    QImage out;
    pyonproto::Reply<xcb_get_image_reply_t> r(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(area.x()), int16_t(area.y()),
                      uint16_t(area.width()), uint16_t(area.height()), ~0u),
        nullptr));
    if (r && xcb_get_image_data_length(r.get()) >= area.width() * area.height() * 4)
        out = QImage(xcb_get_image_data(r.get()), area.width(), area.height(), area.width() * 4,
                     QImage::Format_RGB32)
                  .copy();
    xcb_disconnect(c);
    return out;
}

// Sees a window go on changing, as the clock's does at its ticks (the dance steps, the
// second hand moves): true when what the window's place on the screen shows differs from
// what it showed when last asked.
class PictureChanges {
  public:
    explicit PictureChanges(uint32_t window)
        : c_(xcb_connect(nullptr, nullptr), xcb_disconnect), window_(window) {}
    bool operator()() {
        xcb_connection_t* c = c_.get();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        pyonproto::Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window_, screen->root, 0, 0), nullptr));
        pyonproto::Reply<xcb_get_geometry_reply_t> size(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window_), nullptr));
        if (!at || !size) return false;
        // Only the part on the screen can be read.
        const QRect shown =
            QRect(at->dst_x, at->dst_y, size->width, size->height)
                .intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
        const QImage now = shown.isEmpty() ? QImage() : rootPixels(shown);
        const bool changed = !last_.isNull() && !now.isNull() && now != last_;
        last_ = now;
        return changed;
    }

  private:
    std::shared_ptr<xcb_connection_t> c_;  // shared by the copies std::function makes
    uint32_t window_;
    QImage last_;
};

// Waits until a window of `windowClass` (and `title`) is on the display; its id, or 0
// when none came within the bound.
inline uint32_t waitForWindow(const std::string& windowClass, const std::string* title,
                              int boundMs = 5000) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const pyonproto::Atoms atoms = pyonproto::internAtoms(c);
    uint32_t found = 0;
    waitFor([&] { return (found = pyonproto::FindWindow(c, atoms, windowClass, title)) != 0; },
            boundMs);
    xcb_disconnect(c);
    return found;
}

// The clock's own window.
inline uint32_t waitForClockWindow(int boundMs = 5000) {
    const std::string title = pyonproto::pyonclock::kTitle;
    return waitForWindow(pyonproto::pyonclock::kClass, &title, boundMs);
}
