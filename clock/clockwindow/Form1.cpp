#include "clockwindow/Form1.h"

#include <QApplication>

namespace pyon {

Form1::Form1(Program& program, QWidget* parent) : QWidget(parent), program_(program) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("ぴょんぴょん時計"));
    setFixedSize(104, 98);
}

void Form1::showModally() {
    show();
    QApplication::exec();
}

}  // namespace pyon
