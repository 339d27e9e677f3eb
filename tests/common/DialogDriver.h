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
    QList<QMessageBox::StandardButton> buttons;
};

// While it lives, answers every message box that comes up (with `answer`, or the box's first
// button when it has no such button), and keeps what each one said.
class MessageBoxes : public QObject {
  public:
    explicit MessageBoxes(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer) {
        connect(&poll_, &QTimer::timeout, this, [this] { look(); });
        poll_.start(10);
    }
    void setAnswer(QMessageBox::StandardButton answer) { answer_ = answer; }
    bool waitFor(int count, int timeoutMs = 5000) {
        return QTest::qWaitFor([&] { return seen.size() >= count; }, timeoutMs);
    }

    QList<SeenMessage> seen;
    std::function<void(QMessageBox*)> beforeAnswer;  // looks at a box before it is answered

  private:
    void look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible() || box->property("answered").toBool()) continue;
            box->setProperty("answered", true);
            SeenMessage s{box->windowTitle(), box->text(), box->icon(), {}};
            for (QAbstractButton* b : box->buttons()) s.buttons << box->standardButton(b);
            seen << s;
            if (beforeAnswer) beforeAnswer(box);
            QAbstractButton* press = box->button(answer_);
            if (press == nullptr) press = box->buttons().value(0);
            // Pressed from the event loop, after the box has settled into its own loop.
            if (press != nullptr)
                QTimer::singleShot(0, press, [press] { press->click(); });
            else
                QTimer::singleShot(0, box, [box] { box->reject(); });
        }
    }

    QTimer poll_;
    QMessageBox::StandardButton answer_;
};

// Shows `clock` as the stand-in clock window a dialog belongs to: undecorated, the clock's
// size at 30,40, and like the clock it never takes the keyboard focus.
inline void ShowStandInClock(QWidget& clock) {
    clock.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    clock.setAttribute(Qt::WA_ShowWithoutActivating);
    clock.setGeometry(30, 40, 104, 98);
    clock.show();
}

// Runs `action`, pressing OK on every message box that comes up meanwhile, and answers
// what the boxes said.
inline QList<SeenMessage> AnswerMessages(const std::function<void()>& action) {
    MessageBoxes boxes;
    action();
    QCoreApplication::processEvents();
    return boxes.seen;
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
