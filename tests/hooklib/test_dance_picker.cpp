// The random dance file picker, run from copies of the library placed in folders made
// for each case, since the library searches the folder its own file lies in.
#include <dirent.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>
#include <memory>

#include "HookTestSupport.h"

namespace {

using hooktest::HookLibrary;

// A folder with a copy of the library and the given files (names ending in "/" are
// made as folders).
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<HookLibrary> library;

    explicit Fixture(const QStringList& entries, const QString& subfolder = QString()) {
        QString folder = dir.path();
        if (!subfolder.isEmpty()) {
            folder += QLatin1Char('/') + subfolder;
            QDir().mkpath(folder);
        }
        path = folder + QLatin1Char('/');
        for (const QString& entry : entries) Add(entry);
        QFile::copy(hooktest::LibraryPath(), path + QStringLiteral("libpyonhook.so"));
        library = std::make_unique<HookLibrary>(path + QStringLiteral("libpyonhook.so"));
    }

    void Add(const QString& entry) {
        if (entry.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path + entry);
        } else {
            QFile file(path + entry);
            file.open(QIODevice::WriteOnly);
            file.write("0,1,2\n");
        }
    }

    // The answer and the buffer's text (the whole 255 bytes when nothing was written).
    std::pair<int, QByteArray> Pick(char fill = ' ') {
        char buffer[255];
        std::memset(buffer, fill, sizeof buffer);
        int answer = library->getDanceFileName(0, buffer);
        QByteArray text = answer > 0 ? QByteArray(buffer) : QByteArray(buffer, sizeof buffer);
        return {answer, text};
    }

    std::pair<int, QByteArray> PickAt(long long seconds) {
        qputenv("PYONHOOK_TEST_TIME", QByteArray::number(seconds));
        auto result = Pick();
        qunsetenv("PYONHOOK_TEST_TIME");
        return result;
    }

    // The dance files in the order the folder hands out its entries.
    QStringList FolderOrder() const {
        QStringList names;
        DIR* d = opendir(QFile::encodeName(path).constData());
        while (dirent* e = readdir(d)) {
            QString name = QFile::decodeName(e->d_name);
            if (name.endsWith(QStringLiteral(".DNC"))) names << name;
        }
        closedir(d);
        return names;
    }

    QString path;  // with its trailing "/"
};

}  // namespace

class DancePickerTest : public QObject {
    Q_OBJECT

  private slots:
    void oneFileIsAlwaysTheAnswer() {
        Fixture f({QStringLiteral("T_NORMAL.DNC"), QStringLiteral("PYONDATA.BMP"),
                   QStringLiteral("README.TXT")});
        QVERIFY(f.library->Loaded());
        const QByteArray expected = QFile::encodeName(f.path + QStringLiteral("T_NORMAL.DNC"));
        for (int seconds = 0; seconds < 200; seconds += 7) {
            auto [answer, text] = f.PickAt(seconds);
            QCOMPARE(text, expected);
            QCOMPARE(answer, expected.size());
        }
    }

    void theFolderTheLibraryWasLoadedFrom() {
        // The path is the folder of the library's own file, not of the test program, with
        // the folder's "/" kept and the answer its length.
        Fixture f({QStringLiteral("T_NORMAL.DNC")}, QStringLiteral("CLOCK"));
        auto [answer, text] = f.PickAt(1000);
        QVERIFY(f.path.endsWith(QStringLiteral("/CLOCK/")));
        QCOMPARE(text, QFile::encodeName(f.path) + "T_NORMAL.DNC");
        QCOMPARE(answer, int(std::strlen(text.constData())));
        QVERIFY(!text.startsWith(QFile::encodeName(QCoreApplication::applicationDirPath())));
    }

    void everyFileIsChosenOverManySeeds() {
        Fixture f({QStringLiteral("A.DNC"), QStringLiteral("B.DNC"), QStringLiteral("C.DNC")});
        QSet<QByteArray> seen;
        for (int seconds = 0; seconds < 300; ++seconds) seen.insert(f.PickAt(seconds).second);
        QCOMPARE(seen.size(), 3);
        for (const char* name : {"A.DNC", "B.DNC", "C.DNC"}) {
            QVERIFY2(seen.contains(QFile::encodeName(f.path) + name), name);
        }
    }

    void twoCallsInOneSecondChooseTheSameFile() {
        // The real clock this time: the seed is the time in seconds.
        Fixture f({QStringLiteral("A.DNC"), QStringLiteral("B.DNC"), QStringLiteral("C.DNC"),
                   QStringLiteral("D.DNC"), QStringLiteral("E.DNC")});
        for (int attempt = 0; attempt < 5; ++attempt) {
            time_t before = time(nullptr);
            auto first = f.Pick();
            auto second = f.Pick();
            if (time(nullptr) != before) continue;  // crossed into the next second
            QVERIFY(first.first > 0);
            QCOMPARE(second, first);
            return;
        }
        QFAIL("every attempt crossed a second boundary");
    }

