// The editor started as the dance file dialog starts it: from the program's folder, with
// the dance file's name as its one argument (no shell), here a name holding blanks.
#include <signal.h>

#include <QtTest>

#include "DanceFile.h"
#include "DesktopProbe.h"
#include "dance/Dance.h"

namespace {

// The X id of the managed window with exactly this title, or 0.
QString WindowTitled(const QString& title) {
    QProcess p;
    p.start(QStringLiteral("wmctrl"), {QStringLiteral("-l")});
    p.waitForFinished(5000);
    // id, desktop, host, then the title as it stands
    static const QRegularExpression row(QStringLiteral("^(0x[0-9a-f]+) +\\S+ +\\S+ (.*)$"));
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch() && m.captured(2) == title) return m.captured(1);
    }
    return {};
}

QList<int16_t> ClockReads(const QString& folder, const QString& name) {
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder);
    pyon::Settings settings;
    settings.DncFile = QFile::encodeName(name);
    pyon::DanceState dance;
    dance.DanceLast = -2;
    QImage sheet;
    pyon::LoadDance(settings, dance, sheet);
    QDir::setCurrent(before);
    if (dance.DanceLast < -1) return {int16_t(-99)};
    return QList<int16_t>(dance.DanceData.begin(), dance.DanceData.begin() + dance.DanceLast + 1);
}

}  // namespace

class LaunchTest : public QObject {
    Q_OBJECT
  private slots:
    void startedWithANameHoldingBlanks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int16_t>>("before");  // empty: the file is not there yet
        QTest::addColumn<QStringList>("keys");       // edits; saving follows
        QTest::addColumn<QList<int16_t>>("after");
        QTest::newRow("an existing dance")
            << QStringLiteral("my dance 1.DNC") << QList<int16_t>{2, 4}
            << QStringList{"ctrl+a", "ctrl+d"} << QList<int16_t>{2, 4, 2, 4};
        QTest::newRow("a new dance")
            << QStringLiteral("  new  dance .DNC") << QList<int16_t>{}
            << QStringList{"ctrl+Return", "ctrl+Return"} << QList<int16_t>{2, 2};
    }
    void startedWithANameHoldingBlanks() {
        QFETCH(QString, name);
        QFETCH(QList<int16_t>, before);
        QFETCH(QStringList, keys);
        QFETCH(QList<int16_t>, after);

        QTemporaryDir top;
        const QString folder = top.filePath(QStringLiteral("program folder"));
        QVERIFY(QDir().mkpath(folder));
        for (const QFileInfo& entry :
             QDir(QStringLiteral(PYON_PROGRAM_DIR)).entryInfoList(QDir::Files))
            QVERIFY(QFile::copy(entry.filePath(), folder + u'/' + entry.fileName()));
        const QString path = folder + u'/' + name;
        if (!before.isEmpty()) {
            pyonedit::DanceDocument doc;
            doc.poses = before;
            QCOMPARE(pyonedit::SaveDance(path, doc), QString());
        }

        qint64 pid = 0;
        QVERIFY(
            QProcess::startDetached(folder + QStringLiteral("/pyonedit"), {name}, folder, &pid));
        auto stop = qScopeGuard([pid] { ::kill(pid_t(pid), SIGKILL); });

        const QString title = name + QStringLiteral(" - ぴょんぴょんダンスエディタ");
        QString id;
        QVERIFY2(WaitFor([&] { return !(id = WindowTitled(title)).isEmpty(); }, 15000),
                 qPrintable(title));
        QCOMPARE(Run(QStringLiteral("xdotool"), {"windowactivate", "--sync", id}), 0);
        for (const QString& key : keys)
            QCOMPARE(Run(QStringLiteral("xdotool"), {"key", "--clearmodifiers", key}), 0);
        // Edited and not saved: the title carries the mark.
        const QString marked = name + QStringLiteral("* - ぴょんぴょんダンスエディタ");
        QVERIFY2(WaitFor([&] { return !WindowTitled(marked).isEmpty(); }, 5000),
                 qPrintable(marked));
        QCOMPARE(Run(QStringLiteral("xdotool"), {"key", "--clearmodifiers", "ctrl+s"}), 0);

        QVERIFY2(
            WaitFor([&] { return ClockReads(folder, name) == after; }, 10000),
            qPrintable(
                QStringLiteral("the clock reads %1 poses").arg(ClockReads(folder, name).size())));
        // Saved: the title has lost its mark of unsaved changes.
        QVERIFY(WaitFor([&] { return !WindowTitled(title).isEmpty(); }, 5000));
    }
};

QTEST_MAIN(LaunchTest)
#include "test_pyonedit_launch.moc"
