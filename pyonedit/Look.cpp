#include "Look.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace pyonedit {

QColor LookGreen() { return QColor(0, 128, 0); }

void ApplyLook(QWidget* window) {
    // Green and white as the clock's dialogs; the fields that take typing stay white with
    // black text, since white on green reads poorly in a text being edited.
    QPalette p = window->palette();
    p.setColor(QPalette::Window, LookGreen());
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Button, QColor(192, 192, 192));
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0, 0, 128));
    p.setColor(QPalette::HighlightedText, Qt::white);
    window->setPalette(p);
    QFont font = window->font();
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                      QStringLiteral("IPAゴシック"), QStringLiteral("Noto Sans CJK JP")});
    font.setPointSizeF(9.6);
    window->setFont(font);
    window->setStyleSheet(
        QStringLiteral("QGroupBox { color: white; font-weight: bold; }"
                       "QLabel#note { color: #e0ffe0; }"
                       "QListWidget { background: rgb(0,96,0); color: white; }"
                       "QMenuBar { background: rgb(0,128,0); color: white; }"
                       "QMenuBar::item:selected { background: rgb(0,96,0); }"
                       "QStatusBar, QStatusBar QLabel { color: white; }"
                       "QCheckBox, QRadioButton { color: white; }"));
}

}  // namespace pyonedit
