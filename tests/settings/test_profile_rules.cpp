// The profile's reading and writing rules and the settings load, on real files in a
// temporary folder, checked to the byte.
#include <QtTest>

#include "settings/ProfileStore.h"
#include "settings/ProfileText.h"
#include "settings/SettingsTable.h"

using namespace pyon;

namespace {

// Builds small profiles in throwaway folders, runs the store, the text functions and the settings
// load on them, and compares results and file contents with literal bytes. Most tests are a table
// of rows and a body that runs once for each row, with a fresh folder and a fresh store. The same
// rules are met from several sides: a value is found by the first matching key in the first copy
// of the section, a write changes or adds one line there, and a load turns what it finds into a
// settings record. This section line heads nearly all the inputs, so expected texts are built from
// it too.
const QByteArray kHead = "[PYON PYON CLOCK]\r\n";

// A literal with its NUL bytes.
template <size_t N>
QByteArray Bytes(const char (&text)[N]) {
    // The explicit length keeps NUL bytes inside the literal, where a plain conversion from a char
    // pointer would stop at the first one. N counts the NUL that the language adds at the end, so
    // one is taken off: "A=\0\0\r\n" has N = 7 and gives 6 bytes.
    return QByteArray(text, N - 1);
}

// What --settings prints for a profile that holds nothing.
const QByteArray kDefaults =
    "AlarmTime=1200\n"
    "TimeBeep=-1\n"
    "AlarmSwitch= 0\n"
    "AlarmWaveFile=\n"
    "AlarmWaveStandard=-1\n"
    "AlarmRingCount= 20\n"
    "KiraSwitch=-1\n"
    "UseDegitalClock=-1\n"
    "UseSerialCheck=-1\n"
    "TopToWindow= 0\n"
    "ClockForm= 0\n"
    "DanceRndSw=-1\n"
    "DanceRndInterval= 30\n"
    "PositionLeft= 10\n"
    "MouseLink=-1\n"
    "MousePattern= 0\n"
    "PositionTop= 10\n"
    "DncFile=T_NORMAL.DNC\n";

// The default print-out with some lines replaced ("Key=value" each).
QByteArray DefaultsWith(const QList<QByteArray>& lines) {
    // The text ends in a line feed, so the split yields an empty last piece, and the join at the
    // end puts that line feed back.
    QList<QByteArray> out = kDefaults.split('\n');
    for (const QByteArray& line : lines) {
        // The key is compared with its equals sign, so that one key cannot match a longer one that
        // begins the same way. Each line must hold an equals sign: without one the key is empty,
        // and an empty key matches every line of the print-out.
        QByteArray key = line.left(line.indexOf('=') + 1);
        for (QByteArray& have : out) {
            // A key that the defaults lack changes nothing and raises no error, so a misspelt key
            // shows up only as a failed comparison in the test.
            if (have.startsWith(key)) have = line;
        }
    }
    return out.join('\n');
}

// Owns a temporary directory that is removed with the object, so each test starts from an empty
// folder and leaves nothing for the next.
class Folder {
  public:
    QString path(const QString& name = QStringLiteral("PYONCLOCK.INI")) const {
        return dir_.filePath(name);
    }
    // Replaces the whole file; the bytes reach the disk when the local QFile closes at the end of
    // the call. A failed check in here marks the test as failed but returns only from this helper,
    // so the caller carries on.
    void put(const QByteArray& bytes) const {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    // A missing file gives a marker text and not an empty array, so that "no file" and "empty
    // file" stay apart in comparisons.
    QByteArray bytes() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    // Hidden names are listed too, so a stray dot file would be noticed. QDir sorts by name by
    // default, which is why the expected lists put PYONCLOCK.INI before PYONCLOCK.INI.lock.
    QStringList entries() const {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

  private:
    QTemporaryDir dir_;
};

// Remembers the order of the reads and where the always-in-front flag arrived.
struct RecordingReader : ProfileReader {
    QList<QByteArray> events;
    QByteArray readText(const QByteArray& key, const QByteArray& def, int capacity) override {
        // Text reads are logged with their capacity and integer reads by the key alone, so the log
        // also tells which kind of read each setting uses.
        events << key + " " + QByteArray::number(capacity);
        return def;
    }
    int16_t readInt(const QByteArray& key, int16_t def) override {
        events << key;
        // The one answer that is not the default. The default for this flag is 0, so a -1 that
        // reaches the callback must have come from this read.
        return key == "TopToWindow" ? kTrue : def;
    }
};

}  // namespace

// Qt Test runs every private slot as a test, except that a slot ending in _data fills the table
// for the slot of the same name. A new test therefore needs no registration, but a column's name
// and type must agree with the QFETCH that reads it.
class ProfileRulesTest : public QObject {
    Q_OBJECT
  private slots:
    // Capacity counts a place for a closing NUL, so at most capacity - 1 bytes come back. Rows
    // that expect `def` are those where the key must not be found; its text has to stay equal to
    // the default that readsText passes.
    void readsText_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray def = "<default>";
        QTest::newRow("leading blank kept") << kHead + "AlarmTime= 730\r\n"
                                            << QByteArray("AlarmTime") << 5 << QByteArray(" 730");
        QTest::newRow("blanks both ends kept")
            << kHead + "AlarmWaveFile=  a b.wav  \r\n"
            << QByteArray("AlarmWaveFile") << 255 << QByteArray("  a b.wav  ");
        QTest::newRow("mixed-case key, small-letter section")
            << QByteArray("[pyon pyon clock]\r\naLaRmTiMe= 9 5\r\n") << QByteArray("AlarmTime") << 5
            << QByteArray(" 9 5");
        QTest::newRow("bare LF lines")
            << QByteArray("[PYON PYON CLOCK]\nTimeBeep= 0\nAlarmTime=1015\n")
            << QByteArray("AlarmTime") << 5 << QByteArray("1015");
        QTest::newRow("no last line end")
            << kHead + "DncFile=A.DNC" << QByteArray("DncFile") << 256 << QByteArray("A.DNC");
        // A lone CR at the very end of the file counts as a line end and is not part of the value.
        // The rows on bare CRs in the write tests depend on this.
        QTest::newRow("no last line end after CR")
            << kHead + "DncFile=A.DNC\r" << QByteArray("DncFile") << 256 << QByteArray("A.DNC");
        QTest::newRow("value after the first equals sign")
            << kHead + "AlarmWaveFile=a=b=c\r\n"
            << QByteArray("AlarmWaveFile") << 255 << QByteArray("a=b=c");
        // A key that is present with nothing after the equals sign has a value, the empty one. The
        // default is for absent keys.
        QTest::newRow("empty value is not the default")
            << kHead + "AlarmWaveFile=\r\n"
            << QByteArray("AlarmWaveFile") << 255 << QByteArray("");
        QTest::newRow("first of two keys") << kHead + "DncFile=ONE.DNC\r\nDNCFILE=TWO.DNC\r\n"
                                           << QByteArray("DncFile") << 256 << QByteArray("ONE.DNC");
        // The search ends with the first copy of the section, even when the key stands in a later
        // copy. Writes follow the same rule, so a key is added to the copy that reads look in.
        QTest::newRow("key only in a second copy of the section")
            << kHead + "A=1\r\n[Other]\r\n" + kHead + "DncFile=X.DNC\r\n"
            << QByteArray("DncFile") << 256 << def;
        QTest::newRow("key in another section")
            << QByteArray("[Other]\r\nDncFile=X.DNC\r\n") + kHead << QByteArray("DncFile") << 256
            << def;
        QTest::newRow("key before any section")
            << "DncFile=X.DNC\r\n" + kHead << QByteArray("DncFile") << 256 << def;
        QTest::newRow("section name is not a prefix")
            << QByteArray("[PYON PYON CLOCK2]\r\nDncFile=X.DNC\r\n") << QByteArray("DncFile") << 256
            << def;
        QTest::newRow("key name is not a prefix") << kHead + "DncFileX=X.DNC\r\n"
                                                  << QByteArray("DncFile") << 256 << def;
        QTest::newRow("commented-out key") << kHead + ";DncFile=X.DNC\r\n"
                                           << QByteArray("DncFile") << 256 << def;
        QTest::newRow("empty file") << QByteArray() << QByteArray("DncFile") << 256 << def;
        // Blanks are ignored around the section name, around the brackets and around the key, and
        // text after the closing bracket is ignored as well. Blanks after the equals sign would
        // belong to the value.
        QTest::newRow("blanks around names")
            << QByteArray("  [ pyon pyon clock ]  ; note\r\n  DncFile =X.DNC\r\n")
            << QByteArray("DncFile") << 256 << QByteArray("X.DNC");
        QTest::newRow("cut to capacity - 1") << kHead + "AlarmTime=123456\r\n"
                                             << QByteArray("AlarmTime") << 5 << QByteArray("1234");
        QTest::newRow("300-byte DncFile cut to 255")
            << kHead + "DncFile=" + QByteArray(300, 'd') + "\r\n"
            << QByteArray("DncFile") << 256 << QByteArray(255, 'd');
        // The cut applies to the default as it does to a value from the file: capacity 4 leaves
        // three bytes, "<de".
        QTest::newRow("default cut too")
            << QByteArray() << QByteArray("DncFile") << 4 << QByteArray("<de");
        QTest::newRow("Shift-JIS bytes as they are")
            << kHead + "DncFile=\x83\x73\x83\x87\x83\x93.DNC\r\n"
            << QByteArray("DncFile") << 256 << QByteArray("\x83\x73\x83\x87\x83\x93.DNC");
        // The value ends at the NUL although the line goes on. The literal goes through Bytes
        // because the NUL would otherwise end the test's own input.
        QTest::newRow("NUL ends the value") << kHead + Bytes("DncFile=AB\0CD\r\n")
                                            << QByteArray("DncFile") << 256 << QByteArray("AB");
    }
    void readsText() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, key);
        QFETCH(int, capacity);
        QFETCH(QByteArray, expected);
        Folder folder;
        folder.put(file);
        ProfileStore store(folder.path());
        QCOMPARE(store.readText(key, "<default>", capacity), expected);
        // Reading must leave the file as it was, whatever it held.
        QCOMPARE(folder.bytes(), file);
    }

    // The number is read from leading blanks, an optional minus and digits, stopping at the first
    // other character, and its low 16 bits are taken as a signed value. No digits give 0.
    void readsIntegers_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("-1") << QByteArray("-1") << -1;
        QTest::newRow("blank 0") << QByteArray(" 0") << 0;
        QTest::newRow("blank 20") << QByteArray(" 20") << 20;
        // The key is there, so the answer is 0 and not the caller's 99.
        QTest::newRow("empty gives 0") << QByteArray("") << 0;
        QTest::newRow("digits then letters") << QByteArray("12ab") << 12;
        QTest::newRow("letters alone") << QByteArray("ab") << 0;
        QTest::newRow("several blanks and a tab") << QByteArray("  \t-7") << -7;
        QTest::newRow("plus sign is no digit") << QByteArray("+5") << 0;
        QTest::newRow("blank after the minus") << QByteArray("- 5") << 0;
        QTest::newRow("trailing blank") << QByteArray("30 ") << 30;
        QTest::newRow("16-bit top") << QByteArray("32767") << 32767;
        // The value wraps and does not stop at 32767: 40000 - 65536 = -25536.
        QTest::newRow("cut to 16 bits") << QByteArray("40000") << -25536;
        QTest::newRow("65537") << QByteArray("65537") << 1;
        QTest::newRow("-32769") << QByteArray("-32769") << 32767;
        // 123456789 leaves 52501 when divided by 65536, and 52501 - 65536 = -13035.
        QTest::newRow("far out of range") << QByteArray("123456789") << -13035;
        QTest::newRow("far out of range, negative") << QByteArray("-123456789") << 13035;
        // 10^20 is a multiple of 65536, so the low 16 bits of 10^20 - 1 are all ones, which is -1
        // as a signed value.
        QTest::newRow("twenty digits") << QByteArray("99999999999999999999") << -1;
    }
    void readsIntegers() {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        Folder folder;
        folder.put(kHead + "ClockForm=" + value + "\r\n");
        ProfileStore store(folder.path());
        // 99 is no row's expected value, so a read that wrongly fell back to the default cannot
        // pass. The second read checks that case does not matter in the key, the third that an
        // absent key does give the default.
        QCOMPARE(int(store.readInt("ClockForm", 99)), expected);
        QCOMPARE(int(store.readInt("clockform", 99)), expected);
        QCOMPARE(int(store.readInt("MouseLink", 99)), 99);
    }

    // Neither single reads nor a whole load may create the missing folder, the profile or a lock
    // file. The default position of 10, 10 lies well inside the screen given here, so the clamp
    // leaves the print-out equal to the defaults.
    void readingMissingFileCreatesNothing() {
        Folder folder;
        ProfileStore store(folder.path(QStringLiteral("sub/PYONCLOCK.INI")));
        QCOMPARE(store.readText("AlarmTime", "1200", 5), QByteArray("1200"));
        QCOMPARE(int(store.readInt("TimeBeep", -1)), -1);
        QCOMPARE(formatSettings(loadSettings(store, ScreenTwips{9600, 7200}, {})), kDefaults);
        QCOMPARE(folder.entries(), QStringList());
    }

    // A key that exists is rewritten on its own line; otherwise a line is added after the last key
    // of the section's first copy, and the section itself is added at the end if there is none.
    // The written line ends in CR LF in all rows, whatever ending its neighbours use.
    void writes_data() {
        QTest::addColumn<QByteArray>("before");  // "<no file>" when there is none
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("after");
        const QByteArray none = "<no file>";
        QTest::newRow("new file") << none << QByteArray("MousePattern") << QByteArray(" 3")
                                  << kHead + "MousePattern= 3\r\n";
        QTest::newRow("in place, keeping its place")
            << kHead + "AlarmTime=1200\r\nAlarmSwitch= 0\r\nTimeBeep=-1\r\n"
            << QByteArray("AlarmSwitch") << QByteArray("-1")
            << kHead + "AlarmTime=1200\r\nAlarmSwitch=-1\r\nTimeBeep=-1\r\n";
        // The new line takes the caller's spelling of the key, so ALARMTIME becomes AlarmTime in
        // the file.
        QTest::newRow("in place, other spelling of the key")
            << kHead + "ALARMTIME=0000\r\nX=1\r\n"
            << QByteArray("AlarmTime") << QByteArray(" 730") << kHead + "AlarmTime= 730\r\nX=1\r\n";
        QTest::newRow("in place, only the first of two")
            << kHead + "DncFile=A\r\nDncFile=B\r\n"
            << QByteArray("DncFile") << QByteArray("C") << kHead + "DncFile=C\r\nDncFile=B\r\n";
        // The old line had no end, yet the new one gets CR LF, so that a later append starts on a
        // line of its own.
        QTest::newRow("in place, last line without line end")
            << kHead + "A=1\r\nMousePattern= 1" << QByteArray("MousePattern") << QByteArray(" 3")
            << kHead + "A=1\r\nMousePattern= 3\r\n";
        QTest::newRow("appended at the end of the section")
            << kHead + "A=1\r\nB=2\r\n[Other]\r\nMousePattern=9\r\n"
            << QByteArray("MousePattern") << QByteArray(" 3")
            << kHead + "A=1\r\nB=2\r\nMousePattern= 3\r\n[Other]\r\nMousePattern=9\r\n";
        // The new key goes directly below B=2, the last key. The blank lines and the trailing note
        // stay between it and [Other], so the layout of the gap survives.
        QTest::newRow("appended after the last key, above blank lines and comments")
            << kHead + "A=1\r\n; note\r\nB=2\r\n\r\n; trailing note\r\n\r\n[Other]\r\n"
            << QByteArray("MousePattern") << QByteArray(" 3")
            << kHead +
                   "A=1\r\n; note\r\nB=2\r\nMousePattern= 3\r\n\r\n; trailing "
                   "note\r\n\r\n[Other]\r\n";
        QTest::newRow("appended after a last key without line end")
            << kHead + "A=1" << QByteArray("MousePattern") << QByteArray(" 3")
            << kHead + "A=1\r\nMousePattern= 3\r\n";
        // The file's last CR is completed with an LF and not followed by a whole CR LF. "A=1\r"
        // with CR LF added would leave a second CR on the line, and the value would no longer read
        // as 1.
        QTest::newRow("appended after a last key ending in a bare CR")
            << kHead + "A=1\r" << QByteArray("MousePattern") << QByteArray(" 3")
            << kHead + "A=1\r\nMousePattern= 3\r\n";
        QTest::newRow("section created after a last line ending in a bare CR")
            << QByteArray("[Other]\r\nX=1\r") << QByteArray("DncFile") << QByteArray("T_NORMAL.DNC")
            << "[Other]\r\nX=1\r\n" + kHead + "DncFile=T_NORMAL.DNC\r\n";
        // With no key to follow, the line goes directly under the section line, above the blank
        // line.
        QTest::newRow("appended under a section with no keys")
            << "[Other]\r\n" + kHead + "\r\n[Third]\r\n"
            << QByteArray("MousePattern") << QByteArray(" 3")
            << "[Other]\r\n" + kHead + "MousePattern= 3\r\n\r\n[Third]\r\n";
        QTest::newRow("appended to the first copy of the section")
            << kHead + "A=1\r\n" + kHead + "MousePattern=7\r\n"
            << QByteArray("MousePattern") << QByteArray(" 3")
            << kHead + "A=1\r\nMousePattern= 3\r\n" + kHead + "MousePattern=7\r\n";
        QTest::newRow("section created at the end")
            << QByteArray("[Other]\r\nX=1\r\n") << QByteArray("DncFile")
            << QByteArray("T_NORMAL.DNC")
            << "[Other]\r\nX=1\r\n" + kHead + "DncFile=T_NORMAL.DNC\r\n";
        QTest::newRow("section created after a last line without line end")
            << QByteArray("[Other]\r\nX=1") << QByteArray("DncFile") << QByteArray("T_NORMAL.DNC")
            << "[Other]\r\nX=1\r\n" + kHead + "DncFile=T_NORMAL.DNC\r\n";
        QTest::newRow("empty file") << QByteArray() << QByteArray("AlarmWaveFile") << QByteArray()
                                    << kHead + "AlarmWaveFile=\r\n";
        // Only the alarmswitch line changes, and its bare LF becomes CR LF. The bytes before the
        // first section, the bare LFs elsewhere, the blank and tab after v, and a last line
        // without an end are all carried over.
        QTest::newRow("other lines kept byte for byte")
            << Bytes(
                   "junk\xff\n[other]\nk = v \t\n[pyon pyon clock]\r\nalarmswitch= "
                   "0\nX=\x83\x73\n\x01\x02")
            << QByteArray("AlarmSwitch") << QByteArray("-1")
            << Bytes(
                   "junk\xff\n[other]\nk = v \t\n[pyon pyon "
                   "clock]\r\nAlarmSwitch=-1\r\nX=\x83\x73\n\x01\x02");
        // NUL bytes already in the file are kept as they are, although a new value holding one is
        // refused.
        QTest::newRow("NUL bytes elsewhere kept")
            << kHead + Bytes("A=\0\0\r\n") << QByteArray("B") << QByteArray("2")
            << kHead + Bytes("A=\0\0\r\nB=2\r\n");
    }
    void writes() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, after);
        Folder folder;
        // For the marker the folder stays empty, and the store has to create the file itself.
        if (before != "<no file>") folder.put(before);
        ProfileStore store(folder.path());
        QVERIFY(store.write(key, value));
        QCOMPARE(folder.bytes(), after);
        // The same store object reads the key back, so anything it remembers of the file must be
        // up to date after its own write. The capacity of 1000 is larger than any value in the
        // table, so nothing is cut.
        QCOMPARE(store.readText(key, "<missing>", 1000), value);
        // The lock file stays after a write, and no temporary file may be left beside it.
        QCOMPARE(folder.entries(), QStringList({"PYONCLOCK.INI", "PYONCLOCK.INI.lock"}));
    }

    // Whatever a write does, every other key of every section reads as before.
    void otherKeysKeepTheirValues_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("key");  // written into our section
        QTest::addColumn<QByteArray>("otherSection");
        QTest::addColumn<QByteArray>("otherKey");
        const QByteArray ours = "PYON PYON CLOCK";
        QTest::newRow("last value before a bare CR, key appended")
            << kHead + "DncFile=T_FAST.DNC\r" << QByteArray("PositionLeft") << ours
            << QByteArray("DncFile");
        QTest::newRow("other section's last value before a bare CR, section added")
            << QByteArray("[Other]\r\nX=T_FAST.DNC\r") << QByteArray("PositionLeft")
            << QByteArray("Other") << QByteArray("X");
        // Leaves "[PYON PYON CLOCK]\r" without its LF. The file has no section Other, so that
        // lookup must find nothing both before and after; what the row exercises is that the added
        // key is found under the completed section line.
        QTest::newRow("bare CR after a section line, key appended")
            << kHead.left(kHead.size() - 1) << QByteArray("MousePattern") << QByteArray("Other")
            << QByteArray("X");
        // The last line is not the one being written, so its value, trailing blank included, must
        // read the same although the line before it changes length.
        QTest::newRow("value ending in blanks and a CR, replaced key before it")
            << kHead + "MousePattern= 1\r\nDncFile=A \r" << QByteArray("MousePattern") << ours
            << QByteArray("DncFile");
    }
    void otherKeysKeepTheirValues() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, otherSection);
        QFETCH(QByteArray, otherKey);
        // The text functions are tried first, without a file: one takes the old contents and
        // returns the new, the other looks a key up in either. Both lookups give an optional, so a
        // key that was absent has to stay absent and may not turn into an empty value.
        const QByteArray after = setProfileValue(file, "PYON PYON CLOCK", key, " 1140");
        QCOMPARE(findProfileValue(after, otherSection, otherKey),
                 findProfileValue(file, otherSection, otherKey));
        QCOMPARE(findProfileValue(after, "PYON PYON CLOCK", key),
                 std::optional<QByteArray>(" 1140"));
        // And through the store, on a real file.
        Folder folder;
        folder.put(file);
        ProfileStore store(folder.path());
        QVERIFY(store.write(key, " 1140"));
        // The store must write exactly what the text function returned, so the two cannot drift
        // apart in their layout rules.
        QCOMPARE(folder.bytes(), after);
    }

    // Both missing levels, a and b, are made by the write. Reading from a missing folder makes
    // neither.
    void createsTheFolder() {
        Folder folder;
        ProfileStore store(folder.path(QStringLiteral("a/b/PYONCLOCK.INI")));
        QVERIFY(store.write("AlarmTime", " 730"));
        QFile f(store.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), kHead + "AlarmTime= 730\r\n");
    }

    // A line end in a value (a file name may hold one) would add lines of its own.
    void refusesWhatWouldBreakTheLayout_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        // Written as it stands, this value would end its line after "a" and add a section line and
        // an AlarmTime line of its own.
        QTest::newRow("LF in value")
            << QByteArray("DncFile") << QByteArray("a\n[PYON PYON CLOCK]\nAlarmTime=0000");
        QTest::newRow("CR in value") << QByteArray("DncFile") << QByteArray("a\rb");
        QTest::newRow("NUL in value") << QByteArray("DncFile") << Bytes("a\0b");
        QTest::newRow("empty key") << QByteArray() << QByteArray("1");
        // The first equals sign ends the key when a line is read, so "A=B" set to 1 would come
        // back as key A with the value "B=1".
        QTest::newRow("equals sign in key") << QByteArray("A=B") << QByteArray("1");
        QTest::newRow("section-like key") << QByteArray("[X]") << QByteArray("1");
    }
    void refusesWhatWouldBreakTheLayout() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        Folder folder;
        const QByteArray before = kHead + "DncFile=A.DNC\r\n";
        folder.put(before);
        ProfileStore store(folder.path());
        QVERIFY(!store.write(key, value));
        QCOMPARE(folder.bytes(), before);
        // The second store points into a folder that does not exist. A refused write must be
        // turned down before any folder is created, or "new" would be left behind.
        ProfileStore fresh(folder.path(QStringLiteral("new/PYONCLOCK.INI")));
        QVERIFY(!fresh.write(key, value));
        QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral("new"))));
    }

    // Several keys in one replacement leave the file as the single writes would, or, when
    // one of them is refused, as it was.
    void writesSeveralKeysAtOnce() {
        const QByteArray before = "[Other]\r\nA=1\r\n" + kHead + "TimeBeep=-1\r\nClockForm= 0\r\n";
        // Covers a new key, a key already in the file, and a key given twice. The entries apply in
        // order, so the section ends as TimeBeep=-1, ClockForm= 2, AlarmTime=12 0, MouseLink=-1:
        // the later AlarmTime replaces the earlier on the same line.
        const QList<std::pair<QByteArray, QByteArray>> entries = {
            {"AlarmTime", " 730"}, {"ClockForm", " 2"}, {"MouseLink", "-1"}, {"AlarmTime", "12 0"}};
        Folder one, each;
        one.put(before);
        each.put(before);
        QVERIFY(ProfileStore(one.path()).write(entries));
        ProfileStore single(each.path());
        for (const auto& [key, value] : entries) QVERIFY(single.write(key, value));
        QCOMPARE(one.bytes(), each.bytes());

        Folder refused;
        refused.put(before);
        // The first entry is valid and the second holds a line feed. One refused entry stops them
        // all, so the valid AlarmTime may not reach the file either.
        QVERIFY(!ProfileStore(refused.path())
                     .write({{"AlarmTime", " 730"}, {"AlarmWaveFile", "a\nb.wav"}}));
        QCOMPARE(refused.bytes(), before);
    }

    // Numbers of zero and above get a blank where a negative one has its minus. The lowest int32
    // is included because its positive counterpart does not fit in an int.
    void profileInteger_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("0") << 0 << QByteArray(" 0");
        QTest::newRow("20") << 20 << QByteArray(" 20");
        QTest::newRow("-1") << -1 << QByteArray("-1");
        QTest::newRow("1140 twips") << 1140 << QByteArray(" 1140");
        QTest::newRow("int32 bottom") << int(INT32_MIN) << QByteArray("-2147483648");
    }
    void profileInteger() {
        QFETCH(int, value);
        QFETCH(QByteArray, text);
        // The namespace is needed: inside the class the plain name means this test slot, which
        // hides the function.
        QCOMPARE(pyon::profileInteger(value), text);
    }

    // Each of the eighteen values differs from its default, so a key that the load skipped, or
    // stored in the wrong field, would show in the print-out. The screen is large enough that the
    // positions 1140 and 2250 are not moved.
    void loadsEveryKey() {
        Folder folder;
        folder.put(
            "[PYON PYON CLOCK]\r\nAlarmTime= 730\r\nTimeBeep= 0\r\nAlarmSwitch=-1\r\n"
            "AlarmWaveFile=/home/u/\x83\x73.wav\r\nAlarmWaveStandard= 0\r\nAlarmRingCount= 2000\r\n"
            "KiraSwitch= 0\r\nUseDegitalClock= 0\r\nUseSerialCheck= 0\r\nTopToWindow=-1\r\n"
            "ClockForm= 2\r\nDanceRndSw= 0\r\nDanceRndInterval= 360\r\nPositionLeft= 1140\r\n"
            "MouseLink= 0\r\nMousePattern= 3\r\nPositionTop= 2250\r\nDncFile=ODORI.DNC\r\n");
        ProfileStore store(folder.path());
        QList<int16_t> topToWindow;
        Settings s = loadSettings(store, ScreenTwips{15360, 11520},
                                  [&](int16_t flag) { topToWindow << flag; });
        // The callback must run exactly once, with the value from the file.
        QCOMPARE(topToWindow, QList<int16_t>({kTrue}));
        QCOMPARE(formatSettings(s),
                 QByteArray("AlarmTime= 730\nTimeBeep= 0\nAlarmSwitch=-1\n"
                            "AlarmWaveFile=/home/u/\x83\x73.wav\nAlarmWaveStandard= 0\n"
                            "AlarmRingCount= 2000\nKiraSwitch= 0\nUseDegitalClock= 0\n"
                            "UseSerialCheck= 0\nTopToWindow=-1\nClockForm= 2\nDanceRndSw= 0\n"
                            "DanceRndInterval= 360\nPositionLeft= 1140\nMouseLink= 0\n"
                            "MousePattern= 3\nPositionTop= 2250\nDncFile=ODORI.DNC\n"));
    }

    // The callback writes into the reader's own list, so reads and the call stand in one sequence.
    // It has to come right after TopToWindow is read and before ClockForm, not at the end of the
    // load. Both positions are read as text, with capacity 100, and are turned into numbers by the
    // load.
    void loadsInOrder() {
        RecordingReader reader;
        loadSettings(reader, std::nullopt, [&](int16_t flag) {
            reader.events << "onTopToWindow " + QByteArray::number(flag);
        });
        const QList<QByteArray> expected = {
            "AlarmTime 5",       "TimeBeep",         "AlarmSwitch",      "AlarmWaveFile 255",
            "AlarmWaveStandard", "AlarmRingCount",   "KiraSwitch",       "UseDegitalClock",
            "UseSerialCheck",    "TopToWindow",      "onTopToWindow -1", "ClockForm",
            "DanceRndSw",        "DanceRndInterval", "PositionLeft 100", "MouseLink",
            "MousePattern",      "PositionTop 100",  "DncFile 256"};
        QCOMPARE(reader.events, expected);
    }

    // Ties the record's initial values to the same text that a load from a missing file must give,
    // so the two sets of defaults cannot differ unnoticed.
    void aNewRecordHoldsTheDefaults() { QCOMPARE(formatSettings(Settings()), kDefaults); }

    // What the settings dialog does with each setting it saves: one key, in the
    // profile's own form, the rest of the file untouched.
    void writesOneSetting_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("a text, its leading blank kept")
            << QByteArray("AlarmTime") << QByteArray("AlarmTime= 730");
        QTest::newRow("a flag that is on") << QByteArray("TimeBeep") << QByteArray("TimeBeep=-1");
        QTest::newRow("a number, with its blank")
            << QByteArray("AlarmRingCount") << QByteArray("AlarmRingCount= 20");
        QTest::newRow("no pattern selected")
            << QByteArray("MousePattern") << QByteArray("MousePattern=-1");
        QTest::newRow("a position") << QByteArray("PositionTop") << QByteArray("PositionTop= 2250");
    }
    void writesOneSetting() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, line);
        // Only three fields are set here. The TimeBeep and AlarmRingCount rows use the record's
        // initial values, -1 and 20, so a change of those defaults changes the expected lines too.
        Settings s;
        s.AlarmTime = " 730";
        s.MousePattern = -1;
        s.PositionTop = 2250;
        Folder folder;
        folder.put(kHead + "DncFile=A.DNC\r\n");
        ProfileStore store(folder.path());
        const SettingEntry* entry = nullptr;
        // The loop variable is a reference, so the pointer kept from it points into the table
        // itself and stays valid after the loop. With a copy it would dangle.
        for (const SettingEntry& e : kSettingsTable) {
            if (key == e.key) entry = &e;
        }
        // Stops the test when no entry has this key, before the null pointer would be
        // dereferenced.
        QVERIFY(entry != nullptr);
        QVERIFY(writeSetting(store, *entry, s));
        QCOMPARE(folder.bytes(), kHead + "DncFile=A.DNC\r\n" + line + "\r\n");
    }

    // Looks entries up by pointer to member, for a text field as well as number fields, so callers
    // can name a setting without spelling its key.
    void findsTheEntryOfAField() {
        QCOMPARE(QByteArray(settingOf(&Settings::MousePattern).key), QByteArray("MousePattern"));
        QCOMPARE(QByteArray(settingOf(&Settings::DncFile).key), QByteArray("DncFile"));
        QCOMPARE(QByteArray(settingOf(&Settings::PositionLeft).key), QByteArray("PositionLeft"));
    }

    // Positions follow other number rules than integer settings: a plus sign and a fraction are
    // accepted, halves round to the even neighbour, and values too large stop at the int32 limits
    // and do not wrap. The clamp comes after that, and only when a screen size is known.
    void positions_data() {
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("top");
        QTest::addColumn<bool>("screen");  // 9600 x 7200 twips
        QTest::addColumn<int>("expectedLeft");
        QTest::addColumn<int>("expectedTop");
        QTest::newRow("pulled back onto the screen")
            << QByteArray(" 12000") << QByteArray(" 7200") << true << 7950 << 5730;
        // Both positions are still less than the screen size, 9600 by 7200, yet they are pulled
        // back. The left result is 8040 here and 7950 in the row above, so it is not one fixed
        // limit for everything near or past the right edge.
        QTest::newRow("just inside the edges, wholly off: onto the screen")
            << QByteArray(" 9599") << QByteArray(" 7199") << true << 8040 << 5730;
        // Only the right and bottom are guarded; a window may hang over the left or top edge.
        QTest::newRow("negative stays")
            << QByteArray("-300") << QByteArray("-15") << true << -300 << -15;
        QTest::newRow("no screen, no clamp")
            << QByteArray(" 12000") << QByteArray(" 7200") << false << 12000 << 7200;
        // The letter e ends the number, so 1e9 is 1 and not a thousand million.
        QTest::newRow("far beyond the screen, no exponent")
            << QByteArray("99999999999999") << QByteArray("1e9") << true << 7950 << 1;
        QTest::newRow("far beyond, no screen")
            << QByteArray("99999999999999") << QByteArray("-99999999999999") << false
            << int(INT32_MAX) << int(INT32_MIN);
        QTest::newRow("halves to even")
            << QByteArray("12.5") << QByteArray("13.5") << true << 12 << 14;
        QTest::newRow("negative halves to even")
            << QByteArray("-2.5") << QByteArray("-3.5") << true << -2 << -4;
        // Digits far behind the point still count: anything above a half rounds up, and anything
        // below it rounds down, so the fraction may not be cut before the decision.
        QTest::newRow("more than a half")
            << QByteArray("12.5000001") << QByteArray("12.4999999") << true << 13 << 12;
        // .5 is an exact half and goes to the even 0, while -.7 is past the half and goes to -1.
        QTest::newRow("fraction only") << QByteArray(".5") << QByteArray("-.7") << true << 0 << -1;
        QTest::newRow("plus sign, trailing text")
            << QByteArray("+30twips") << QByteArray("1,5") << true << 30 << 1;
        // A key that is present without a number gives 0, not the default position of 10.
        QTest::newRow("nothing numeric") << QByteArray("abc") << QByteArray("") << true << 0 << 0;
        QTest::newRow("sign alone") << QByteArray("-") << QByteArray(" .") << true << 0 << 0;
    }
    void positions() {
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, top);
        QFETCH(bool, screen);
        QFETCH(int, expectedLeft);
        QFETCH(int, expectedTop);
        Folder folder;
        folder.put(kHead + "PositionLeft=" + left + "\r\nPositionTop=" + top + "\r\n");
        ProfileStore store(folder.path());
        // Left empty when the row has no screen, which is what switches the clamp off.
        std::optional<ScreenTwips> twips;
        if (screen) twips = ScreenTwips{9600, 7200};
        Settings s = loadSettings(store, twips, {});
        QCOMPARE(s.PositionLeft, expectedLeft);
        QCOMPARE(s.PositionTop, expectedTop);
    }

    // Damaged profiles load by the rules and are never rewritten by the load.
    void damagedFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("expected");
        QByteArray binary(64 * 1024, '\0');
        // The fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator random(20261220);
        for (char& c : binary) c = char(random.bounded(256));
        // Without line feeds each block stays a single line, so the random bytes cannot add key
        // lines or section lines between the ones under test.
        binary.replace('\n', ' ');
        QTest::newRow("binary bytes around the section")
            << binary + "\r\n" + kHead + "ClockForm= 1\r\n" + binary
            << DefaultsWith({"ClockForm= 1"});
        // AlarmTime has a NUL directly after the equals sign, so its value is empty and not the
        // default. The NUL behind ClockForm makes that a different key, so ClockForm keeps its
        // default, and DncFile ends before its NUL.
        QTest::newRow("NUL bytes everywhere")
            << Bytes(
                   "\0\0\r\n[PYON PYON CLOCK]\r\n\0\r\nAlarmTime=\0 730\r\nClockForm\0= "
                   "2\r\nDncFile=X\0Y\r\n")
            << DefaultsWith({"AlarmTime=", "DncFile=X"});
        // The value is cut to 254 bytes, one less than the capacity of 255. MousePattern behind
        // the long lines must still be found, so no limit may apply to the length of a line.
        QTest::newRow("lines of many kilobytes")
            << kHead + "Junk=" + QByteArray(300 * 1024, 'j') +
                   "\r\nAlarmWaveFile=" + QByteArray(100 * 1024, 'w') + "\r\nMousePattern= 4"
            << DefaultsWith({"AlarmWaveFile=" + QByteArray(254, 'w'), "MousePattern= 4"});
        QTest::newRow("section and key twice")
            << kHead + "TimeBeep= 0\r\nTimeBeep=-1\r\n" + kHead + "KiraSwitch= 0\r\n"
            << DefaultsWith({"TimeBeep= 0"});
        // The integers wrap: 999999999999 has 4095 in its low 16 bits, and -70000 + 65536 = -4464.
        // The position stops at the int32 limit first and is then pulled back to 5730.
        QTest::newRow("values far out of range")
            << kHead + "AlarmRingCount=999999999999\r\nDanceRndInterval=-70000\r\nPositionTop=" +
                   QByteArray(200, '9') + "\r\n"
            << DefaultsWith(
                   {"AlarmRingCount= 4095", "DanceRndInterval=-4464", "PositionTop= 5730"});
    }
    void damagedFiles() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, expected);
        Folder folder;
        folder.put(file);
        const QDateTime modified = QFileInfo(folder.path()).lastModified();
        ProfileStore store(folder.path());
        // The screen size matters only for rows that set a position; the default of 10, 10 is
        // unaffected by it.
        QCOMPARE(formatSettings(loadSettings(store, ScreenTwips{9600, 7200}, {})), expected);
        QCOMPARE(folder.bytes(), file);
        QCOMPARE(QFileInfo(folder.path()).lastModified(), modified);
        // Unlike a write, a load leaves not even a lock file beside the profile.
        QCOMPARE(folder.entries(), QStringList({"PYONCLOCK.INI"}));
    }

    void defaultPath_data() {
        QTest::addColumn<QByteArray>("xdg");  // "<unset>" when not set
        QTest::addColumn<QString>("expected");
        QTest::newRow("from XDG_CONFIG_HOME")
            << QByteArray("/srv/conf") << "/srv/conf/pyonclock/PYONCLOCK.INI";
        QTest::newRow("unset") << QByteArray("<unset>")
                               << "/home/tester/.config/pyonclock/PYONCLOCK.INI";
        QTest::newRow("empty") << QByteArray("") << "/home/tester/.config/pyonclock/PYONCLOCK.INI";
        // Qt takes paths that begin with a colon as resource paths and counts them as absolute, so
        // a check with Qt's own test for absolute paths would let this value and the next one
        // through.
        QTest::newRow("Qt's resource prefix is no root")
            << QByteArray(":") << "/home/tester/.config/pyonclock/PYONCLOCK.INI";
        QTest::newRow("nor is a resource path")
            << QByteArray(":/conf") << "/home/tester/.config/pyonclock/PYONCLOCK.INI";
        QTest::newRow("relative is ignored")
            << QByteArray("conf") << "/home/tester/.config/pyonclock/PYONCLOCK.INI";
    }
    void defaultPath() {
        QFETCH(QByteArray, xdg);
        QFETCH(QString, expected);
        const QByteArray oldHome = qgetenv("HOME");
        // qgetenv gives an empty array both for an unset variable and for an empty one, so whether
        // it was set is remembered separately for restoring it.
        const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", "/home/tester");
        if (xdg == "<unset>") {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", xdg);
        }
        // The result is kept and the environment restored before the comparison. A failed QCOMPARE
        // returns at once, and the tests after it would then run with the changed variables.
        const QString path = ProfileStore::defaultPath();
        qputenv("HOME", oldHome);
        if (hadXdg) {
            qputenv("XDG_CONFIG_HOME", oldXdg);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
        QCOMPARE(path, expected);
    }
};

// Supplies main with an application object that needs no display. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(ProfileRulesTest)
#include "test_profile_rules.moc"