    void theGeneratorPicksTheExpectedIndex_data() {
        QTest::addColumn<long long>("seconds");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        // First draws of the generator: seed 0 gives 38, 1 gives 41, 12345 gives 7584,
        // 40000 gives 32357, 65535 gives 17440; the seed is the time's low 16 bits.
        QTest::newRow("seed 0, 5 files") << 0LL << 5 << 38 % 5;
        QTest::newRow("seed 1, 5 files") << 1LL << 5 << 41 % 5;
        QTest::newRow("65537 s is seed 1") << 65537LL << 5 << 41 % 5;
        QTest::newRow("seed 12345, 7 files") << 12345LL << 7 << 7584 % 7;
        QTest::newRow("seed 40000, 9 files") << 40000LL << 9 << 32357 % 9;
        QTest::newRow("seed 65535, 3 files") << 65535LL << 3 << 17440 % 3;
        QTest::newRow("a time of today") << 1798000000LL << 6 << 32059 % 6;
    }
    void theGeneratorPicksTheExpectedIndex() {
        QFETCH(long long, seconds);
        QFETCH(int, count);
        QFETCH(int, index);
        QStringList names;
        for (int i = 0; i < count; ++i) names << QStringLiteral("D%1.DNC").arg(i);
        Fixture f(names);
        const QStringList order = f.FolderOrder();
        QCOMPARE(order.size(), count);
        QCOMPARE(f.PickAt(seconds).second, QFile::encodeName(f.path + order[index]));
    }

    void whatIsNotADanceFileIsNeverCounted() {
        // A hidden dance file or a folder named like one would shift the indices or be
        // answered itself; with them left out only the one real file can come back.
        Fixture f({QStringLiteral(".SECRET.DNC"), QStringLiteral("X.DNC/"),
                   QStringLiteral("REAL.DNC"), QStringLiteral("REAL.DNC.BAK"),
                   QStringLiteral("DNC")});
        QVERIFY(symlink("X.DNC", QFile::encodeName(f.path + QStringLiteral("LINK.DNC"))) == 0);
        for (int seconds = 0; seconds < 100; ++seconds) {
            QCOMPARE(f.PickAt(seconds).second, QFile::encodeName(f.path) + "REAL.DNC");
        }
    }

    void theExtensionMatchesInAnyCase() {
        Fixture f({QStringLiteral("lower.dnc"), QStringLiteral("Mixed.Dnc")});
        QSet<QByteArray> seen;
        for (int seconds = 0; seconds < 100; ++seconds) seen.insert(f.PickAt(seconds).second);
        QCOMPARE(seen, (QSet<QByteArray>{QFile::encodeName(f.path) + "lower.dnc",
                                         QFile::encodeName(f.path) + "Mixed.Dnc"}));
    }

    void noDanceFileAnswersZeroAndLeavesTheBuffer_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("nothing but the library") << QStringList{};
        QTest::newRow("other files") << QStringList{"T_NORMAL.TXT", "DNC", "A.DNC~", "B.DNCX"};
        QTest::newRow("hidden dance files") << QStringList{".A.DNC", ".DNC"};
        QTest::newRow("a folder named X.DNC") << QStringList{"X.DNC/"};
    }
    void noDanceFileAnswersZeroAndLeavesTheBuffer() {
        QFETCH(QStringList, entries);
        Fixture f(entries);
        auto [answer, text] = f.Pick('Q');
        QCOMPARE(answer, 0);
        QCOMPARE(text, QByteArray(255, 'Q'));
    }

    void aPathMustFitTheBufferWithItsZeroByte_data() {
        QTest::addColumn<int>("pathLength");
        QTest::addColumn<bool>("fits");
        QTest::newRow("254 bytes fit") << 254 << true;
        QTest::newRow("255 bytes do not") << 255 << false;
        QTest::newRow("a deep folder") << 400 << false;
    }
    void aPathMustFitTheBufferWithItsZeroByte() {
        QFETCH(int, pathLength);
        QFETCH(bool, fits);
        // Folders of 100 bytes each until what is left for the dance file's name is
        // less than 200 bytes.
        const int base = int(QFile::encodeName(QTemporaryDir().path()).size()) + 1;
        QString sub = QStringLiteral("d");
        while (base + sub.size() + 1 + 200 < pathLength) {
            sub += QLatin1Char('/') + QString(99, QLatin1Char('d'));
        }
        Fixture f({}, sub);
        const int nameLength = pathLength - int(QFile::encodeName(f.path).size());
        QVERIFY(nameLength >= 5 && nameLength < 255);
        const QString name = QString(nameLength - 4, QLatin1Char('n')) + QStringLiteral(".DNC");
        f.Add(name);
        QCOMPARE(int(QFile::encodeName(f.path + name).size()), pathLength);

        auto [answer, text] = f.Pick('Q');
        if (fits) {
            QCOMPARE(answer, pathLength);
            QCOMPARE(text, QFile::encodeName(f.path + name));
        } else {
            QCOMPARE(answer, 0);
            QCOMPARE(text, QByteArray(255, 'Q'));
        }
    }
};

QTEST_GUILESS_MAIN(DancePickerTest)
#include "test_dance_picker.moc"
