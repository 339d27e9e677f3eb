#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

#include "platform/Services.h"

namespace pyon {

// What a window's frame shows, as the window manager says it. The widths are in pixels:
// a caption-bar box (a button), and the sizing frame at the window's sides.
struct CaptionStyle {
    bool caption = false;      // a caption bar above the window
    bool sizingFrame = false;  // the window can be resized
    bool systemMenu = false;   // the window menu at the caption bar's left
    bool minimizeBox = false;
    bool maximizeBox = false;
    bool closeBox = false;     // at the caption bar's right, beside the other boxes
    bool dialogModal = false;  // a dialog's frame
    int boxWidth = 0;
    int frameWidth = 0;
    // Where the boxes at the caption bar's right begin, from the window's outer left edge,
    // when the window manager makes them windows that can be seen; 0 when not known.
    int buttonsLeft = 0;
};

// A window's caption as it was read: its bytes, and in which property and encoding
// they were found, so that writing it back gives the window exactly what it had.
struct Caption {
    QByteArray bytes;
    QString text;  // the bytes decoded, for measuring
    // Which of its properties the window had, and their encoding: the realization's.
    int kind = 0;
    uint32_t encoding = 0;
    bool operator==(const Caption& other) const {
        return bytes == other.bytes && kind == other.kind && encoding == other.encoding;
    }
};

// The caption bars of other programs' windows, for the caption-bar clock. The clock's own
// windows count as windows without a caption bar. Everything is in pixels; a rectangle is
// the window's outer one, frame included, in screen coordinates.
class CaptionBars {
  public:
    virtual ~CaptionBars() = default;

    virtual WindowId activeWindow() = 0;  // 0 when none is
    virtual bool isIconic(WindowId window) = 0;
    virtual bool isWindow(WindowId window) = 0;
    virtual QRect windowRect(WindowId window) = 0;  // empty when it has no frame
    virtual CaptionStyle style(WindowId window) = 0;
    virtual Caption caption(WindowId window) = 0;
    // Writes the caption into the property it came from, and no other.
    virtual void setCaption(WindowId window, const Caption& caption) = 0;
    // Width of a text in the caption bar's font.
    virtual int textWidth(const QString& text) = 0;
    // Shows `text` at `at` (from the window's outer top-left corner) in the caption bar's
    // colours, until the next drawing or hideTime.
    virtual void drawTime(WindowId window, QPoint at, const QString& text) = 0;
    virtual void hideTime() = 0;
};

}  // namespace pyon
