#include "clockwindow/CaptionBarRules.h"

namespace pyon {
namespace {

constexpr int kPadding = 10;

// Trailing blanks and zero characters go, so a caption that already carries the padding
// does not grow with each handling.
void stripTrailingBlanks(Caption& c) {
    while (!c.bytes.isEmpty() && (c.bytes.back() == ' ' || c.bytes.back() == '\0')) c.bytes.chop(1);
    while (!c.text.isEmpty() && (c.text.back() == u' ' || c.text.back() == QChar(0)))
        c.text.chop(1);
}

}  // namespace

CaptionBarRules::CaptionBarRules(const Settings& settings, TimeSource& time, CaptionBars& bars,
                                 std::function<void()> letEventsRun)
    : settings_(settings), time_(time), bars_(bars), letEventsRun_(std::move(letEventsRun)) {}

void CaptionBarRules::CaptionBarClock() {
    if (settings_.UseDegitalClock != kFalse) return;
    const WindowId w = bars_.activeWindow();
    // A minimised window shows no caption bar to draw into; the one handled before gets
    // its caption back, and this one is taken anew once it is shown again.
    if (w != 0 && bars_.isIconic(w)) {
        restoreCaption();
        return;
    }
    const QRect r = w != 0 ? bars_.windowRect(w) : QRect();
    const int width = r.width();
    const CaptionStyle style = w != 0 ? bars_.style(w) : CaptionStyle{};
    const int right = roomAtRight(style, width);
    if (w == CaptionWnd && width == CaptionWidth)
        drawTime(w, style, right);
    else
        handleNewWindow(w, width, style, right);
}

int CaptionBarRules::roomAtRight(const CaptionStyle& style, int width) {
    // Where the boxes are known, the room is what they take, and a pixel.
    if (style.buttonsLeft > 0)
        return width - style.buttonsLeft + 1 + bars_.textWidth(QStringLiteral("00:00:00"));
    const int b = style.boxWidth;
    int right = 0;
    if (style.minimizeBox && style.maximizeBox)
        right = 2 * b + 1;
    else if (style.minimizeBox)
        right = b + 2 + 1;
    else if (style.maximizeBox)
        right = b + 1;
    // The close box sits at the right beside them here.
    if (style.closeBox) right += b + (right == 0 ? 1 : 0);
    return right + bars_.textWidth(QStringLiteral("00:00:00"));
}

void CaptionBarRules::drawTime(WindowId w, const CaptionStyle& style, int right) {
    if (!CaptionPadded) return;
    const TimeOfDay t = time_.now();
    const QString text = QStringLiteral("%1:%2:%3")
                             .arg(t.hour, 2, 10, QChar('0'))
                             .arg(t.minute, 2, 10, QChar('0'))
                             .arg(t.second, 2, 10, QChar('0'));
    const int s = style.frameWidth;
    QPoint at;
    if (style.buttonsLeft > 0 || (style.caption && !style.sizingFrame && !style.dialogModal))
        at = QPoint(CaptionWidth - right - 1, 2);
    else if (style.dialogModal)
        at = QPoint(CaptionWidth - right - 6, 5);
    else
        at = QPoint(CaptionWidth - right - s, s + 2);
    bars_.drawTime(w, at, text);
}

void CaptionBarRules::writeBack() {
    // Only a caption that still reads as the padding wrote it: a program that has named
    // its window anew since keeps the new name.
    if (CaptionSaved && CaptionPadded && bars_.isWindow(CaptionWnd) &&
        bars_.caption(CaptionWnd) == written_)
        bars_.setCaption(CaptionWnd, SavedCaption);
    if (CaptionPadded) bars_.hideTime();
    CaptionSaved = false;
    CaptionPadded = false;
    ++handlings_;
}

void CaptionBarRules::restoreCaption() {
    writeBack();
    CaptionWnd = 0;
    CaptionWidth = 0;
}

void CaptionBarRules::handleNewWindow(WindowId w, int width, const CaptionStyle& style, int right) {
    writeBack();
    CaptionWnd = w;
    CaptionWidth = width;
    if (w == 0 || (!style.caption && !style.sizingFrame)) return;

    Caption t = bars_.caption(w);
    SavedCaption = t;
    CaptionSaved = true;
    stripTrailingBlanks(t);
    Caption padded = t;
    padded.bytes.append(kPadding, ' ');
    padded.text.append(QString(kPadding, u' '));
    const int sys = style.systemMenu ? style.boxWidth : 0;

    // A tick may run here; everything but CaptionPadded is settled.
    const uint32_t handling = handlings_;
    letEventsRun_();
    // The caption may have been given back meanwhile (the clock switched off, the settings
    // dialog opened) and the state with it: padding now would leave the blanks for good,
    // to be saved as the caption at the next firing. Nor is a caption its program changed
    // meanwhile padded.
    if (handling != handlings_ || settings_.UseDegitalClock != kFalse ||
        bars_.caption(w) != SavedCaption)
        return;

    // A caption that fits exactly counts as too long: the time would touch it.
    if (right + bars_.textWidth(t.text) < width - (sys + bars_.textWidth(QStringLiteral("00")))) {
        CaptionPadded = true;
        written_ = padded;
        bars_.setCaption(w, padded);
    } else {
        // Left as it is: writing back what was just read could only undo a name the
        // program gave meanwhile.
        CaptionPadded = false;
    }
}

}  // namespace pyon
