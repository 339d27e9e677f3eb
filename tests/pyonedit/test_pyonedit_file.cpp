// The editor's dance files: what it opens, what it writes, and that the clock's own reader
// reads back exactly what the editor showed.
#include <sys/stat.h>

#include <QtTest>

#include "DanceFile.h"
#include "dance/Dance.h"
#include "dance/DanceReader.h"

using pyonedit::DanceDocument;
using pyonedit::OpenedDance;

// Checks reading and writing of dance files in both directions: OpenDance and ParseDance turn
// bytes into a document with a status and a list of problems, and WriteDance and SaveDance turn a
// document into bytes or refuse it. Most tests make a round trip and compare documents or bytes,
// and some read the result again with the clock's own functions. Damaged input is expected to open
// with whatever is readable, while a document that would not read back the same must not be
// written. The enum is declared to Qt's type system here so that it can serve as a table column.
Q_DECLARE_METATYPE(OpenedDance::Status)

namespace {

QString AssetsDir() { return QStringLiteral(PYON_SOURCE_DIR "/clock/assets"); }

// A file that cannot be opened gives the same empty bytes as an empty one, so a caller that
// depends on the content has to check for that.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives count copies of one pose, not a run of rising numbers.
QList<int16_t> Range(int count, int16_t pose) { return QList<int16_t>(count, pose); }

// Each number is followed by a comma, the last one too. The empty item after it is not counted as
// a pose, so Numbers(1001) still fits the limit.
QByteArray Numbers(int count) {
    QByteArray line;
    for (int i = 0; i < count; ++i) line += QByteArray::number(i % 12) + ',';
    return line;
}

// The five header items in file order: version, author, rights, remarks and picture name. Poses
// can be appended directly.
const QByteArray kHead = "100\r\nauthor\r\nrights\r\nremarks\r\nPYONDATA.BMP\r\n";

}  // namespace

class DanceFileTest : public QObject {
    Q_OBJECT
  private slots:
    void shippedDancesSaveUnchanged_data() {
        QTest::addColumn<QString>("file");
        for (const QString& d : QDir(AssetsDir()).entryList({QStringLiteral("*.DNC")}, QDir::Files))
            QTest::newRow(qPrintable(d)) << d;
    }
    void shippedDancesSaveUnchanged() {
        QFETCH(QString, file);
        const QString path = AssetsDir() + u'/' + file;
        const OpenedDance opened = pyonedit::OpenDance(path);
        QCOMPARE(opened.status, OpenedDance::Opened);
        QCOMPARE(opened.problems, QStringList());
        QVERIFY(!opened.document.poses.isEmpty());

        QTemporaryDir dir;
        const QString saved = dir.filePath(file);
        QCOMPARE(pyonedit::SaveDance(saved, opened.document), QString());
        // The comparison is byte for byte, so quoting, line ends and number layout must match the
        // shipped files, not just the decoded content.
        QCOMPARE(readAll(saved), readAll(path));
    }

