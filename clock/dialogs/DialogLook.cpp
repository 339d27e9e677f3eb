/*
 * Gives the dialogs a shared look and place: sizes in twips become pixels, colours and font are
 * set on the dialog, and windows are centred on a monitor. The conversions go through
 * dialogTwipsPerPixel(), so they follow the screen a widget is on when called. Message boxes
 * centre themselves as they are shown, through clockMonitor(). The last two functions turn raw
 * bytes into text.
 */
#include "dialogs/DialogLook.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QStringDecoder>
#include <QWidget>
#include <algorithm>

#include "platform/Monitors.h"
#include "platform/Twips.h"

namespace pyon {

int dialogTwipsPerPixel(const QWidget* widget) {
    const QScreen* s = widget != nullptr && widget->screen() != nullptr
                           ? widget->screen()
                           : QGuiApplication::primaryScreen();
    return twipsPerPixelFor(s != nullptr ? s->logicalDotsPerInchX() : 96.0);
}

void placeTwips(QWidget* control, int left, int top, int width, int height) {
    const int tpp = dialogTwipsPerPixel(control);
    // Each value is cut to whole pixels separately: at 15 twips per pixel, left 100 and width 100
    // give 6 and 6, so the right edge is at 12, not 200 / 15 = 13.
    control->setGeometry(left / tpp, top / tpp, width / tpp, height / tpp);
}

QFont dialogFont(double points, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                      QStringLiteral("IPAゴシック"), QStringLiteral("Noto Sans CJK JP")});
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void applyDialogLook(QWidget* dialog) {
    QPalette palette = dialog->palette();
    const QColor green(0, 128, 0);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, green);
        palette.setColor(group, QPalette::WindowText, Qt::white);
    }
    // Disabled text keeps the colour the palette already had; only the background must match.
    palette.setColor(QPalette::Disabled, QPalette::Window, green);
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
    dialog->setFont(dialogFont(9.6, false));
}

void applyDialogLook(QWidget* dialog, int width, int height) {
    applyDialogLook(dialog);
    const int tpp = dialogTwipsPerPixel(dialog);
    dialog->setFixedSize(width / tpp, height / tpp);
}

QRect clockMonitor(const QWidget* widget) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return {};
    QList<QRect> monitors{primary->geometry()};
    for (const QScreen* s : QGuiApplication::screens())
        if (s != primary) monitors << s->geometry();
    const QWidget* owner = widget;
    while (owner != nullptr && owner->parentWidget() != nullptr) owner = owner->parentWidget();
    // Without a parent there is no owner to follow, so the primary screen, put first in the list,
    // is used.
    if (owner == nullptr || owner == widget) return monitors.first();
    return monitors[std::max(0, nearestMonitor(middleOf(owner->geometry()), monitors))];
}

void centreOnScreen(QWidget* window) {
    const QRect screen = clockMonitor(window);
    if (screen.isEmpty()) return;
    const QSize size = window->frameGeometry().size();
    // A window larger than the screen gets a negative offset and overhangs both sides alike.
    window->move(screen.x() + (screen.width() - size.width()) / 2,
                 screen.y() + (screen.height() - size.height()) / 2);
}

void CentredMessageBox::showEvent(QShowEvent* event) {
    // Its size is known from here on, and it is not mapped yet.
    QMessageBox::showEvent(event);
    centreOnScreen(this);
}

void showMessage(QWidget* parent, const QString& text, const QString& title) {
    CentredMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

// UTF-8 goes first because its strict byte patterns reject most Shift-JIS names. If neither
// decoder accepts the bytes, the bad ones show as replacement characters.
QString displayName(const QByteArray& name) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(name);
    if (!utf8.hasError()) return text;
    QStringDecoder sjis("windows-31j");
    if (sjis.isValid()) {
        text = sjis(name);
        if (!sjis.hasError()) return text;
    }
    return QString::fromUtf8(name);
}

QString shiftJisText(const QByteArray& bytes) {
    QStringDecoder sjis("windows-31j");
    // Latin-1 maps every byte to one character, so this fallback drops none.
    return sjis.isValid() ? sjis(bytes) : QString::fromLatin1(bytes);
}

}  // namespace pyon
