/*
 * Runs LoadDance, readDanceHeader and installBuiltInDance on files made at run time and checks
 * both the results and what a refused file leaves untouched. A LoadRun starts from marker values;
 * a load goes through it, and the test then compares poses, DanceLast, DanceLoaded and the sheet
 * with the row's expectations. The tables for good and damaged files share one set of columns and
 * one checking method. File names are relative, so the tests depend on initTestCase having made
 * the temporary folder current and filled it with pictures, and a test that moves elsewhere has to
 * come back.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "BitmapFiles.h"
#include "DanceFixtures.h"
#include "dance/Dance.h"

using namespace pyon;
using namespace dancefixtures;

namespace {

// Marks an entry no load has written. Apart from the long counted lists, no expected pose is 77,
// so a stray write shows up.
constexpr int16_t kOldPose = 77;
// No row that loads expects a DanceLast of 5, so a kept value cannot pass for a loaded one.
constexpr int16_t kOldLast = 5;
// qRgb sets the alpha byte to 255, as QImage::pixel reports it for an RGB32 image, so these
// colours can be compared with pixels directly.
const QRgb kOldColour = qRgb(1, 2, 3);
const QRgb kDanceColour = qRgb(200, 100, 50);

// What the state looked like before a load, so every check can tell "kept" from "changed".
struct LoadRun {
    DanceState dance;
    // Small on purpose: 8 x 8 cannot be mistaken for a 520 x 325 frame sheet, so the size alone
    // tells kept from replaced.
    QImage sheet{8, 8, QImage::Format_RGB32};
    bool answer = false;

    LoadRun() {
        dance.DanceData.fill(kOldPose);
        dance.DanceLast = kOldLast;
        dance.DanceLoaded = kFalse;
        sheet.fill(kOldColour);
    }
    // Settings are made afresh for each call, but dance and sheet carry over from one call to the
    // next. The tests that load several times through one LoadRun depend on that.
    void load(const QByteArray& dncFile) {
        Settings settings;
        settings.DncFile = dncFile;
        answer = LoadDance(settings, dance, sheet);
    }
};

// The poses numberLines writes for the same count, as a list: numbers(1001) is 0 to 999 and then 0
// again.
QList<int> numbers(int count, int first = 0) {
    QList<int> list;
    for (int i = 0; i < count; ++i) list << first + i % 1000;
    return list;
}

// Values wrap at 1000 so that they stay well inside the 16-bit range; a long list can then be
// refused for its length but not for a value. The separator also follows the last number, which
// leaves an empty item at the end: 3 with a comma gives "0,1,2,".
QByteArray numberLines(int count, const QByteArray& separator) {
    QByteArray text;
    for (int i = 0; i < count; ++i) text += QByteArray::number(i % 1000) + separator;
    return text;
}

// Linux shows the process's open descriptors as entries of this folder. The count means something
// only next to another one taken the same way.
int openDescriptors() { return int(QDir("/proc/self/fd").entryList(QDir::Files).size()); }

}  // namespace

// QtTest runs the private slots as tests, feeding each from the slot of the same name ending in
// _data where there is one. The two helpers are declared outside the slots section so that they
// are not run as tests themselves.
class TestDanceFile : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void loadDance_data();
    void loadDance();
    void damagedFiles_data();
    void damagedFiles();
    void failedLoadsCloseTheFile();
    void header_data();
    void header();
    void headerCannotBeRead_data();
    void headerCannotBeRead();
    void builtInDance();
    void shippedPictureMissing_data();
    void shippedPictureMissing();
    void sheetDecodedAgainOnlyWhenChanged_data();
    void sheetDecodedAgainOnlyWhenChanged();

  private:
    void addLoadColumns();
    void checkLoad();

    // Deleted with its contents when the test object goes, and the current folder for the whole
    // run apart from a stretch of shippedPictureMissing.
    QTemporaryDir dir_;
};

// QtTest calls this once before the other slots. The folder has to be current before the first
// file is written, since the names below are relative.
void TestDanceFile::initTestCase() {
    QVERIFY(dir_.isValid());
    // Picture names in dance files are bare names in the current folder.
    QVERIFY(QDir::setCurrent(dir_.path()));
    writeSheet("DANCE.BMP", kDanceColour);
    // A whole picture of this size needs 520 * 3 = 1560 bytes a row, 507,000 in all; 100 are
    // there.
    writeFile("SHORT.BMP", bmpHeader(520, 325, 24, 100));
    // The header asks for 30,000,000,000 bytes of pixels, more than 32 bits can count, from a file
    // of 154 bytes.
    writeFile("HUGE.BMP", bmpHeader(100000, 100000, 24, 100));
    writeFile("NOTBMP.BMP", "this is not a picture\r\n");
    writeFile("RLE8GAPS.BMP", bitmapfiles::Rle8WithGaps());
    writeFile("RLE4GAPS.BMP", bitmapfiles::Rle4WithGaps());
    writeFile("HEADER46.BMP", bitmapfiles::Header46());
    // The pixel offset is 20 here, inside the 54 bytes of headers, and 62 in the next file, inside
    // the 16-colour table that runs from 54 to 118.
    writeFile("INHEADER.BMP", bitmapfiles::PixelsInsideTheHeader(false));
    writeFile("INTABLE.BMP", bitmapfiles::PixelsInsideTheHeader(true));
    {
        // The source picture has the size and colour of DANCE.BMP, which loads, so the rows using
        // these files turn on the format they are saved in.
        QImage sheet(520, 325, QImage::Format_RGB32);
        sheet.fill(kDanceColour);
        for (const char* format : {"PNG", "GIF", "JPEG", "PPM", "XPM", "ICO"}) {
            // Qt writes no GIF: a PNG named as one stands in, which is refused all the same.
            const QString name = QStringLiteral("SHEET.") + QLatin1String(format);
            QVERIFY(sheet.save(name, qstrcmp(format, "GIF") == 0 ? "PNG" : format));
        }
    }
    QVERIFY(QDir().mkdir("sub"));
    // A FIFO without a writer blocks a plain open for reading, so a loader that opened it that way
    // would hang the test instead of failing it.
    QCOMPARE(::mkfifo("pipe", 0600), 0);
}

// The rows stream their values in this order, and QtTest checks the types as they arrive. A plain
// string literal is stored as a QString, which is why the sheet column has that type while file
// names are wrapped in QByteArray.
void TestDanceFile::addLoadColumns() {
    QTest::addColumn<QByteArray>("content");  // written to test.dnc
    QTest::addColumn<QByteArray>("dncFile");  // empty: test.dnc
    // False goes with a version other than 100. A missing, damaged or refused file still answers
    // true, and it is the loaded column that tells it from a success.
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QList<int>>("data");  // the entries from 0 expected to be written
    // The index of the last pose, so one less than their number, and -1 for a dance without poses.
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("sheet");  // "kept", "dance" (DANCE.BMP) or "none"
}

// Compares the whole outcome of one load with the current row. test.dnc is rewritten for each row,
// even when the row names another file to load.
void TestDanceFile::checkLoad() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, dncFile);
    QFETCH(bool, answer);
    QFETCH(QList<int>, data);
    QFETCH(int, last);
    QFETCH(bool, loaded);
    QFETCH(QString, sheet);

    writeFile("test.dnc", content);
    LoadRun run;
    run.load(dncFile.isEmpty() ? QByteArray("test.dnc") : dncFile);

    QCOMPARE(run.answer, answer);
    QList<int> written(run.dance.DanceData.begin(), run.dance.DanceData.begin() + data.size());
    QCOMPARE(written, data);
    // Entries past the expected ones must still hold the marker. For a refused file the expected
    // list is empty, so this covers the array from entry 0 and catches poses stored before the
    // refusal.
    for (int i = int(data.size()); i < kDanceEntries; ++i) {
        if (run.dance.DanceData[i] != kOldPose)
            QFAIL(qPrintable(QString("entry %1 changed").arg(i)));
    }
    QCOMPARE(int(run.dance.DanceLast), last);
    QCOMPARE(run.dance.DanceLoaded, loaded ? kTrue : kFalse);
    if (sheet == "kept") {
        QCOMPARE(run.sheet.size(), QSize(8, 8));
        QCOMPARE(run.sheet.pixel(0, 0), kOldColour);
    } else if (sheet == "dance") {
        QCOMPARE(run.sheet.size(), QSize(520, 325));
        QCOMPARE(run.sheet.format(), QImage::Format_RGB32);
        // The bottom right corner, which also shows that the picture was filled out to its full
        // width and height.
        QCOMPARE(run.sheet.pixel(519, 324), kDanceColour);
    } else {
        // A dance with an empty picture name leaves a null image, not the previous sheet.
        QVERIFY(run.sheet.isNull());
    }
}

void TestDanceFile::loadDance_data() {
    addLoadColumns();
    const QByteArray none;
    const QList<int> nothing;
    QTest::newRow("six lines, three poses") << danceFile("DANCE.BMP", "0,1,2") << none << true
                                            << QList<int>{0, 1, 2} << 2 << true << "dance";
    QTest::newRow("header on one line")
        << QByteArray("100,author,rights,remarks,DANCE.BMP\r\n0,1,2\r\n") << none << true
        << QList<int>{0, 1, 2} << 2 << true << "dance";
    QTest::newRow("bare LF, no final line end")
        << QByteArray("100\nauthor\nrights\nremarks\nDANCE.BMP\n0\n1\n2") << none << true
        << QList<int>{0, 1, 2} << 2 << true << "dance";
    QTest::newRow("bare CR") << QByteArray("100\ra\rb\rc\rDANCE.BMP\r1\r2") << none << true
                             << QList<int>{1, 2} << 1 << true << "dance";
    // Commas and line ends inside quotes belong to the item: "a, b" and the item broken over two
    // lines count as one each, so DANCE.BMP is still the fifth.
    QTest::newRow("quoted items across commas and lines")
        << QByteArray("\"100\",\"a, b\",\"c\r\nd\",\"e\",\"DANCE.BMP\"\r\n\"0\",1,2") << none
        << true << QList<int>{0, 1, 2} << 2 << true << "dance";
    // After a closing quote everything up to the next comma is dropped, the 8 included. That
    // leaves 7 and 9, and DanceLast is 1.
    QTest::newRow("text after a closing quote skipped")
        << QByteArray("100,\"a\"junk,b,c,DANCE.BMP,\"7\" 8,9") << none << true << QList<int>{7, 9}
        << 1 << true << "dance";
    QTest::newRow("blanks around the version") << QByteArray("   100  ,a,b,c,DANCE.BMP,1") << none
                                               << true << QList<int>{1} << 0 << true << "dance";
    // The version is matched as text: 100.0 and 0100 equal 100 as numbers and are refused all the
    // same.
    for (const char* version : {"200", "100.0", "1.00", "0100", "10 0", ""}) {
        QTest::addRow("version \"%s\"", version)
            << QByteArray(version) + "\r\na\r\nb\r\nc\r\nDANCE.BMP\r\n0,1,2" << none << false
            << nothing << int(kOldLast) << false << "kept";
    }
    // An item that is no number takes up no entry, so 4 follows 3 directly in entry 1.
    QTest::newRow("3, x, 4") << danceFile("DANCE.BMP", "3, x, 4") << none << true
                             << QList<int>{3, 4} << 1 << true << "dance";
    // Exact halves go to the even side: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. The values just
    // beside a half, 2.4999 and 2.5001, round normally to 2 and 3.
    QTest::newRow("halves to the even neighbour")
        << danceFile("DANCE.BMP", "2.5, 3.5, -2.5, -3.5, 0.5, 1.5, 2.4999, 2.5001, +7, .5, 9.")
        << none << true << QList<int>{2, 4, -2, -4, 0, 2, 2, 3, 7, 0, 9} << 10 << true << "dance";
    // Seven items are passed over, exponent, hexadecimal and inner blanks among them, and 6 lands
    // in entry 0.
    QTest::newRow("items that are not decimal numbers")
        << danceFile("DANCE.BMP", "1e3, 0x10, 1 2, 5-, --1, -, ., 6") << none << true
        << QList<int>{6} << 0 << true << "dance";
    QTest::newRow("empty items skipped") << danceFile("DANCE.BMP", "1,,2\r\n\r\n,3,") << none
                                         << true << QList<int>{1, 2, 3} << 2 << true << "dance";
    // Having no poses is not a failure: the dance counts as loaded and its picture is taken over.
    QTest::newRow("no numbers") << danceFile("DANCE.BMP", "") << none << true << nothing << -1
                                << true << "dance";
    QTest::newRow("exactly 1001 numbers") << danceFile("DANCE.BMP", numberLines(1001, ",")) << none
                                          << true << numbers(1001) << 1000 << true << "dance";
    // A file refused at any step after the version leaves every entry, DanceLast,
    // DanceLoaded and the sheet as they were: none of its poses is played.
    QTest::newRow("1200 numbers") << danceFile("DANCE.BMP", numberLines(1200, ",")) << none << true
                                  << nothing << int(kOldLast) << false << "kept";
    // The 1 before the bad number must not be stored either, so the file's numbers have to be
    // judged before the state is touched.
    QTest::newRow("32768 is out of range") << danceFile("DANCE.BMP", "1, 32768, 2") << none << true
                                           << nothing << int(kOldLast) << false << "kept";
    // The range applies after rounding: the even neighbour of 32767.5 is 32768, one too many for
    // 16 bits.
    QTest::newRow("32767.5 rounds out of range")
        << danceFile("DANCE.BMP", "4, 32767.5") << none << true << nothing << int(kOldLast) << false
        << "kept";
    // -32768.5 rounds to the even -32768 and 32767.4 down to 32767, so both just fit.
    QTest::newRow("the range's ends after rounding")
        << danceFile("DANCE.BMP", "-32768.5, 32767.4, -32768") << none << true
        << QList<int>{-32768, 32767, -32768} << 2 << true << "dance";
    QTest::newRow("picture cannot be loaded") << danceFile("MISSING.BMP", "4,5") << none << true
                                              << nothing << int(kOldLast) << false << "kept";
    QTest::newRow("empty picture name")
        << danceFile("", "1,2") << none << true << QList<int>{1, 2} << 1 << true << "none";
    QTest::newRow("dance file missing") << QByteArray() << QByteArray("NOSUCH.DNC") << true
                                        << nothing << int(kOldLast) << false << "kept";
    QTest::newRow("file ends inside the header")
        << QByteArray("100,a,b") << none << true << nothing << int(kOldLast) << false << "kept";
    QTest::newRow("file ends before the picture name")
        << QByteArray("100,a,b,c\r\n") << none << true << nothing << int(kOldLast) << false
        << "kept";
    QTest::newRow("empty file") << QByteArray() << none << true << nothing << int(kOldLast) << false
                                << "kept";
}

void TestDanceFile::loadDance() { checkLoad(); }

void TestDanceFile::damagedFiles_data() {
    addLoadColumns();
    const QByteArray none;
    const QList<int> nothing;
    const int kept = kOldLast;

    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(5);
    QByteArray binary(65536, '\0');
    for (char& c : binary) c = char(random.bounded(256));
    // Random digits could form poses or numbers out of range. With them replaced no item can be a
    // number, and the outcome is certain: loaded, with no poses.
    QByteArray noDigits = binary;
    for (char& c : noDigits) {
        if (c >= '0' && c <= '9') c = '.';
    }

    // The leading 0xff makes sure the version cannot come out as 100, whatever bytes follow.
    QTest::newRow("binary instead of a dance file")
        << QByteArray("\xff") + binary << none << false << nothing << kept << false << "kept";
    QTest::newRow("binary after the header")
        << danceFile("DANCE.BMP", noDigits) << none << true << nothing << -1 << true << "dance";
    // The length is passed because a QByteArray made from the literal alone would stop at the NUL.
    // The same goes for the two rows below.
    QTest::newRow("NUL byte in the version") << QByteArray("100\0,a,b,c,DANCE.BMP\r\n1", 24) << none
                                             << false << nothing << kept << false << "kept";
    // A NUL spoils the item it stands in: the second item and "2\0" are skipped, leaving 1 and 3.
    QTest::newRow("NUL bytes among the poses")
        << danceFile("DANCE.BMP", QByteArray("1,\0,2\0,3", 8)) << none << true << QList<int>{1, 3}
        << 1 << true << "dance";
    // Cut at the NUL the name would be DANCE.BMP, which exists. The refusal shows that the name is
    // not shortened to that.
    QTest::newRow("NUL byte in the picture name")
        << danceFile(QByteArray("DANCE.BMP\0.txt", 14), "1") << none << true << nothing << kept
        << false << "kept";
    // The open quote swallows the rest of the file as the third item, so no picture name is ever
    // reached.
    QTest::newRow("unterminated quote in the header")
        << QByteArray("100,a,\"b,c,d\r\nDANCE.BMP\r\n1,2") << none << true << nothing << kept
        << false << "kept";
    // Here the header is complete, so the open quote costs just the poses from it on, and the 1
    // before it is kept.
    QTest::newRow("unterminated quote among the poses")
        << danceFile("DANCE.BMP", "1,\"2,3") << none << true << QList<int>{1} << 0 << true
        << "dance";
    QTest::newRow("a line of a megabyte of blanks")
        << danceFile("DANCE.BMP", QByteArray(1 << 20, ' ') + "5") << none << true << QList<int>{5}
        << 0 << true << "dance";
    // The digits make one number far out of range, and the 4 before it is not stored.
    QTest::newRow("a line of a megabyte of digits")
        << danceFile("DANCE.BMP", "4," + QByteArray(1 << 20, '1')) << none << true << nothing
        << kept << false << "kept";
    QTest::newRow("a line of a megabyte of numbers")
        << danceFile("DANCE.BMP", numberLines(1 << 19, ",")) << none << true << nothing << kept
        << false << "kept";
    QTest::newRow("100,000 numbers") << danceFile("DANCE.BMP", numberLines(100000, "\r\n")) << none
                                     << true << nothing << kept << false << "kept";
    // Five megabytes of blanks before a valid pose. One megabyte loads in the row further up, so
    // size is what refuses this file.
    QTest::newRow("a file over the size limit")
        << danceFile("DANCE.BMP", QByteArray(5 << 20, ' ') + "1") << none << true << nothing << kept
        << false << "kept";
    QTest::newRow("BMP shorter than its header")
        << danceFile("SHORT.BMP", "1") << none << true << nothing << kept << false << "kept";
    QTest::newRow("BMP claiming 100000 x 100000")
        << danceFile("HUGE.BMP", "1") << none << true << nothing << kept << false << "kept";
    QTest::newRow("picture that is text")
        << danceFile("NOTBMP.BMP", "1") << none << true << nothing << kept << false << "kept";
    // A picture is decoded whole from the file's own bytes, or not at all.
    for (const char* name :
         {"RLE8GAPS.BMP", "RLE4GAPS.BMP", "HEADER46.BMP", "INHEADER.BMP", "INTABLE.BMP",
          "SHEET.PNG", "SHEET.GIF", "SHEET.JPEG", "SHEET.PPM", "SHEET.XPM", "SHEET.ICO"}) {
        QTest::addRow("picture %s", name)
            << danceFile(name, "1") << none << true << nothing << kept << false << "kept";
    }
    // A folder, a device that never runs out of bytes and a FIFO. Each is tried both as the
    // picture and as the dance file, since either could otherwise fail to end.
    for (const char* special : {"sub", "/dev/zero", "pipe"}) {
        QTest::addRow("picture name %s", special)
            << danceFile(special, "1") << none << true << nothing << kept << false << "kept";
        QTest::addRow("dance file %s", special)
            << QByteArray() << QByteArray(special) << true << nothing << kept << false << "kept";
    }
}

void TestDanceFile::damagedFiles() { checkLoad(); }

// The names stop the load at different points: wrong version, pose out of range, missing picture,
// not a regular file, and a bitmap read as a dance. A descriptor left open at one of them shows in
// the count.
void TestDanceFile::failedLoadsCloseTheFile() {
    writeFile("old.dnc", "200,a,b,c,DANCE.BMP\r\n1");
    writeFile("range.dnc", danceFile("DANCE.BMP", "1,99999"));
    writeFile("nobmp.dnc", danceFile("MISSING.BMP", "1"));
    writeFile("good.dnc", danceFile("DANCE.BMP", "6,7,8"));

    const int before = openDescriptors();
    LoadRun run;
    for (const char* name : {"old.dnc", "range.dnc", "nobmp.dnc", "pipe", "SHORT.BMP"}) {
        run.load(name);
        QCOMPARE(openDescriptors(), before);
        // The result is ignored on purpose, as some of these files do have a readable header; what
        // counts is the descriptors.
        readDanceHeader(name);
        QCOMPARE(openDescriptors(), before);
    }
    // The same LoadRun then takes a good file, which shows that the failures before it left the
    // state usable.
    run.load("good.dnc");
    QVERIFY(run.answer);
    QCOMPARE(int(run.dance.DanceLast), 2);
    QCOMPARE(run.dance.DanceData[2], int16_t(8));
    QCOMPARE(run.sheet.size(), QSize(520, 325));
}

// The header is the first four items, so most of these files end before a picture name and still
// read.
void TestDanceFile::header_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("author");
    QTest::addColumn<QByteArray>("rights");
    QTest::addColumn<QByteArray>("remarks");

    QTest::newRow("lines of their own")
        << danceFile("DANCE.BMP", "1,2") << QByteArray("100") << QByteArray("author")
        << QByteArray("rights") << QByteArray("remarks");
    QTest::newRow("one line") << QByteArray("100,Taro,(C) PYON,none,DANCE.BMP,1")
                              << QByteArray("100") << QByteArray("Taro") << QByteArray("(C) PYON")
                              << QByteArray("none");
    QTest::newRow("blanks inside quoted items kept")
        << QByteArray("\"100\", \"  Taro  Yamada  \",\" (C) 1995, PYON \",\"line one\r\nline two\"")
        << QByteArray("100") << QByteArray("  Taro  Yamada  ") << QByteArray(" (C) 1995, PYON ")
        << QByteArray("line one\r\nline two");
    QTest::newRow("blanks around unquoted items dropped")
        << QByteArray("  100 ,  a b  ,\tc\t,d\r\n") << QByteArray("100") << QByteArray("a b")
        << QByteArray("c") << QByteArray("d");
    // "ピョン" and "備考" in Shift-JIS: the bytes come back untouched.
    QTest::newRow("Shift-JIS bytes")
        << QByteArray("100,\x83\x73\x83\x87\x83\x93,\x94\xf5\x8d\x6c,\r\n") << QByteArray("100")
        << QByteArray("\x83\x73\x83\x87\x83\x93") << QByteArray("\x94\xf5\x8d\x6c") << QByteArray();
    // readDanceHeader does not judge the version: LoadDance turns 200 down, while the header is
    // still returned.
    QTest::newRow("other versions read alike")
        << QByteArray("200\r\nx\r\ny\r\nz") << QByteArray("200") << QByteArray("x")
        << QByteArray("y") << QByteArray("z");
}

void TestDanceFile::header() {
    QFETCH(QByteArray, content);
    writeFile("header.dnc", content);
    std::optional<DanceHeader> header = readDanceHeader("header.dnc");
    // Must come before the fields are read: on failure it returns, and an empty optional is not
    // dereferenced.
    QVERIFY(header);
    QTEST(header->version, "version");
    QTEST(header->author, "author");
    QTEST(header->rights, "rights");
    QTEST(header->remarks, "remarks");
}

void TestDanceFile::headerCannotBeRead_data() {
    QTest::addColumn<QByteArray>("name");
    // Written here because QtTest calls this function after initTestCase, with the temporary
    // folder already current. Three items are one short of a header.
    writeFile("three.dnc", "100,a,b");
    QTest::newRow("missing") << QByteArray("NOSUCH.DNC");
    QTest::newRow("three items only") << QByteArray("three.dnc");
    QTest::newRow("folder") << QByteArray("sub");
    QTest::newRow("FIFO") << QByteArray("pipe");
    QTest::newRow("device") << QByteArray("/dev/zero");
}

void TestDanceFile::headerCannotBeRead() {
    QFETCH(QByteArray, name);
    QVERIFY(!readDanceHeader(name));
}

void TestDanceFile::builtInDance() {
    LoadRun run;
    installBuiltInDance(run.dance);
    const QList<int> expected{10, 2, 11, 2, 10, 2, 11, 10, 11, 10, 11, 10, 2, 0, 3, 1, 2, 4, 5, 4,
                              5,  2, 6,  7, 6,  7, 2,  8,  2,  8,  2,  9,  2, 9, 2, 1, 3, 0, 2};
    // The dance has 39 poses; the fortieth entry compared must still hold the marker, which shows
    // that nothing was written past the end.
    QCOMPARE(QList<int>(run.dance.DanceData.begin(), run.dance.DanceData.begin() + 40),
             expected + QList<int>{kOldPose});
    QCOMPARE(int(run.dance.DanceLast), 38);
    // Installing the built-in dance does not mark a dance file as loaded.
    QCOMPARE(run.dance.DanceLoaded, kFalse);
    QCOMPARE(run.sheet.pixel(0, 0), kOldColour);
}

// A dance naming the picture already shown keeps it; a picture changed in any way since,
// on disk or in memory, is decoded again.
void TestDanceFile::sheetDecodedAgainOnlyWhenChanged_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QRgb>("colour");  // what the sheet shows after the second load
    QTest::addColumn<bool>("kept");    // the very picture of the first load
    const QRgb other = qRgb(10, 220, 30);
    QTest::newRow("unchanged: kept") << "none" << kDanceColour << true;
    QTest::newRow("rewritten in place, same size") << "rewrite" << other << false;
    QTest::newRow("another file renamed over it, same times") << "rename" << other << false;
    QTest::newRow("the picture drawn on in memory") << "draw" << kDanceColour << false;
}

void TestDanceFile::sheetDecodedAgainOnlyWhenChanged() {
    QFETCH(QString, change);
    QFETCH(QRgb, colour);
    QFETCH(bool, kept);
    // Files as a user leaves them: last modified long ago.
    auto age = [](const char* name, int hoursAgo) {
        // The access time is left alone and just the modification time moved back. A failed check
        // in here leaves the lambda, not the test.
        const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600 * hoursAgo, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, name, times, 0), 0);
    };
    writeSheet("SAME.BMP", kDanceColour);
    age("SAME.BMP", 2);
    writeFile("same.dnc", danceFile("SAME.BMP", "0,1"));
    LoadRun run;
    run.load("same.dnc");
    QCOMPARE(run.sheet.pixel(0, 0), kDanceColour);
    // The key changes when an image is replaced or drawn on. Colour alone could not tell a kept
    // sheet from one decoded again out of the same file.
    const qint64 first = run.sheet.cacheKey();

    const QRgb other = qRgb(10, 220, 30);
    if (change == "rewrite") {
        writeSheet("SAME.BMP", other);
        // One hour instead of two: the size stays the same, so the modification time is what gives
        // the rewrite away.
        age("SAME.BMP", 1);
    } else if (change == "rename") {
        writeSheet("NEW.BMP", other);
        // Same size and same age as the file it replaces, so those two cannot reveal the change;
        // the loader has to notice that it is a different file.
        age("NEW.BMP", 2);
        QCOMPARE(::rename("NEW.BMP", "SAME.BMP"), 0);
    } else if (change == "draw") {
        // The file is untouched here. The second load must bring back the file's colour, not keep
        // the altered pixel.
        run.sheet.setPixel(0, 0, other);
    }
    run.load("same.dnc");
    QVERIFY(run.answer);
    QCOMPARE(run.sheet.pixel(0, 0), colour);
    QCOMPARE(run.sheet.cacheKey() == first, kept);
    QCOMPARE(int(run.dance.DanceLast), 1);
}

// A program folder that lost a shipped frame sheet: the dances naming it dance with the
// copy built into the program; a picture of the user's own that is missing still fails.
void TestDanceFile::shippedPictureMissing_data() {
    QTest::addColumn<QByteArray>("dncFile");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<bool>("dances");
    QTest::addColumn<int>("last");  // DanceLast when it dances: the file's poses less one
    QTest::newRow("T_NORMAL.DNC without PYONDATA.BMP")
        << QByteArray("T_NORMAL.DNC") << "PYONDATA.BMP" << true << 76;
    QTest::newRow("T_BLUE.DNC without PYONBLUE.BMP")
        << QByteArray("T_BLUE.DNC") << "PYONBLUE.BMP" << true << 35;
    QTest::newRow("a dance of the user's own without its picture")
        << QByteArray("MINE.DNC") << "MINE.BMP" << false << 0;
}

void TestDanceFile::shippedPictureMissing() {
    QFETCH(QByteArray, dncFile);
    QFETCH(QString, removed);
    QFETCH(bool, dances);
    QFETCH(int, last);
    QTemporaryDir folder;
    // Works on a copy of the program folder, so that removing a picture does not harm the folder
    // other runs read.
    for (const QFileInfo& entry : QDir(QStringLiteral(PYON_PROGRAM_DIR)).entryInfoList(QDir::Files))
        QVERIFY(QFile::copy(entry.filePath(), folder.filePath(entry.fileName())));
    QVERIFY(QDir::setCurrent(folder.path()));
    writeFile("MINE.DNC", danceFile("MINE.BMP", "0,1,2"));
    writeSheet("MINE.BMP", kDanceColour);
    // Fails if the picture was not there to begin with, since the row would then prove nothing.
    // MINE.BMP is written just above for the same reason.
    QVERIFY(QFile::remove(removed));

    LoadRun run;
    run.load(dncFile);
    // Back to the shared folder before the checks that can return early: this folder is deleted at
    // the end of the row, and the tests after it use relative names.
    QVERIFY(QDir::setCurrent(dir_.path()));
    QVERIFY(run.answer);
    QCOMPARE(run.dance.DanceLoaded, dances ? kTrue : kFalse);
    if (dances) {
        const QImage embedded(QStringLiteral(":/assets/") + removed);
        QVERIFY(!embedded.isNull());
        // QImage compares formats as well as pixels, so the embedded picture is first brought to
        // the RGB32 that a loaded sheet has.
        QCOMPARE(run.sheet, embedded.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(int(run.dance.DanceLast), last);
    } else {
        QCOMPARE(run.sheet.pixel(0, 0), kOldColour);
        QCOMPARE(run.dance.DanceLast, kOldLast);
    }
}

// Images can be read and written without a window system, so a core application is enough. The moc
// output is included below because the class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDanceFile)
#include "test_dance_file.moc"