    // Files as a hand or another program may leave them, opened as the clock's reader
    // reads them: what can be read is opened, and saving it gives a sound file.
    void damagedFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<OpenedDance::Status>("status");
        QTest::addColumn<QList<int16_t>>("poses");
        // "damaged" stands for a non-empty problem list, "clockRefuses" for clockWouldRefuse. They
        // differ: stray words are a problem for the editor but no reason for the clock to refuse.
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("clockRefuses");
        QTest::newRow("sound") << kHead + "0,1,2\r\n"
                               << OpenedDance::Opened << QList<int16_t>{0, 1, 2} << false << false;
        // Another version yields neither poses nor problems; the status alone tells it.
        QTest::newRow("format 2.00")
            << QByteArray("200\r\na\r\nb\r\nc\r\nPYONDATA.BMP\r\n1,2\r\n")
            << OpenedDance::WrongVersion << QList<int16_t>{} << false << false;
        // 100.0 equals 100 as a number but is still a wrong version.
        QTest::newRow("version 100.0")
            << QByteArray("100.0\r\na\r\nb\r\nc\r\nX.BMP\r\n1\r\n") << OpenedDance::WrongVersion
            << QList<int16_t>{} << false << false;
        QTest::newRow("empty file")
            << QByteArray() << OpenedDance::Opened << QList<int16_t>{} << true << true;
        QTest::newRow("ends in the header")
            << QByteArray("100\r\nauthor\r\n") << OpenedDance::Opened << QList<int16_t>{} << true
            << true;
        QTest::newRow("no picture name") << QByteArray("100\r\na\r\nb\r\nc\r\n")
                                         << OpenedDance::Opened << QList<int16_t>{} << true << true;
        // A complete header without poses is a sound, empty dance, unlike the rows above, where
        // header items are missing.
        QTest::newRow("no poses") << kHead << OpenedDance::Opened << QList<int16_t>{} << false
                                  << false;
        QTest::newRow("words among numbers")
            << kHead + "3,x,4\r\n"
            << OpenedDance::Opened << QList<int16_t>{3, 4} << true << false;
        // Empty items and blank lines are skipped without being reported, so they do not become
        // pose 0.
        QTest::newRow("empty items")
            << kHead + "1,,2,\r\n\r\n3\r\n"
            << OpenedDance::Opened << QList<int16_t>{1, 2, 3} << false << false;
        // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Blanks around a number
        // are ignored.
        QTest::newRow("halves to even")
            << kHead + "2.5,3.5, 7 \r\n"
            << OpenedDance::Opened << QList<int16_t>{2, 4, 7} << false << false;
        // Numbers that fit 16 bits but are no pose are dropped one by one, and reading goes on to
        // the final 2.
        QTest::newRow("poses outside 0 to 19")
            << kHead + "1,20,-1,2\r\n"
            << OpenedDance::Opened << QList<int16_t>{1, 2} << true << false;
        // 40000 is above 32767, the largest 16-bit value, and ends the reading: the 2 after it is
        // lost, unlike in the row above.
        QTest::newRow("a number past 16 bits")
            << kHead + "1,40000,2\r\n"
            << OpenedDance::Opened << QList<int16_t>{1} << true << true;
        QList<int16_t> first1001;
        // Has to follow the same i % 12 pattern as Numbers, whose first 1001 values it stands for.
        for (int i = 0; i < 1001; ++i) first1001.append(int16_t(i % 12));
        QTest::newRow("1002 numbers")
            << kHead + Numbers(1002) << OpenedDance::Opened << first1001 << true << true;
        QTest::newRow("1001 numbers")
            << kHead + Numbers(1001) << OpenedDance::Opened << first1001 << false << false;
        // 0x82 begins a two-byte character in Shift-JIS, but the author's line ends right after
        // it. Only that text suffers; the pose is still read.
        QTest::newRow("not Shift-JIS") << QByteArray("100\r\n\x82\r\nb\r\nc\r\nX.BMP\r\n5\r\n")
                                       << OpenedDance::Opened << QList<int16_t>{5} << true << false;
        // WriteDance refuses a text with a line break, and this document must be writable below,
        // so opening has to take the break out of the remark and report it.
        QTest::newRow("remark across lines")
            << QByteArray("100\r\na\r\nb\r\n\"one\r\ntwo\"\r\nX.BMP\r\n5\r\n")
            << OpenedDance::Opened << QList<int16_t>{5} << true << false;
        // Header items may be separated by commas as well as line ends. The quotes keep "b, c" one
        // item, and the poses start right after the picture name.
        QTest::newRow("header on one line")
            << QByteArray("100,a,\"b, c\",d,X.BMP,4,5\r\n") << OpenedDance::Opened
            << QList<int16_t>{4, 5} << false << false;
    }
    void damagedFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(OpenedDance::Status, status);
        QFETCH(QList<int16_t>, poses);
        QFETCH(bool, damaged);
        QFETCH(bool, clockRefuses);
        const OpenedDance opened = pyonedit::ParseDance(bytes);
        QCOMPARE(opened.status, status);
        QCOMPARE(opened.document.poses, poses);
        QCOMPARE(!opened.problems.isEmpty(), damaged);
        QCOMPARE(opened.clockWouldRefuse, clockRefuses);
        // With a wrong version there is no document worth writing, so the round trip is left out.
        if (status != OpenedDance::Opened) return;

        // Whatever was opened saves into a file the clock reads without a fault. A text that
        // did not decode keeps its substitutes, which Shift-JIS cannot hold.
        const pyonedit::WrittenDance written = pyonedit::WriteDance(opened.document);
        // currentDataTag gives a plain char pointer; the QByteArray makes this a comparison of
        // texts, not of addresses.
        if (QTest::currentDataTag() == QByteArray("not Shift-JIS")) {
            QVERIFY(!written.bytes);
            return;
        }
        QVERIFY2(written.bytes, qPrintable(written.problem));
        const OpenedDance again = pyonedit::ParseDance(*written.bytes);
        // One save must be enough to mend a file: the second reading finds no problems and the
        // same document.
        QCOMPARE(again.problems, QStringList());
        QCOMPARE(again.document, opened.document);
    }

    // A file cut short anywhere opens without harm; what opened without a word saves as
    // it was read.
    void everyTruncation() {
        const QByteArray whole = readAll(AssetsDir() + QStringLiteral("/T_NORMAL.DNC"));
        QVERIFY(!whole.isEmpty());
        // Both ends are included, so the empty file and the uncut one are tried as well.
        for (qsizetype length = 0; length <= whole.size(); ++length) {
            const OpenedDance opened = pyonedit::ParseDance(whole.left(length));
            if (opened.status != OpenedDance::Opened || !opened.problems.isEmpty()) continue;
            const pyonedit::WrittenDance written = pyonedit::WriteDance(opened.document);
            QVERIFY2(written.bytes,
                     qPrintable(QStringLiteral("cut at %1: %2").arg(length).arg(written.problem)));
            // Compared with what the cut file gave, not with the whole dance: a cut inside a
            // number such as 12 leaves a valid 1, which nobody can tell from a real one.
            QCOMPARE(pyonedit::ParseDance(*written.bytes).document, opened.document);
        }
    }

    void namesThatCannotBeRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<OpenedDance::Status>("status");
        QTest::newRow("not there") << "missing" << OpenedDance::Missing;
        QTest::newRow("a folder") << "folder" << OpenedDance::Unreadable;
        // Opening a FIFO for reading normally waits until something writes to it, so OpenDance has
        // to turn it down without getting stuck.
        QTest::newRow("a FIFO") << "fifo" << OpenedDance::Unreadable;
        QTest::newRow("too big") << "big" << OpenedDance::Unreadable;
    }
    void namesThatCannotBeRead() {
        QFETCH(QString, kind);
        QFETCH(OpenedDance::Status, status);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a dance.DNC"));
        // Each kind puts something different under the same name; "missing" matches no branch and
        // leaves the name free.
        if (kind == u"folder") QVERIFY(QDir().mkdir(path));
        if (kind == u"fifo") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (kind == u"big") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One byte over the limit is the smallest size that must be refused. resize sets the
            // length without any content being written.
            QVERIFY(f.resize(pyon::kMaxDanceFileBytes + 1));
        }
        QCOMPARE(pyonedit::OpenDance(path).status, status);
    }

    // The header texts as the file holds them: Shift-JIS, one line, at most 255 bytes.
    void headerByteLimits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");  // -1: cannot be written
        const QString a = QStringLiteral("a"), kana = QStringLiteral("あ");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("255 ASCII") << a.repeated(255) << 255;
        QTest::newRow("256 ASCII") << a.repeated(256) << -1;
        // Kana take two bytes each: 127 * 2 + 1 = 255 just fits, and one more ASCII character
        // makes 256. The limit counts bytes, not characters.
        QTest::newRow("127 kana and one ASCII") << kana.repeated(127) + a << 255;
        QTest::newRow("127 kana and two ASCII") << kana.repeated(127) + a + a << -1;
        QTest::newRow("128 kana") << kana.repeated(128) << -1;
        // Half-width katakana take a single byte in Shift-JIS, so 255 of them fit where only 127
        // full-width kana do.
        QTest::newRow("255 half-width katakana") << QStringLiteral("ｱ").repeated(255) << 255;
        QTest::newRow("kanji and full-width") << QStringLiteral("踊る兎ＡＢ") << 10;
        QTest::newRow("a circled digit") << QStringLiteral("①") << 2;
        QTest::newRow("an emoji") << QStringLiteral("踊る😀") << -1;
        // One character without a Shift-JIS code, here ŵ, is enough to refuse the whole text; it
        // is not replaced by a substitute.
        QTest::newRow("a character of another script") << QStringLiteral("Ω≠ŵ") << -1;
        QTest::newRow("a line break") << QStringLiteral("one\ntwo") << -1;
        // Ten ASCII characters and one kanji make 12. The quotes that protect the comma in the
        // file are not part of the text and do not count.
        QTest::newRow("commas, quoted") << QStringLiteral("(C) 2026, 兎") << 12;
        QTest::newRow("blanks at both ends") << QStringLiteral("  x  ") << 5;
        QTest::newRow("a quote inside") << QStringLiteral("say \"hi\"") << 8;
        // Quote marks pass in the row above, where the text has no comma and does not start with
        // one; here and in the next row they are refused.
        QTest::newRow("a quote with a comma") << QStringLiteral("\"a\", b") << -1;
        QTest::newRow("a leading quote") << QStringLiteral("\"hi") << -1;
    }
    void headerByteLimits() {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        // HeaderTextProblem has to agree with WriteDance on every row, so that a text accepted on
        // its own is not refused when saving.
        QCOMPARE(pyonedit::HeaderTextProblem(text).isEmpty(), bytes >= 0);

        DanceDocument doc;
        doc.author = doc.rights = doc.remarks = text;
        doc.poses = {2};
        const pyonedit::WrittenDance written = pyonedit::WriteDance(doc);
        QCOMPARE(written.bytes.has_value(), bytes >= 0);
        if (bytes < 0) {
            QVERIFY(!written.problem.isEmpty());
            return;
        }
        // The clock's own header read gives back the very bytes, and they are Shift-JIS.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.DNC"));
        QCOMPARE(pyonedit::SaveDance(path, doc), QString());
        const std::optional<pyon::DanceHeader> header =
            pyon::readDanceHeader(QFile::encodeName(path));
        QVERIFY(header);
        QCOMPARE(header->version, QByteArray("100"));
        for (const QByteArray& item : {header->author, header->rights, header->remarks}) {
            // The size is checked on the raw bytes before decoding, so a stray quote or a trimmed
            // blank shows up as a wrong count.
            QCOMPARE(item.size(), bytes);
            QCOMPARE(pyonedit::FromShiftJis(item), text);
        }
    }

    // A document the clock would read otherwise is never written, and nothing is left on
    // disk by the refusal.
    void refusesWhatTheClockWouldMisread_data() {
        QTest::addColumn<DanceDocument>("doc");
        // Each document here has a single fault. The remaining fields keep their defaults, which
        // are writable, so a refusal can only come from the field that was set.
        DanceDocument pose20;
        pose20.poses = {1, 20};
        DanceDocument negative;
        negative.poses = {-1};
        DanceDocument tooLong;
        tooLong.poses = Range(1002, 2);
        DanceDocument folderPicture;
        folderPicture.picture = "../PYONDATA.BMP";
        DanceDocument brokenPicture;
        brokenPicture.picture = "a\r\nb.BMP";
        DanceDocument quotedPicture;
        quotedPicture.picture = "\"x, y\".BMP";
        DanceDocument remark;
        remark.remarks = QStringLiteral("x\r\ny");
        QTest::newRow("pose 20") << pose20;
        QTest::newRow("pose -1") << negative;
        QTest::newRow("1002 poses") << tooLong;
        QTest::newRow("picture in another folder") << folderPicture;
        QTest::newRow("picture name with a line break") << brokenPicture;
        QTest::newRow("picture name with quotes and a comma") << quotedPicture;
        QTest::newRow("remark with a line break") << remark;
    }
    void refusesWhatTheClockWouldMisread() {
        QFETCH(DanceDocument, doc);
        QVERIFY(!pyonedit::WriteDance(doc).bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.DNC"));
        // SaveDance reports failure as a non-empty text, and an empty one means the file was
        // written.
        QVERIFY(!pyonedit::SaveDance(path, doc).isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void extremesTheClockReadsBack_data() {
        QTest::addColumn<DanceDocument>("doc");
        DanceDocument longest;
        // i % 20 runs through all poses from 0 to 19 while filling the dance to its full length.
        for (int i = 0; i < 1001; ++i) longest.poses.append(int16_t(i % 20));
        DanceDocument empty;
        DanceDocument noPicture;
        noPicture.picture = "";
        noPicture.poses = {3};
        DanceDocument blanks;
        // The leading blank belongs to the file name and has to survive both the editor's reader
        // and the clock's.
        blanks.picture = " MY SHEET.BMP";
        blanks.poses = {4};
        QTest::newRow("1001 poses, all twenty") << longest;
        QTest::newRow("no poses") << empty;
        QTest::newRow("no picture") << noPicture;
        QTest::newRow("picture name with blanks") << blanks;
    }
    void extremesTheClockReadsBack() {
        QFETCH(DanceDocument, doc);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.DNC"));
        QCOMPARE(pyonedit::SaveDance(path, doc), QString());
        const OpenedDance back = pyonedit::OpenDance(path);
        QCOMPARE(back.problems, QStringList());
        QCOMPARE(back.document, doc);
        // The clock stops short of DanceLast only on a fault; the picture is looked up in
        // the current folder, as the clock does in its own.
        pyon::Settings settings;
        settings.DncFile = QFile::encodeName(path);
        pyon::DanceState dance;
        // An empty dance rightly ends with DanceLast at -1, so the start value is -2: if it is
        // still there, the loader never reached the end.
        dance.DanceLast = -2;
        QImage sheet;
        if (!doc.picture.isEmpty()) {
            // The sheet is copied under the name the document gives, so LoadDance finds it only if
            // it reads that name back exactly, blanks included.
            QVERIFY(QFile::copy(AssetsDir() + QStringLiteral("/PYONDATA.BMP"),
                                dir.filePath(QFile::decodeName(doc.picture))));
        }
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        QVERIFY(pyon::LoadDance(settings, dance, sheet));
        QDir::setCurrent(before);
        QCOMPARE(int(dance.DanceLast), int(doc.poses.size()) - 1);
        for (int i = 0; i < doc.poses.size(); ++i) QCOMPARE(dance.DanceData[i], doc.poses[i]);
        // The sheet stays null exactly when no picture is named, so a named picture that fails to
        // load is caught here.
        QCOMPARE(sheet.isNull(), doc.picture.isEmpty());
    }
};

QTEST_GUILESS_MAIN(DanceFileTest)
#include "test_pyonedit_file.moc"
