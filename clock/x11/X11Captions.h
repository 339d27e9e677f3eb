#pragma once

#include <xcb/xcb.h>

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/CaptionBars.h"
#include "x11/CaptionTheme.h"

namespace pyon::x11 {

// Other programs' caption bars as the window manager shows them, on the GUI thread
// through the connection Qt holds. The time is shown either in a small window of the
// clock's own kept just above the caption bar (it never takes the pointer or the focus),
// or drawn straight into the window manager's frame, which the manager's own redraws
// erase until the next drawing.
class X11Captions : public CaptionBars {
  public:
    enum class Drawing { OwnWindow, IntoFrame };
    explicit X11Captions(Drawing drawing = Drawing::OwnWindow);
    ~X11Captions() override;
    X11Captions(const X11Captions&) = delete;
    X11Captions& operator=(const X11Captions&) = delete;

    WindowId activeWindow() override;
    bool isIconic(WindowId window) override;
    bool isWindow(WindowId window) override;
    QRect windowRect(WindowId window) override;
    CaptionStyle style(WindowId window) override;
    Caption caption(WindowId window) override;
    void setCaption(WindowId window, const Caption& caption) override;
    int textWidth(const QString& text) override;
    void drawTime(WindowId window, QPoint at, const QString& text) override;
    void hideTime() override;

    // The caption bar's font: the window manager's theme's, else the program's.
    const QFont& captionFont();
    // The window the time is shown in (0 before the first showing, or when drawing into
    // the frame).
    WindowId timeWindow() const { return overlay_; }
    // Where on the screen the time was shown last.
    QRect shownAt() const { return shownAt_; }

  private:
    struct Extents {
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    bool ownWindow(WindowId window) const;
    std::optional<Extents> extents(WindowId window);
    WindowId frameOf(WindowId window);
    int buttonsLeft(WindowId window, int barHeight);
    void sampleColours(QRect strip);
    // The bar's colours from the desktop's theme, else the program's own, for `rows` rows.
    void themeColours(int rows);

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    uint32_t idBase_ = 0, idMask_ = 0;
    Drawing drawing_;
    std::optional<QFont> font_;
    xcb_window_t overlay_ = 0;
    bool overlayShown_ = false;
    // Where the time was shown last, and the caption bar's colours sampled there.
    WindowId shownFor_ = 0;
    QRect shownAt_;
    xcb_window_t shownFrame_ = 0;
    std::vector<QRgb> background_;  // row by row
    QColor foreground_;
    // Whether the screen shows other programs' frames: not under Xwayland, whose frames
    // the compositor draws (-1: not asked yet); the theme's colours when last read.
    int barsReadable_ = -1;
    std::optional<CaptionColours> theme_;
    QElapsedTimer themeRead_;

    std::map<std::tuple<WindowId, WindowId, int, int>, int> buttonsCache_;

    struct Atoms;
    Atoms* a_ = nullptr;
};

}  // namespace pyon::x11
