// The serial-port quiet rule's probe against the real system: a pseudo-terminal stands
// in for a port, held open by a second process or named in a UUCP lock file.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QtTest>

#include "PtyFixture.h"
#include "clockwindow/Ringing.h"
#include "platform/ComPorts.h"

using namespace pyon;

namespace {

// A pid that no process has any more.
qint64 DeadPid() {
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    gone.waitForFinished();
    return gone.processId() ? gone.processId() : 999999;  // reaped: nobody owns it now
}

}  // namespace

// Each case passes its world to the probe through two environment variables, PYON_COM_DEVICES for
// the port table and PYON_COM_LOCK_DIR for the lock files, so a case sets them before it builds
// its ComPorts.
class ComPortsTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this before each data row as well as each test, so every row looks for locks in
    // the private directory, whatever locks the machine itself has.
    void init() {
        QVERIFY(locks_.isValid());
        qputenv("PYON_COM_LOCK_DIR", locks_.path().toLocal8Bit());
    }
    // Runs after a failed row too, so the port names of one row do not leak into the next.
    void cleanup() {
        qunsetenv("PYON_COM_DEVICES");
        qunsetenv("PYON_COM_LOCK_DIR");
    }

    void heldOrFree_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("free");
        QTest::newRow("nobody has it open") << "nothing" << true;
        QTest::newRow("only this program has it open") << "self" << true;
        QTest::newRow("another process has it open") << "holder" << false;
        QTest::newRow("lock file of a live process") << "lock live" << false;
        QTest::newRow("old binary lock file of a live process") << "lock binary" << false;
        QTest::newRow("lock file of a dead process") << "lock dead" << true;
        QTest::newRow("lock file with garbage") << "lock garbage" << true;
    }
    void heldOrFree() {
        QFETCH(QString, how);
        QFETCH(bool, free);
        Pty pty;
        QVERIFY(!pty.device.isEmpty());
        qputenv("PYON_COM_DEVICES", "COM1=/dev/nonexistent-port,COM2=" + pty.device);

        int selfFd = -1;
        // Both are stopped by their destructors even when a check returns early. lockOwner never
        // gets the device; only the pid written in the lock file ties it to the port.
        Holder holder, lockOwner;
        // O_NOCTTY keeps the terminal from becoming this program's controlling terminal.
        if (how == "self") selfFd = open(pty.device.constData(), O_RDWR | O_NOCTTY);
        if (how == "holder") QVERIFY(holder.start(pty.device));
        if (how.startsWith("lock")) {
            QByteArray contents;
            if (how == "lock live" || how == "lock binary") {
                lockOwner.process.start(QStringLiteral("sleep"), {QStringLiteral("600")});
                QVERIFY(lockOwner.process.waitForStarted());
                const int32_t pid = int32_t(lockOwner.process.processId());
                // The text form is the pid padded to ten characters and a newline: 4242 becomes
                // six blanks, "4242" and '\n', 11 bytes. The binary form is the pid's four raw
                // bytes in the machine's own order.
                contents = how == "lock live"
                               ? QByteArray::number(pid).rightJustified(10, ' ') + '\n'
                               : QByteArray(reinterpret_cast<const char*>(&pid), 4);
            } else if (how == "lock dead") {
                contents = QByteArray::number(DeadPid()).rightJustified(10, ' ') + '\n';
            } else {
                contents = "not a pid\n";
            }
            // Cuts off "/dev/" and flattens the rest: /dev/pts/7 gives pts_7, hence the file
            // LCK..pts_7.
            QByteArray name = pty.device.mid(5);
            name.replace('/', '_');
            // The file outlives its row, as the directory belongs to the whole class. A later
            // terminal may get the same number, but WriteOnly empties the old file first, and a
            // lock owner left behind in it has been killed by then.
            QFile lock(locks_.filePath("LCK.." + QString::fromLocal8Bit(name)));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(contents);
        }

        // No reuse time, because the same object is asked again after the holder is killed and
        // must look afresh.
        ComPorts ports(std::chrono::milliseconds(0));
        QCOMPARE(ports.isHeldOpen(1), false);  // a port with no device counts as free
        QCOMPARE(ports.isHeldOpen(2), !free);
        QCOMPARE(ComPortsFree(ports), free ? kTrue : kFalse);
        if (selfFd >= 0) close(selfFd);

        // The probe never opened the device: nobody else holds it once the holder is gone.
        if (how == "holder") {
            holder.process.kill();
            // The holder's descriptor is sure to be closed only once the process has ended, so the
            // next look must wait for that.
            holder.process.waitForFinished();
            QCOMPARE(ComPortsFree(ports), kTrue);
        }
    }

    // The answer for all nine ports comes from one look, reused for a short while.
    void snapshotIsReusedBriefly() {
        Pty pty;
        qputenv("PYON_COM_DEVICES", "COM2=" + pty.device);
        ComPorts ports(std::chrono::milliseconds(1000));
        QCOMPARE(ComPortsFree(ports), kTrue);
        Holder holder;
        QVERIFY(holder.start(pty.device));
        QCOMPARE(ComPortsFree(ports), kTrue);  // the same look
        // Longer than the 1000 ms set above, so the first look has expired. The check before this
        // wait relies on the holder starting within those 1000 ms.
        QTest::qWait(1050);
        QCOMPARE(ComPortsFree(ports), kFalse);
    }

    void mapping_data() {
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<bool>("isSet");
        QTest::addColumn<QByteArrayList>("devices");
        QByteArrayList standard;
        for (int i = 0; i < 9; ++i) standard << "/dev/ttyS" + QByteArray::number(i);
        QTest::newRow("not set: COMn is ttyS(n-1)") << QByteArray() << false << standard;
        // Small letters and blanks around names and values are accepted. COMn lands at index n-1:
        // com3 at 2, COM9 at 8.
        QTest::newRow("set: only the ports named")
            << QByteArray(" com3=/dev/pts/7, COM9 = /dev/ttyUSB0") << true
            << QByteArrayList{"", "", "/dev/pts/7", "", "", "", "", "", "/dev/ttyUSB0"};
        // COM0 and COM10 fall outside 1 to 9, LPT1 is no COM name, and COM4 has no device after
        // it.
        QTest::newRow("names that are no port are left out")
            << QByteArray("COM0=/a,COM10=/b,LPT1=/c,COM4") << true
            << QByteArrayList{"", "", "", "", "", "", "", "", ""};
    }
    void mapping() {
        QFETCH(QByteArray, environment);
        QFETCH(bool, isSet);
        QFETCH(QByteArrayList, devices);
        const auto mapping = comDeviceMapping(environment, isSet);
        QCOMPARE(QByteArrayList(mapping.begin(), mapping.end()), devices);
    }

    // /proc/locks names the locked file by its file system's major:minor in hex and
    // its inode in decimal.
    void procLocks_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("held");
        QTest::newRow("POSIX lock")
            << QByteArray("1: POSIX  ADVISORY  WRITE 4242 1a:2b:777 0 EOF") << true;
        QTest::newRow("flock") << QByteArray("7: FLOCK  ADVISORY  WRITE 99 1a:2b:777 0 EOF")
                               << true;
        QTest::newRow("open file description lock")
            << QByteArray("3: OFDLCK ADVISORY  READ  -1 1a:2b:777 0 EOF") << true;
        QTest::newRow("a waiter is no holder")
            << QByteArray("1: -> POSIX  ADVISORY  WRITE 4243 1a:2b:777 0 EOF") << false;
        QTest::newRow("another inode")
            << QByteArray("1: POSIX  ADVISORY  WRITE 4242 1a:2b:778 0 EOF") << false;
        // 26:43 is 1a:2b written in decimal; read as hex it is another device, 38:67.
        QTest::newRow("decimal is not hex")
            << QByteArray("1: POSIX  ADVISORY  WRITE 4242 26:43:777 0 EOF") << false;
    }
    void procLocks() {
        QFETCH(QByteArray, line);
        QFETCH(bool, held);
        // An unrelated lock comes first, so the search has to go on past a line that does not
        // match.
        const QByteArray text = "2: POSIX  ADVISORY  WRITE 1 00:05:12 0 EOF\n" + line + '\n';
        QCOMPARE(procLocksHold(text, makedev(0x1a, 0x2b), 777), held);
    }

  private:
    QTemporaryDir locks_;
};

// Nothing here opens a window, so the test runs without a display.
QTEST_GUILESS_MAIN(ComPortsTest)
#include "test_comports.moc"
