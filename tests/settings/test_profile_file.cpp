// How the store treats the file itself: writes that fail, writers that die, two
// writers at once, permissions, huge files and paths that are not regular files.
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>
#include <functional>

#include "settings/ProfileStore.h"
#include "settings/SettingsTable.h"

using namespace pyon;

namespace {

const QByteArray kHead = "[PYON PYON CLOCK]\r\n";

class Folder {
  public:
    Folder() { ::chmod(QFile::encodeName(dir_.path()).constData(), 0755); }
    QString path(const QString& name = QStringLiteral("PYONCLOCK.INI")) const {
        return dir_.filePath(name);
    }
    void put(const QByteArray& bytes, const QString& name = QStringLiteral("PYONCLOCK.INI")) const {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    QByteArray bytes() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    QString root() const { return dir_.path(); }
    QStringList entries(const QString& sub = QString()) const {
        return QDir(sub.isEmpty() ? root() : path(sub))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

  private:
    QTemporaryDir dir_;
};

// Runs `body` in a child process; its answer is the child's exit status, or 128 plus
// the signal that ended it.
int InChild(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Root writes through any permission, so a child that is to meet a read-only folder
// first becomes an ordinary user.
constexpr int kCouldNotDropRoot = 77;
constexpr int kCannotRead = 78;
bool BecomeOrdinaryUser() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

// Lines of another section, enough to make each write take a while.
// rchar of /proc/self/io: every byte this process has had read() hand it.
qint64 BytesReadSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

QByteArray OtherSection(int kilobytes) {
    QByteArray out = "[Other]\r\n";
    for (int i = 0; out.size() < kilobytes * 1024; ++i) {
        out += "Key" + QByteArray::number(i) + "=" + QByteArray(40, char('a' + i % 26)) + "\r\n";
    }
    return out;
}

}  // namespace

class ProfileFileTest : public QObject {
    Q_OBJECT
  private slots:
    void failedWriteKeepsTheOldFile_data() {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("lockFileThere");
        QTest::newRow("read-only folder") << 0555 << 0644 << false;
        QTest::newRow("read-only folder, lock file from an earlier write") << 0555 << 0644 << true;
        QTest::newRow("read-only file") << 0777 << 0444 << false;
    }
    void failedWriteKeepsTheOldFile() {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(bool, lockFileThere);
        Folder folder;
        QVERIFY(QDir(folder.root()).mkdir(QStringLiteral("p")));
        const QByteArray before = kHead + "AlarmSwitch= 0\r\n";
        folder.put(before, QStringLiteral("p/PYONCLOCK.INI"));
        if (lockFileThere) {
            folder.put({}, QStringLiteral("p/PYONCLOCK.INI.lock"));
            ::chmod(
                QFile::encodeName(folder.path(QStringLiteral("p/PYONCLOCK.INI.lock"))).constData(),
                0666);
        }
        // A writable folder gets its lock file; nothing else may appear.
        QStringList entries = folder.entries(QStringLiteral("p"));
        if (folderMode & 0200) entries = QStringList({"PYONCLOCK.INI", "PYONCLOCK.INI.lock"});
        const QString file = folder.path(QStringLiteral("p/PYONCLOCK.INI"));
        ::chmod(QFile::encodeName(file).constData(), mode_t(fileMode));
        ::chmod(QFile::encodeName(folder.path(QStringLiteral("p"))).constData(),
                mode_t(folderMode));

        int status = InChild([&] {
            if (!BecomeOrdinaryUser()) return kCouldNotDropRoot;
            // The writer must see the file, or its failure would prove nothing.
            ProfileStore store(file);
            if (store.readText("AlarmSwitch", "<none>", 10) != " 0") return kCannotRead;
            return store.write("AlarmSwitch", "-1") ? 1 : 0;
        });
        ::chmod(QFile::encodeName(folder.path(QStringLiteral("p"))).constData(), 0755);

        QVERIFY2(status != kCouldNotDropRoot, "could not run the writer as an ordinary user");
        QVERIFY2(status != kCannotRead, "the writer could not read the profile");
        QCOMPARE(status, 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(folder.entries(QStringLiteral("p")), entries);
    }

    // A full disk, as the file size limit makes it: the write stops part of the way.
    void fullDiskKeepsTheOldFile() {
        Folder folder;
        const QByteArray before = kHead + "DncFile=T_NORMAL.DNC\r\n";
        folder.put(before);
        int status = InChild([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = 64;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
            return ProfileStore(folder.path()).write("DncFile", QByteArray(200, 'x')) ? 1 : 0;
        });
        QCOMPARE(status, 0);
        QCOMPARE(folder.bytes(), before);
        QCOMPARE(folder.entries(), QStringList({"PYONCLOCK.INI", "PYONCLOCK.INI.lock"}));
    }

    void keepsPermissions_data() {
        QTest::addColumn<int>("existingMode");  // -1: no file yet
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("expectedMode");
        QTest::newRow("existing 0640") << 0640 << 022 << 0640;
        QTest::newRow("existing 0604") << 0604 << 077 << 0604;
        QTest::newRow("new file, umask 022") << -1 << 022 << 0644;
        QTest::newRow("new file, umask 077") << -1 << 077 << 0600;
    }
    void keepsPermissions() {
        QFETCH(int, existingMode);
        QFETCH(int, umask);
        QFETCH(int, expectedMode);
        Folder folder;
        const QByteArray file = QFile::encodeName(folder.path());
        if (existingMode >= 0) {
            folder.put(kHead);
            ::chmod(file.constData(), mode_t(existingMode));
        }
        mode_t oldMask = ::umask(mode_t(umask));
        bool written = ProfileStore(folder.path()).write("ClockForm", " 1");
        ::umask(oldMask);
        QVERIFY(written);
        struct stat info {};
        QCOMPARE(::stat(file.constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), expectedMode);
        QCOMPARE(folder.bytes(), kHead + "ClockForm= 1\r\n");
    }

    // A writer killed at any moment leaves either the old or the new file, whole.
    void survivesAWriterKilledMidWrite() {
        Folder folder;
        const QByteArray other = OtherSection(1000);  // just under the size limit
        auto expected = [&](int n) {
            return kHead + "Counter=" + profileInteger(n) + "\r\n" + other;
        };
        folder.put(expected(0));
        QRandomGenerator random(4242);
        int last = 0;
        int caughtMidWrite = 0;
        for (int round = 0; round < 25; ++round) {
            pid_t pid = ::fork();
            if (pid == 0) {
                ProfileStore store(folder.path());
                for (int n = last + 1;; ++n) store.write("Counter", profileInteger(n));
            }
            QThread::usleep(1000 + random.bounded(40000));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            if (QFileInfo::exists(folder.path(QStringLiteral("PYONCLOCK.INI.tmp"))))
                ++caughtMidWrite;

            const QByteArray bytes = folder.bytes();
            const qsizetype end = bytes.indexOf("\r\n", kHead.size());
            QVERIFY2(bytes.startsWith(kHead + "Counter=") && end > 0, bytes.left(64).constData());
            const int n = bytes.mid(kHead.size() + 8, end - kHead.size() - 8).trimmed().toInt();
            QVERIFY(n >= last);
            QVERIFY2(bytes == expected(n),
                     qPrintable(QStringLiteral("round %1: damaged file").arg(round)));
            last = n;
        }
        QVERIFY2(last > 0, "the writer never finished a write");
        QVERIFY2(caughtMidWrite > 0, "no kill landed inside a write");
        // Neither the dead writers' lock nor their half-written temporary file is in the way.
        QVERIFY(ProfileStore(folder.path()).write("Counter", profileInteger(0)));
        QCOMPARE(folder.bytes(), expected(0));
        QCOMPARE(folder.entries(), QStringList({"PYONCLOCK.INI", "PYONCLOCK.INI.lock"}));
    }

    // Two clocks saving at the same moment: every key of both lands.
    void twoWritersBothLand() {
        Folder folder;
        folder.put(OtherSection(512));
        int start[2];
        QCOMPARE(::pipe(start), 0);
        const int kKeys = 40;
        QList<pid_t> writers;
        for (char prefix : {'A', 'B'}) {
            pid_t pid = ::fork();
            if (pid == 0) {
                ::close(start[1]);
                char c;
                (void)::read(start[0], &c, 1);  // both start when the pipe closes
                ProfileStore store(folder.path());
                for (int i = 0; i < kKeys; ++i) {
                    if (!store.write(prefix + QByteArray::number(i), profileInteger(i))) ::_exit(1);
                }
                ::_exit(0);
            }
            writers << pid;
        }
        ::close(start[0]);
        ::close(start[1]);
        for (pid_t pid : writers) {
            int status = -1;
            ::waitpid(pid, &status, 0);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        }
        ProfileStore store(folder.path());
        for (char prefix : {'A', 'B'}) {
            for (int i = 0; i < kKeys; ++i) {
                QByteArray key = prefix + QByteArray::number(i);
                QCOMPARE(store.readText(key, "<lost>", 100), profileInteger(i));
            }
        }
        QVERIFY(folder.bytes().startsWith(OtherSection(512) + kHead));
        QCOMPARE(folder.bytes().count("\r\n[PYON PYON CLOCK]\r\n"), 1);
    }

    // A profile up to a mebibyte is read and written as any other; a larger one (a sparse
    // file of 15 terabytes among them) reads as defaults at once and is never replaced.
    void sizeLimit_data() {
        QTest::addColumn<qint64>("otherBytes");  // other sections before ours; -1: sparse
        QTest::addColumn<bool>("readable");
        const QByteArray tail = kHead + "AlarmTime= 730\r\nDncFile=BIG.DNC";
        QTest::newRow("exactly at the limit") << qint64(1024 * 1024 - tail.size()) << true;
        QTest::newRow("one byte over") << qint64(1024 * 1024 - tail.size() + 1) << false;
        QTest::newRow("fifty megabytes") << qint64(50 * 1024 * 1024) << false;
        QTest::newRow("sparse 15 TB") << qint64(-1) << false;
    }
    void sizeLimit() {
        QFETCH(qint64, otherBytes);
        QFETCH(bool, readable);
        Folder folder;
        const QByteArray tail = kHead + "AlarmTime= 730\r\nDncFile=BIG.DNC";
        QByteArray other;
        if (otherBytes >= 0) {
            other = "[Other]\r\n" + QByteArray(otherBytes - 9, 'o');
            other.replace(other.size() - 2, 2, "\r\n");
            folder.put(other + tail);
        } else {
            folder.put(tail);
            QCOMPARE(::truncate(QFile::encodeName(folder.path()).constData(), 15LL << 40), 0);
        }
        const QFileInfo before(folder.path());
        ProfileStore store(folder.path());
        QElapsedTimer clock;
        clock.start();
        Settings s = loadSettings(store, std::nullopt, {});
        QVERIFY2(clock.elapsed() < 2000, "the load took seconds");
        QCOMPARE(s.AlarmTime, QByteArray(readable ? " 730" : "1200"));
        QCOMPARE(s.DncFile, QByteArray(readable ? "BIG.DNC" : "T_NORMAL.DNC"));
        QCOMPARE(s.AlarmRingCount, int16_t(20));
        QCOMPARE(store.write("MousePattern", " 2"), readable);
        if (readable) {
            QCOMPARE(folder.bytes(), other + tail + "\r\nMousePattern= 2\r\n");
        } else {
            const QFileInfo after(folder.path());
            QCOMPARE(after.size(), before.size());
            QCOMPARE(after.lastModified(), before.lastModified());
        }
    }

    // The load reads the file once for its eighteen keys, not once a key: the kernel's
    // count of the bytes this process has read tells.
    void loadReadsTheFileOnce() {
        Folder folder;
        const QByteArray other = OtherSection(900);
        folder.put(other + kHead + "ClockForm= 2\r\n");
        ProfileStore store(folder.path());
        const qint64 before = BytesReadSoFar();
        Settings s = loadSettings(store, std::nullopt, {});
        const qint64 read = BytesReadSoFar() - before;
        QCOMPARE(s.ClockForm, int16_t(2));
        QVERIFY2(read < 2 * other.size(), qPrintable(QStringLiteral("%1 bytes read").arg(read)));
        // A file replaced meanwhile is read afresh.
        QVERIFY(store.write("ClockForm", " 1"));
        QCOMPARE(store.readInt("ClockForm", 0), int16_t(1));
    }

    // A profile that is a link (kept in a dotfiles folder, say) is written where the link
    // leads: the link stays a link, and the lock and the temporary file are beside the file.
    void writesThroughALink_data() {
        QTest::addColumn<QStringList>("links");  // made in order: "name -> target"
        QTest::addColumn<QString>("file");       // what the profile becomes; empty: no write
        QTest::newRow("absolute link")
            << QStringList{"cfg/PYONCLOCK.INI -> @/dot/real.ini"} << "dot/real.ini";
        QTest::newRow("relative link")
            << QStringList{"cfg/PYONCLOCK.INI -> ../dot/real.ini"} << "dot/real.ini";
        QTest::newRow("chain of links")
            << QStringList{"dot/middle.ini -> real.ini", "cfg/PYONCLOCK.INI -> ../dot/middle.ini"}
            << "dot/real.ini";
        QTest::newRow("dangling link: the file is made where it leads")
            << QStringList{"cfg/PYONCLOCK.INI -> ../dot/new.ini"} << "dot/new.ini";
        QTest::newRow("dangling link into a missing folder: no write")
            << QStringList{"cfg/PYONCLOCK.INI -> ../gone/new.ini"} << "";
        QTest::newRow("loop: no write")
            << QStringList{"cfg/a.ini -> PYONCLOCK.INI", "cfg/PYONCLOCK.INI -> a.ini"} << "";
    }
    void writesThroughALink() {
        QFETCH(QStringList, links);
        QFETCH(QString, file);
        Folder folder;
        QVERIFY(QDir(folder.root()).mkdir(QStringLiteral("cfg")));
        QVERIFY(QDir(folder.root()).mkdir(QStringLiteral("dot")));
        const QByteArray before = kHead + "AlarmSwitch= 0\r\nTimeBeep=-1\r\n";
        folder.put(before, QStringLiteral("dot/real.ini"));
        for (const QString& link : links) {
            const QString name = link.section(QStringLiteral(" -> "), 0, 0);
            QString target = link.section(QStringLiteral(" -> "), 1);
            target.replace(u'@', folder.root());
            QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                               QFile::encodeName(folder.path(name)).constData()),
                     0);
        }
        const QString profile = folder.path(QStringLiteral("cfg/PYONCLOCK.INI"));
        const QStringList cfgBefore = folder.entries(QStringLiteral("cfg"));

        ProfileStore store(profile);
        QCOMPARE(store.write("AlarmSwitch", "-1"), !file.isEmpty());
        // The links are as they were, and nothing was added beside them.
        QCOMPARE(folder.entries(QStringLiteral("cfg")), cfgBefore);
        for (const QString& link : links)
            QVERIFY(QFileInfo(folder.path(link.section(QStringLiteral(" -> "), 0, 0))).isSymLink());
        if (file.isEmpty()) {
            QCOMPARE(folder.entries(QStringLiteral("dot")), QStringList{"real.ini"});
            QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral("gone"))));
            return;
        }
        QFile written(folder.path(file));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), file == "dot/real.ini"
                                        ? kHead + "AlarmSwitch=-1\r\nTimeBeep=-1\r\n"
                                        : kHead + "AlarmSwitch=-1\r\n");
        QCOMPARE(store.readText("AlarmSwitch", "", 10), QByteArray("-1"));
        QCOMPARE(QDir::cleanPath(store.writtenPath()), folder.path(file));
        QStringList dot{"real.ini", QFileInfo(file).fileName() + ".lock"};
        for (const QString& link : links)
            if (link.startsWith(QStringLiteral("dot/"))) dot << QStringLiteral("middle.ini");
        if (file != "dot/real.ini") dot << QFileInfo(file).fileName();
        dot.sort();
        QCOMPARE(folder.entries(QStringLiteral("dot")), dot);
    }

    // Only a regular file is a profile; anything else reads as no file and is not replaced.
    void pathThatIsNoRegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
    }
    void pathThatIsNoRegularFile() {
        QFETCH(QString, kind);
        Folder folder;
        const QByteArray file = QFile::encodeName(folder.path());
        if (kind == "folder") QCOMPARE(::mkdir(file.constData(), 0755), 0);
        if (kind == "fifo") QCOMPARE(::mkfifo(file.constData(), 0644), 0);
        if (kind == "zero") QCOMPARE(::symlink("/dev/zero", file.constData()), 0);
        ProfileStore store(folder.path());
        QCOMPARE(store.readText("AlarmTime", "1200", 5), QByteArray("1200"));
        QCOMPARE(int(store.readInt("AlarmRingCount", 20)), 20);
        QVERIFY(!store.write("AlarmTime", "0930"));
        QFileInfo info(folder.path());
        QVERIFY(!info.isFile() || info.isSymLink());
        QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral("PYONCLOCK.INI.tmp"))));
        // Nothing is made beside what a link leads to.
        if (kind == "zero") QVERIFY(!QFileInfo::exists(QStringLiteral("/dev/zero.lock")));
    }
};

QTEST_GUILESS_MAIN(ProfileFileTest)
#include "test_profile_file.moc"
