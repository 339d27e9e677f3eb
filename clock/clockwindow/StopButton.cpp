#include "clockwindow/StopButton.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "dance/Bitmap.h"
#include "platform/PixelScale.h"

namespace pyon {

namespace {

// The caption's coverage as black of that opacity; the bitmap holds it as greys.
QImage captionCoverage() {
    const QImage levels = shippedBitmap(QStringLiteral("STOPCAPT.BMP")).value_or(QImage());
    QImage coverage(levels.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < levels.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(levels.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(coverage.scanLine(y));
        for (int x = 0; x < levels.width(); ++x) out[x] = QRgb(qRed(in[x])) << 24;
    }
    return coverage;
}

}  // namespace

StopButton::StopButton(QWidget* parent)
    : QPushButton(QStringLiteral("STOP"), parent), coverage_(captionCoverage()) {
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
