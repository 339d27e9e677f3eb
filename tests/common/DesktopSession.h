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

// Runs xdotool to its end; whether it succeeded.
inline bool Xdotool(const QStringList& args) { return run(QStringLiteral("xdotool"), args) == 0; }

// The first visible window titled `title` exactly, or 0.
inline uint32_t FindByTitle(const QString& title) {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)});
    search.waitForFinished(5000);
    return QString::fromLatin1(search.readAllStandardOutput()).section(u'\n', 0, 0).toUInt();
}

inline QByteArray screenDisplay();

// In a Wayland session the root window is never seen: the desktop is a window of the
// desktop's type over the whole screen, as a desktop program shows it, which the
// compositor keeps below every other. Made at the first call, on a connection of its own
// that lasts as long as the test.
inline bool setDesktopWindow(QRgb colour) {
    static xcb_connection_t* c = nullptr;
    static xcb_window_t window = 0;
    if (c == nullptr) {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c) != 0) return false;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
                          screen->width_in_pixels, screen->height_in_pixels, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const xcb_atom_t type = pyonproto::internAtom(c, "_NET_WM_WINDOW_TYPE");
        const xcb_atom_t desktop = pyonproto::internAtom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1, &desktop);
        xcb_map_window(c, window);
    }
    const uint32_t pixel = colour & 0xffffff;
    xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(c, 0, window, 0, 0, 0, 0);
    pyonproto::Reply<xcb_get_input_focus_reply_t> done(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return bool(done);
}

inline QRgb screenPixel(QPoint at);

// Under sway the desktop is sway's own background, drawn by the program its output's
// `bg` names, as a sway user has it. An X11 window over the whole screen would not do
// there: sway stacks each X11 window it maps beneath all the others in Xwayland's order,
// and Xwayland gives a press to the window its own order finds under the pointer, so a
// desktop window would take every press meant for the clock until the clock is focused.
// Done once the screen's bottom-right pixel shows the colour.
inline bool setSwayBackground(QRgb colour) {
    const QString hex = QStringLiteral("#%1").arg(colour & 0xffffff, 6, 16, QLatin1Char('0'));
    if (run(QStringLiteral("swaymsg"),
            {QStringLiteral("-q"), QStringLiteral("output * bg %1 solid_color").arg(hex)}) != 0)
        return false;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return waitFor([&] { return screenPixel(screen.bottomRight()) == (colour & 0xffffff); }, 5000);
}

// Paints the root window (the desktop) in one colour, as desktop programs do: a pixmap
// of that colour becomes the root's background and its _XROOTPMAP_ID, which is what a
// compositing manager draws behind the windows. The pixmap outlives this connection
// until the next call frees it.
inline bool setDesktop(QRgb colour) {
    if (!qEnvironmentVariableIsEmpty("SWAYSOCK")) return setSwayBackground(colour);
    if (!screenDisplay().isEmpty()) return setDesktopWindow(colour);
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
inline QImage rootPixels(QRect area, const char* display = nullptr);

// The X display whose root shows the screen as the user sees it, where that is not the
// display's own: in a Wayland session, the X server the compositor draws its output on
// (an Xwayland's root shows nothing of the compositor's).
inline QByteArray screenDisplay() {
    const QByteArray screen = qgetenv("PYON_SESSION_SCREEN_DISPLAY");
    return screen == qgetenv("DISPLAY") ? QByteArray() : screen;
}

inline QRgb screenPixel(QPoint at) {
    if (const QByteArray other = screenDisplay(); !other.isEmpty()) {
        const QImage pixel = rootPixels(QRect(at, QSize(1, 1)), other.constData());
        return pixel.isNull() ? 0 : pixel.pixel(0, 0) & 0xffffff;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0) & 0xffffff;
}

// What the screen shows of `area`, in device pixels, read from the root window (of
// `display`, else the display's own).
inline QImage rootPixels(QRect area, const char* display) {
    xcb_connection_t* c = xcb_connect(display, nullptr);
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
        // In a Wayland session the compositor's picture is on the screen display.
        const QByteArray other = screenDisplay();
        const QImage now = shown.isEmpty()
                               ? QImage()
                               : rootPixels(shown, other.isEmpty() ? nullptr : other.constData());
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
