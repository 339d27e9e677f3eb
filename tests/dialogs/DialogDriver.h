#pragma once

// Driving the dialogs as a user would: clicking list entries and buttons, and answering
// the message boxes they put up (recording what each said).
#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace dialogdriver {

struct SeenMessage {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*>::size_type buttonCount = 0;
    QMessageBox::StandardButtons buttons;
};

// Runs `action`, pressing OK on every message box that comes up meanwhile (or within
// `afterMs` after it), and answers what the boxes said.
inline QList<SeenMessage> AnswerMessages(const std::function<void()>& action, int afterMs = 0) {
    QList<SeenMessage> seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible()) continue;
            seen.append({box->windowTitle(), box->text(), box->icon(), box->buttons().size(),
                         box->standardButtons()});
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        }
    });
    poll.start();
    action();
    if (afterMs > 0) QTest::qWait(afterMs);  // to see that no box comes (or to let one come)
    QCoreApplication::processEvents();
    return seen;
}

inline void ClickRow(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    QVERIFY(item != nullptr);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

inline void DoubleClickRow(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    QVERIFY(item != nullptr);
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// The row whose text, leading blanks aside, is `text`; -1 when there is none.
inline int RowOf(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().trimmed() == text) return i;
    return -1;
}

inline QStringList Texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text().trimmed();
    return out;
}

}  // namespace dialogdriver
