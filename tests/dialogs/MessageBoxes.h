#pragma once

// Answers the message boxes a dialog puts up, and keeps what each one said.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <functional>

struct SeenBox {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
};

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

    QList<SeenBox> seen;
    std::function<void(QMessageBox*)> beforeAnswer;  // looks at a box before it is answered

  private:
    void look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible() || box->property("answered").toBool()) continue;
            box->setProperty("answered", true);
            SeenBox s{box->text(), box->windowTitle(), box->icon(), {}};
            for (QAbstractButton* b : box->buttons()) s.buttons << box->standardButton(b);
            seen << s;
            if (beforeAnswer) beforeAnswer(box);
            QAbstractButton* press = box->button(answer_);
            if (press == nullptr) press = box->buttons().value(0);
            // Pressed from the event loop, after the box has settled into its own loop.
            QTimer::singleShot(0, press, [press] { press->click(); });
        }
    }

    QTimer poll_;
    QMessageBox::StandardButton answer_;
};
