// `pyonclock --settings` on the 1024 x 768 display at 96 dpi (15360 x 11520 twips):
// positions at or beyond the right or bottom edge are pulled back onto the screen, and a
// window left wholly off it comes up on it.
#include <QtTest>

using namespace Qt::StringLiterals;

class SettingsClampTest : public QObject {
    Q_OBJECT
  private slots:
    void pullsPositionsBack_data() {
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("top");
        QTest::addColumn<QByteArray>("printedLeft");
        QTest::addColumn<QByteArray>("printedTop");
        QTest::newRow("at the edges") << QByteArray(" 15360") << QByteArray(" 11520")
                                      << QByteArray(" 13710") << QByteArray(" 10050");
        QTest::newRow("beyond the edges") << QByteArray("20000.4") << QByteArray("99999999999")
                                          << QByteArray(" 13710") << QByteArray(" 10050");
        // Inside the edges by a fraction of a pixel, the window would stand wholly off the
        // screen: it comes up wholly on it.
        QTest::newRow("just inside") << QByteArray(" 15359") << QByteArray("11519.4")
                                     << QByteArray(" 13800") << QByteArray(" 10050");
        QTest::newRow("partly left stays")
            << QByteArray("-300") << QByteArray("150") << QByteArray("-300") << QByteArray(" 150");
        QTest::newRow("wholly above, onto the screen")
            << QByteArray("-300") << QByteArray("-1500") << QByteArray(" 0") << QByteArray(" 0");
    }
    void pullsPositionsBack() {
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, top);
        QFETCH(QByteArray, printedLeft);
        QFETCH(QByteArray, printedTop);
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs the test session's display");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"PYONCLOCK.INI"_s);
        const QByteArray profile =
            "[PYON PYON CLOCK]\r\nPositionLeft=" + left + "\r\nPositionTop=" + top + "\r\n";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(profile);
        f.close();

        QProcess clock;
        clock.start(QStringLiteral(PYON_PROGRAM_DIR "/pyonclock"),
                    {u"--settings"_s, u"--profile"_s, path});
        QVERIFY(clock.waitForFinished(20000));
        QCOMPARE(clock.exitStatus(), QProcess::NormalExit);
        QCOMPARE(clock.exitCode(), 0);
        const QList<QByteArray> lines = clock.readAllStandardOutput().split('\n');
        QCOMPARE(lines.size(), 19);  // eighteen lines, each ending in a line feed
        QCOMPARE(lines[13], "PositionLeft=" + printedLeft);
        QCOMPARE(lines[16], "PositionTop=" + printedTop);
        QVERIFY(!clock.readAllStandardError().contains("no display"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), profile);
    }
};

QTEST_GUILESS_MAIN(SettingsClampTest)
#include "test_settings_clamp.moc"
