// The editor started as the dance file dialog starts it: from the program's folder, with
// the dance file's name as its one argument (no shell), here names holding blanks.
#include <signal.h>

#include <QtTest>

#include "DanceFile.h"
#include "DesktopProbe.h"
#include "dance/Dance.h"

namespace {

const QString kTitle = QStringLiteral("ぴょんぴょんダンスエディタ");

// The X id of the managed window with exactly this title, or an empty text.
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

void Keys(const QStringList& keys) {
    for (const QString& key : keys)
        QCOMPARE(run(QStringLiteral("xdotool"), {"key", "--clearmodifiers", key}), 0);
}

// The editor in a copy of the program's folder, started on one dance file's name.
struct Editor {
    QTemporaryDir top;
    QString folder = top.filePath(QStringLiteral("program folder"));
    QString name;
    qint64 pid = 0;

    ~Editor() {
        if (running()) ::kill(pid_t(pid), SIGKILL);
    }
    bool start(const QString& danceName, const QList<int16_t>& poses) {
        name = danceName;
        if (!QDir().mkpath(folder)) return false;
        for (const QFileInfo& entry :
             QDir(QStringLiteral(PYON_PROGRAM_DIR)).entryInfoList(QDir::Files))
            QFile::copy(entry.filePath(), folder + u'/' + entry.fileName());
        if (!poses.isEmpty()) {
            pyonedit::DanceDocument doc;
            doc.poses = poses;
            if (!pyonedit::SaveDance(folder + u'/' + name, doc).isEmpty()) return false;
        }
        // As the dance file dialog does it: the program, one argument, the clock's folder.
        return QProcess::startDetached(folder + QStringLiteral("/pyonedit"), {name}, folder, &pid);
    }
    bool running() const { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }
    QString title(bool modified = false) const {
        return name + (modified ? QStringLiteral("* - ") : QStringLiteral(" - ")) + kTitle;
    }
    // Up and holding the keyboard.
    bool waitAndActivate() {
        QString id;
        if (!waitFor([&] { return !(id = WindowTitled(title())).isEmpty(); }, 15000)) return false;
        return run(QStringLiteral("xdotool"), {"windowactivate", "--sync", id}) == 0;
    }
    // The poses the clock's own loader reads from the file, {-99} when it stops short.
    QList<int16_t> clockReads() const {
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
        return QList<int16_t>(dance.DanceData.begin(),
                              dance.DanceData.begin() + dance.DanceLast + 1);
    }
};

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
        Editor editor;
        QVERIFY(editor.start(name, before));
        QVERIFY2(editor.waitAndActivate(), qPrintable(editor.title()));
        Keys(keys);
        // Edited and not saved: the title carries the mark.
        QVERIFY2(waitFor([&] { return !WindowTitled(editor.title(true)).isEmpty(); }, 5000),
                 qPrintable(editor.title(true)));
        Keys({"ctrl+s"});
        QVERIFY2(
            waitFor([&] { return editor.clockReads() == after; }, 10000),
            qPrintable(QStringLiteral("the clock reads %1 poses").arg(editor.clockReads().size())));
        QVERIFY(waitFor([&] { return !WindowTitled(editor.title()).isEmpty(); }, 5000));
    }

    // Closing with unsaved changes asks first: keep editing, save, or let them go.
    void closingAsksFirst_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("stillRunning");
        QTest::addColumn<QList<int16_t>>("onDisk");
        QTest::newRow("cancel") << "Escape" << true << QList<int16_t>{2, 4};
        QTest::newRow("save") << "Return" << false << QList<int16_t>{2};
        QTest::newRow("do not save") << "alt+n" << false << QList<int16_t>{2, 4};
    }
    void closingAsksFirst() {
        QFETCH(QString, answer);
        QFETCH(bool, stillRunning);
        QFETCH(QList<int16_t>, onDisk);
        Editor editor;
        QVERIFY(editor.start(QStringLiteral("a dance.DNC"), {2, 4}));
        QVERIFY(editor.waitAndActivate());
        Keys({"ctrl+a", "Delete", "ctrl+Return", "ctrl+q"});
        QVERIFY2(waitFor([&] { return !WindowTitled(kTitle).isEmpty(); }, 5000),
                 "no question asked");
        Keys({answer});
        if (stillRunning) {
            QVERIFY(waitFor([&] { return WindowTitled(kTitle).isEmpty(); }, 5000));
            QVERIFY(!WindowTitled(editor.title(true)).isEmpty());
            QVERIFY(editor.running());
        } else {
            QVERIFY(waitFor([&] { return !editor.running(); }, 5000));
        }
        QCOMPARE(editor.clockReads(), onDisk);
    }
};

QTEST_MAIN(LaunchTest)
#include "test_pyonedit_launch.moc"
