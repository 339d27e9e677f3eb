#include "clockwindow/StopButton.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace pyon {

StopButton::StopButton(QWidget* parent)
    : QPushButton(QStringLiteral("STOP"), parent),
      coverage_(QStringLiteral(":/assets/stop-caption.png")) {
    coverage_ = coverage_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    tint();
}

void StopButton::tint() {
    caption_ = coverage_;
    QPainter p(&caption_);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(caption_.rect(), palette().color(QPalette::ButtonText));
}

void StopButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) tint();
    QPushButton::changeEvent(event);
}

void StopButton::paintEvent(QPaintEvent*) {
    // The style draws the button without its text; the caption goes on top, centred,
    // moved by the style's offset while the button is held down.
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    QPoint at((width() - caption_.width()) / 2, (height() - caption_.height()) / 2);
    if (isDown())
        at += QPoint(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                     style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    p.drawImage(at, caption_);
}

}  // namespace pyon
