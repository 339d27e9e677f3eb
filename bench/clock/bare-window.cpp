// The reference for the clock's running cost: a bare Qt Widgets window of the clock's size
// with the clock's two timers, doing nothing when they fire.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(300, 60, 104, 98);
    window.show();
    QTimer timer1, timer2;
    QObject::connect(&timer1, &QTimer::timeout, [] {});
    QObject::connect(&timer2, &QTimer::timeout, [] {});
    timer1.start(500);
    timer2.start(300);
    return app.exec();
}
