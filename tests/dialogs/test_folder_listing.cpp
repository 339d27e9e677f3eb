// The file system side of the dialogs: pattern matching without regard to case, the
// listing of regular files and folders, the "決定" search, the mounted file systems,
// the bound on a file system that does not answer, and the names a companion lists.
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <atomic>

#include "dialogs/FolderListing.h"
#include "dialogs/PatternListing.h"

using namespace pyon;

namespace {

// Creates an empty file, or empties one already there. A failed open is recorded by QVERIFY2,
// which returns from this helper and not from the test that called it.
void touch(const QString& path) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

}  // namespace

// Qt Test pairs each slot with the `_data` slot of the same name and runs it once per row; a slot
// without one runs once. Tests that need files build them in a QTemporaryDir of their own, so rows
// share nothing on disk.
class FolderListingTest : public QObject {
    Q_OBJECT
  private slots:
    void pattern_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same case") << QByteArray("a.wav") << QByteArray("*.wav") << true;
        QTest::newRow("other case") << QByteArray("BELL.WAV") << QByteArray("*.wav") << true;
        QTest::newRow("mixed case") << QByteArray("x.Dnc") << QByteArray("*.DNC") << true;
        QTest::newRow("longer extension") << QByteArray("a.wave") << QByteArray("*.wav") << false;
        QTest::newRow("extension inside")
            << QByteArray("a.wav.bak") << QByteArray("*.wav") << false;
        QTest::newRow("no dot") << QByteArray("wav") << QByteArray("*.wav") << false;
        QTest::newRow("question mark") << QByteArray("b1.wav") << QByteArray("b?.wav") << true;
        QTest::newRow("question mark wants one")
            << QByteArray("b.wav") << QByteArray("b?.wav") << false;
        // The first star takes "bx" and the second "y", so the fixed letters a, c and d are met in
        // order.
        QTest::newRow("several stars") << QByteArray("abxcyd") << QByteArray("a*c*d") << true;
        // Stopping at the first ".wav" would leave four bytes over; the star has to grow to
        // "a.wav" before the rest of the pattern fits the end of the name.
        QTest::newRow("star backtracks") << QByteArray("a.wav.wav") << QByteArray("*.wav") << true;
        QTest::newRow("star alone") << QByteArray("anything") << QByteArray("*") << true;
        // The name is not valid UTF-8, so decoding it before the match could lose bytes. The star
        // has to take the six bytes as they are, while ".WAV" still meets ".wav".
        QTest::newRow("Shift-JIS bytes kept")
            << QByteArray("\x83\x73\x83\x87\x83\x93.WAV") << QByteArray("*.wav") << true;
        // 0xe3 and 0xc3 differ by 0x20, the same distance as "a" and "A", so folding case by that
        // bit or by Latin-1 rules would wrongly match them. Case is ignored for ASCII letters
        // alone.
        QTest::newRow("high bytes are not letters")
            << QByteArray("\xe3.wav") << QByteArray("\xc3.wav") << false;
        QTest::newRow("a file named *.wav") << QByteArray("*.wav") << QByteArray("*.wav") << true;
    }
    void pattern() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, pattern);
        QFETCH(bool, matches);
        QCOMPARE(matchesPattern(name, pattern), matches);
    }

    // Regular files and folders apart, sorted without regard to case; dot names, FIFOs
    // and dangling links left out; links counted as what they point at.
    void readFolder() {
        QTemporaryDir dir;
        const QString d = dir.path();
        touch(d + "/b.wav");
        touch(d + "/A.WAV");
        touch(d + "/.hidden.wav");
        QVERIFY(QDir(d).mkdir("X.DNC"));
        QVERIFY(QDir(d).mkdir("sub"));
        // The pipe's name ends in .wav, so it is its file type and not its name that keeps it out
        // of the list.
        QCOMPARE(::mkfifo(QFile::encodeName(d + "/pipe.wav").constData(), 0600), 0);
        QVERIFY(QFile::link(d + "/b.wav", d + "/link.wav"));
        QVERIFY(QFile::link(d + "/gone", d + "/dangling.wav"));
        // The slot has the name of the function under test and hides it inside the class; without
        // `pyon::` the call would find the slot.
        const std::optional<FolderEntries> e = pyon::readFolder(QFile::encodeName(d));
        QVERIFY(e.has_value());
        QCOMPARE(e->files, (std::vector<QByteArray>{"A.WAV", "b.wav", "link.wav"}));
        // Byte order would put "X.DNC" first, as "X" is 0x58 and "s" is 0x73; this pair is what
        // proves the sort ignores case. Names keep the case they have on disk.
        QCOMPARE(e->folders, (std::vector<QByteArray>{"sub", "X.DNC"}));
        // A missing folder and a regular file both give no value rather than empty lists, so a
        // caller can tell an unreadable folder from an empty one.
        QVERIFY(!pyon::readFolder(QFile::encodeName(d + "/missing")).has_value());
        QVERIFY(!pyon::readFolder(QFile::encodeName(d + "/b.wav")).has_value());
    }

    void anyFileMatches_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("pattern, relative") << QByteArray("*.wav") << true;
        QTest::newRow("pattern, other case") << QByteArray("*.WAV") << true;
        QTest::newRow("name, relative") << QByteArray("tone.wav") << true;
        QTest::newRow("name in a subfolder") << QByteArray("SOUND/b.wav") << true;
        QTest::newRow("pattern in a subfolder") << QByteArray("SOUND/*.wav") << true;
        // A plain name is looked up exactly as written, on a file system that tells case apart,
        // whereas a pattern such as "*.WAV" ignores case.
        QTest::newRow("name, another case") << QByteArray("TONE.WAV") << false;
        QTest::newRow("missing name") << QByteArray("nothere.wav") << false;
        QTest::newRow("pattern matching nothing") << QByteArray("*.mid") << false;
        QTest::newRow("a folder") << QByteArray("SOUND") << false;
        // "dir*" fits just the folder dir.wav made by the test, and a folder does not count as a
        // file.
        QTest::newRow("a folder matching the pattern") << QByteArray("dir*") << false;
        QTest::newRow("a FIFO") << QByteArray("pipe.wav") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("pattern in a missing folder") << QByteArray("none/*.wav") << false;
    }
    void anyFileMatches() {
        QFETCH(QByteArray, text);
        QFETCH(bool, found);
        QTemporaryDir dir;
        const QString d = dir.path();
        touch(d + "/tone.wav");
        QVERIFY(QDir(d).mkpath("SOUND"));
        QVERIFY(QDir(d).mkpath("dir.wav"));
        touch(d + "/SOUND/b.wav");
        QCOMPARE(::mkfifo(QFile::encodeName(d + "/pipe.wav").constData(), 0600), 0);
        // The second argument is the folder a relative text starts from. An absolute text has to
        // ignore it, which the "/elsewhere" call checks. The empty text is left out there because
        // joining it would name the folder itself.
        QCOMPARE(pyon::anyFileMatches(text, QFile::encodeName(d)), found);
        // The same text as an absolute path.
        if (!text.isEmpty())
            QCOMPARE(pyon::anyFileMatches(QFile::encodeName(d) + '/' + text, "/elsewhere"), found);
    }

    void mounts() {
        // Lines in the form of /proc/mounts: device, mount point, type, options and two numbers. A
        // blank in a path is written there as the octal escape \040, so the parser must turn it
        // back.
        const QByteArray text =
            "overlay / overlay rw 0 0\n"
            "proc /proc proc rw 0 0\n"
            "tmpfs /dev tmpfs rw 0 0\n"
            "sysfs /sys sysfs ro 0 0\n"
            "cgroup /sys/fs/cgroup cgroup2 ro 0 0\n"
            "/dev/sda1 /home ext4 rw 0 0\n"
            "server:/x /mnt/my\\040music nfs rw 0 0\n"
            "/dev/sda1 /home ext4 rw 0 0\n"
            "binfmt_misc /proc/sys/fs/binfmt_misc binfmt_misc rw 0 0\n";
        const std::vector<QByteArray> mounts = parseMounts(text);
        // The /proc, /dev and /sys mounts and those below them are dropped, and /home, listed
        // twice, comes out once.
        QCOMPARE(mounts, (std::vector<QByteArray>{"/", "/home", "/mnt/my music"}));
        // Both "/" and "/home" hold this path; the longer one wins.
        QCOMPARE(mountHolding(mounts, "/home/u/SOUND"), QByteArray("/home"));
        // "/homework" begins with the letters of "/home" but lies outside it, so a match has to
        // end at a slash or at the end of the path.
        QCOMPARE(mountHolding(mounts, "/homework"), QByteArray("/"));
        QCOMPARE(mountHolding(mounts, "/mnt/my music"), QByteArray("/mnt/my music"));
        QCOMPARE(mountedFileSystems().front(), QByteArray("/"));
    }

    // A file system that does not answer (a network mount gone dead) costs the caller
    // the bound and no more.
    void boundedWait() {
        // The worker is still running when runBounded gives up, so it holds its own share of the
        // flag; a plain local could be gone while the worker still reads it.
        auto release = std::make_shared<std::atomic<bool>>(false);
        QElapsedTimer timer;
        timer.start();
        const std::optional<int> answer = runBounded<int>(
            [release] {
                while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return 1;
            },
            std::chrono::milliseconds(300));
        // The time is taken before the worker is let go, and the worker is let go before the
        // checks: a failing check returns at once and would leave it looping.
        const qint64 waited = timer.elapsed();
        *release = true;
        QVERIFY(!answer.has_value());
        // The bound is 300 ms; 290 allows for coarse timers and 1000 for a busy machine.
        QVERIFY2(waited >= 290 && waited < 1000, qPrintable(QString::number(waited)));
        QCOMPARE(runBounded<int>([] { return 7; }, std::chrono::milliseconds(1000)), 7);
    }

    void patternName_data() {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("plain") << QByteArray("jump") << QByteArray("jump");
        // The length is given because the constructor would otherwise stop at the zero and the
        // bytes after it would not be tested.
        QTest::newRow("up to the zero") << QByteArray("ab\0cd", 5) << QByteArray("ab");
        QTest::newRow("29 bytes, no zero") << QByteArray(29, 'x') << QByteArray(29, 'x');
        QTest::newRow("cut at 30") << QByteArray(40, 'y') << QByteArray(30, 'y');
        QTest::newRow("whole UTF-8 kept") << QByteArray("ふわ") << QByteArray("ふわ");
        // Each kana takes three bytes in UTF-8. Five bytes hold the first one whole and two bytes
        // of the second, and those two are dropped.
        QTest::newRow("cut UTF-8 dropped") << QByteArray("ふわ").left(5) << QByteArray("ふ");
        // 28 + 3 = 31 bytes: the cut at 30 leaves two bytes of the kana, which go as well, so 28
        // remain.
        QTest::newRow("cut at 30 inside a character")
            << (QByteArray(28, 'z') + "ふ") << QByteArray(28, 'z');
        // 0xff and 0xfe cannot begin a UTF-8 character. They are not the remains of a cut one, so
        // they stay.
        QTest::newRow("stray bytes kept") << QByteArray(
                                                 "\xff\xfe"
                                                 "a")
                                          << QByteArray(
                                                 "\xff\xfe"
                                                 "a");
    }
    void patternName() {
        QFETCH(QByteArray, buffer);
        QFETCH(QByteArray, name);
        QCOMPARE(pyon::patternName(buffer), name);
    }
};

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(FolderListingTest)
#include "test_folder_listing.moc"
