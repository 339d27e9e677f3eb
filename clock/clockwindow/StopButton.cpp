#include "clockwindow/StopButton.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/ImageFiles.h"
#include "platform/PixelScale.h"

namespace pyon {

StopButton::StopButton(QWidget* parent)
    : QPushButton(QStringLiteral("STOP"), parent),
      coverage_(readPng(QStringLiteral(":/assets/stop-caption.png"))) {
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
    const int n = pictureScaleFor(devicePixelRatioF());
    if (n == 1) {
        QPainter p(this);
        drawButton(p);
        return;
    }
    // On a scaled screen the button is drawn at 1x like the rest of the clock and shown
    // with each pixel an n x n block.
    QImage button(size(), QImage::Format_RGB32);
    button.fill(palette().color(QPalette::Button));
    {
        QPainter p(&button);
        drawButton(p);
    }
    QImage scaled = scaledNearest(button, button.rect(), n);
    scaled.setDevicePixelRatio(n);
    QPainter(this).drawImage(QPoint(0, 0), scaled);
}

void StopButton::drawButton(QPainter& p) {
    // The style draws the button without its text; the caption goes on top, centred,
    // moved by the style's offset while the button is held down.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
    QPoint at((width() - caption_.width()) / 2, (height() - caption_.height()) / 2);
    if (isDown())
        at += QPoint(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                     style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    p.drawImage(at, caption_);
}

}  // namespace pyon
