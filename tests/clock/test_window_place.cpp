// Where the clock window stands, against a fake clock: the place the program asked for
// while X has not caught up with its moves, else what X last told, whoever moved it.
#include <QtTest>

#include "clockwindow/WindowPlace.h"

using namespace pyon;

class WindowPlaceTest : public QObject {
    Q_OBJECT
  private slots:
    // Steps: "move X Y T" (the program moves at time T), "told X Y" (X tells), "at T X Y"
    // (the place at time T must be X Y).
    void place_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("nothing told: the start") << QStringList{"at 0 10 20"};
        QTest::newRow("the program's move, before X tells of it")
            << QStringList{"told 10 20", "move 50 60 100", "at 150 50 60"};
        QTest::newRow("X still tells of the moves before the last")
            << QStringList{"told 10 20", "move 30 30 100", "move 40 40 120", "move 50 50 140",
                           "told 30 30", "told 40 40",     "at 160 50 50"};
        QTest::newRow("X caught up with the last move")
            << QStringList{"move 30 30 100", "move 50 50 140", "told 50 50", "at 160 50 50"};
        QTest::newRow("moved by the window manager")
            << QStringList{"move 100 60 0", "told 100 60", "told 400 300", "at 5000 400 300"};
        QTest::newRow("a move to where it stands, then the manager's")
            << QStringList{"told 100 60", "move 100 60 1000", "told 400 300", "at 1100 400 300"};
        QTest::newRow("the manager's move after the program's")
            << QStringList{"move 100 60 0", "told 100 60", "told 400 300",  "move 450 330 6000",
                           "told 450 330",  "told 700 10", "at 6100 700 10"};
        QTest::newRow("the manager put it elsewhere: after a second, where it is") << QStringList{
            "told 0 0", "move 100 60 1000", "told 120 80", "at 1999 100 60", "at 2000 120 80"};
        QTest::newRow("a move aside and back, told while the program waits") << QStringList{
            "move 100 60 0", "told 100 60", "told -104 60", "told 100 60", "at 10 100 60"};
        QTest::newRow("uptime wrapping round")
            << QStringList{"told 0 0", "move 5 5 4294967000", "at 200 5 5", "at 704 0 0"};
    }
    void place() {
        QFETCH(QStringList, steps);
        WindowPlace place(QPoint(10, 20));
        for (const QString& step : steps) {
            const QStringList w = step.split(u' ');
            if (w[0] == "move")
                place.movedTo(QPoint(w[1].toInt(), w[2].toInt()), w[3].toUInt());
            else if (w[0] == "told")
                place.reported(QPoint(w[1].toInt(), w[2].toInt()));
            else
                QCOMPARE(place.place(w[1].toUInt()), QPoint(w[2].toInt(), w[3].toInt()));
        }
    }
};

QTEST_GUILESS_MAIN(WindowPlaceTest)
#include "test_window_place.moc"
