/*
 * Fills a dialog with the whole help file, decoded as UTF-8, or with a message naming the path
 * when it cannot be opened; the reading happens once, during construction.
 */
#include "HelpWindow.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Look.h"

namespace pyonedit {

HelpWindow::HelpWindow(const QString& helpFile, QWidget* parent) : QDialog(parent) {
    ApplyLook(this);
    setWindowTitle(QStringLiteral("ダンスエディタのヘルプ"));
    auto* text = new QPlainTextEdit;
    text->setReadOnly(true);
    QFile file(helpFile);
    if (file.open(QIODevice::ReadOnly))
        text->setPlainText(QString::fromUtf8(file.readAll()));
    else
        text->setPlainText(QStringLiteral("ヘルプファイル「%1」が見つかりません。").arg(helpFile));
    auto* close = new QPushButton(QStringLiteral("閉じる"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Adding the widgets to this layout makes the dialog their parent, so it deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(560, 480);
}

}  // namespace pyonedit
