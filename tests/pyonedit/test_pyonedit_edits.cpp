// Each editing operation and its undo, and the dance it leaves read back by the clock.
#include <QtTest>

#include "DanceEditor.h"
#include "dance/Dance.h"

using pyonedit::DanceEditor;
using pyonedit::Span;

namespace {

using Poses = QList<int16_t>;

// Drives DanceEditor through its edits and checks the poses, the undo stack, the clean state and
// the selection after them. The table test names an operation as text, and this function turns the
// name into the editor call; an unknown name aborts the run. The meaning of arg depends on the
// operation: a pose, a distance to move or a number of copies. An accepted edit is undone, redone,
// saved and loaded again through the clock's reader, while a refused one must leave no trace.
bool Apply(DanceEditor& e, const QString& op, Span span, int arg) {
    if (op == u"add") return e.add(arg);
    if (op == u"insert") return e.insert(span.first, arg);
    if (op == u"remove") return e.remove(span);
    if (op == u"duplicate") return e.duplicate(span);
    if (op == u"move") return e.move(span, arg);
    if (op == u"repeat") return e.repeat(span, arg);
    if (op == u"setPose") return e.setPose(span, arg);
    qFatal("no such operation");
}

// The Japanese texts and the comma in the rights make the saved header depend on both the
// Shift-JIS encoding and the quoting. The picture keeps its default, PYONDATA.BMP.
pyonedit::DanceDocument Document(const Poses& poses) {
    pyonedit::DanceDocument d;
    d.author = QStringLiteral("作者");
    d.rights = QStringLiteral("(C) 2026, 作者");
    d.remarks = QStringLiteral("試しの踊り");
    d.poses = poses;
    return d;
}

}  // namespace

class DanceEditsTest : public QObject {
    Q_OBJECT
  private slots:
    void operations_data() {
        QTest::addColumn<Poses>("start");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("arg");
        QTest::addColumn<Poses>("expected");  // empty and equal to start when refused
        QTest::addColumn<bool>("done");
        const Poses p1234{1, 2, 3, 4};
        // Parentheses matter here: this is 1001 entries of pose 2, the longest dance allowed,
        // while braces would make a list of the two poses 1001 and 2.
        const Poses full(1001, 2);
        QTest::newRow("add") << Poses{1, 2} << "add" << 0 << 0 << 5 << Poses{1, 2, 5} << true;
        QTest::newRow("add to nothing") << Poses{} << "add" << 0 << 0 << 19 << Poses{19} << true;
        // Poses run from 0 to 19, so 19 in the row above is taken and 20 is refused.
        QTest::newRow("add pose 20") << Poses{1} << "add" << 0 << 0 << 20 << Poses{1} << false;
        QTest::newRow("add past 1001") << full << "add" << 0 << 0 << 3 << full << false;
        QTest::newRow("insert first")
            << Poses{1, 2} << "insert" << 0 << 0 << 7 << Poses{7, 1, 2} << true;
        QTest::newRow("insert between")
            << Poses{1, 2} << "insert" << 1 << 0 << 7 << Poses{1, 7, 2} << true;
        // An index equal to the length appends; one more, as in the next row, is refused.
        QTest::newRow("insert at the end")
            << Poses{1, 2} << "insert" << 2 << 0 << 7 << Poses{1, 2, 7} << true;
        QTest::newRow("insert beyond")
            << Poses{1, 2} << "insert" << 3 << 0 << 7 << Poses{1, 2} << false;
        QTest::newRow("remove two") << p1234 << "remove" << 1 << 2 << 0 << Poses{1, 4} << true;
        QTest::newRow("remove all") << p1234 << "remove" << 0 << 4 << 0 << Poses{} << true;
        QTest::newRow("remove beyond") << p1234 << "remove" << 3 << 2 << 0 << p1234 << false;
        // An empty span is refused, so it leaves no undo step that changes nothing.
        QTest::newRow("remove nothing") << p1234 << "remove" << 0 << 0 << 0 << p1234 << false;
        QTest::newRow("duplicate one")
            << Poses{1, 2, 3} << "duplicate" << 1 << 1 << 0 << Poses{1, 2, 2, 3} << true;
        QTest::newRow("duplicate two")
            << Poses{1, 2, 3} << "duplicate" << 0 << 2 << 0 << Poses{1, 2, 1, 2, 3} << true;
        QTest::newRow("duplicate past 1001") << full << "duplicate" << 0 << 1 << 0 << full << false;
        // For a move, arg is how far the span's first entry shifts, not a target index: poses 2, 3
        // start at 1 and land at 0, which pushes pose 1 behind them.
        QTest::newRow("move left") << p1234 << "move" << 1 << 2 << -1 << Poses{2, 3, 1, 4} << true;
        QTest::newRow("move right") << p1234 << "move" << 0 << 2 << 1 << Poses{3, 1, 2, 4} << true;
        QTest::newRow("move two places")
            << p1234 << "move" << 0 << 1 << 2 << Poses{2, 3, 1, 4} << true;
        QTest::newRow("move left off the start")
            << p1234 << "move" << 0 << 2 << -1 << p1234 << false;
        // The span covers entries 2 and 3 of four, so a shift by 1 would need an entry 4. The move
        // is refused whole, not shortened.
        QTest::newRow("move right off the end") << p1234 << "move" << 2 << 2 << 1 << p1234 << false;
        // arg counts the copies in the result, the original included: 2, 3 appears three times,
        // and the length goes from 4 to 4 - 2 + 2 * 3 = 8.
        QTest::newRow("repeat three times")
            << p1234 << "repeat" << 1 << 2 << 3 << Poses{1, 2, 3, 2, 3, 2, 3, 4} << true;
        QTest::newRow("repeat to 1001")
            << Poses{5} << "repeat" << 0 << 1 << 1001 << Poses(1001, 5) << true;
        // 500 * 3 = 1500 entries would pass the limit of 1001, so nothing is repeated, not even in
        // part.
        QTest::newRow("repeat past 1001")
            << Poses(500, 0) << "repeat" << 0 << 500 << 3 << Poses(500, 0) << false;
        QTest::newRow("repeat no times") << p1234 << "repeat" << 0 << 1 << 0 << p1234 << false;
        QTest::newRow("set pose") << Poses{1, 2, 3} << "setPose" << 0 << 2 << 9 << Poses{9, 9, 3}
                                  << true;
        QTest::newRow("set pose 20")
            << Poses{1, 2, 3} << "setPose" << 0 << 2 << 20 << Poses{1, 2, 3} << false;
    }
    void operations() {
        QFETCH(Poses, start);
        QFETCH(QString, op);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(int, arg);
        QFETCH(Poses, expected);
        QFETCH(bool, done);
        DanceEditor editor;
        editor.reset(Document(start));
        QCOMPARE(Apply(editor, op, {first, count}, arg), done);
        QCOMPARE(editor.document().poses, expected);
        // A refused edit must push nothing on the undo stack, otherwise the document would count
        // as changed and undo would have a step without effect.
        if (!done) {
            QVERIFY(!editor.undoStack().canUndo());
            QVERIFY(editor.undoStack().isClean());
            return;
        }
        QVERIFY(!editor.undoStack().isClean());
        editor.undoStack().undo();
        QCOMPARE(editor.document().poses, start);
        // Undoing the only edit returns to the state set by reset, which counts as saved.
        QVERIFY(editor.undoStack().isClean());
        editor.undoStack().redo();
        QCOMPARE(editor.document().poses, expected);

        // The clock's own loader reads the saved dance as the editor holds it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("edited dance.DNC"));
        QCOMPARE(pyonedit::SaveDance(path, editor.document()), QString());
        const QString before = QDir::currentPath();
        // LoadDance looks for the dance's picture in the current folder, and PYONDATA.BMP lies in
        // the assets.
        QVERIFY(QDir::setCurrent(QStringLiteral(PYON_SOURCE_DIR "/clock/assets")));
        pyon::Settings settings;
        settings.DncFile = QFile::encodeName(path);
        pyon::DanceState dance;
        QImage sheet;
        // The result is kept and checked only after the folder is put back, because a failing
        // QVERIFY returns at once and would leave later tests in the wrong folder.
        const bool loaded = pyon::LoadDance(settings, dance, sheet);
        QDir::setCurrent(before);
        QVERIFY(loaded);
        QCOMPARE(dance.DanceLoaded, pyon::kTrue);
        // DanceLast is the index of the last pose, not a count; after "remove all" it must be -1.
        QCOMPARE(int(dance.DanceLast), int(expected.size()) - 1);
        QCOMPARE(Poses(dance.DanceData.begin(), dance.DanceData.begin() + expected.size()),
                 expected);
        const std::optional<pyon::DanceHeader> header = pyon::readDanceHeader(settings.DncFile);
        QVERIFY(header);
        QCOMPARE(pyonedit::FromShiftJis(header->author), editor.document().author);
        QCOMPARE(pyonedit::FromShiftJis(header->rights), editor.document().rights);
        QCOMPARE(pyonedit::FromShiftJis(header->remarks), editor.document().remarks);
    }

    // Typing into one field is one step to undo; the picture is a step of its own.
    void headerEdits() {
        DanceEditor editor;
        editor.reset(Document({2}));
        editor.setAuthor(QStringLiteral("ぴ"));
        editor.setAuthor(QStringLiteral("ぴょ"));
        editor.setAuthor(QStringLiteral("ぴょん"));
        editor.setPicture("PYONBLUE.BMP");
        QCOMPARE(editor.document().author, QStringLiteral("ぴょん"));
        // The first undo takes back only the picture, so the author typed before it has to stay.
        editor.undoStack().undo();
        QCOMPARE(editor.document().picture, QByteArray("PYONDATA.BMP"));
        QCOMPARE(editor.document().author, QStringLiteral("ぴょん"));
        // One more undo drops all three author texts together and goes straight back to the text
        // set by reset.
        editor.undoStack().undo();
        QCOMPARE(editor.document(), Document({2}));
        QVERIFY(editor.undoStack().isClean());
    }

    // A file mended while opening differs from the disk until saved; so does an undone save.
    void unsavedChanges() {
        DanceEditor editor;
        // The second argument makes the document count as unsaved although the undo stack is
        // empty.
        editor.reset(Document({2}), true);
        QVERIFY(!editor.undoStack().isClean());
        editor.markSaved();
        QVERIFY(editor.undoStack().isClean());
        QVERIFY(editor.add(3));
        editor.markSaved();
        // The save was made after the added pose, so undoing it moves away from what is on disk.
        editor.undoStack().undo();
        QVERIFY(!editor.undoStack().isClean());
    }

    // Each change leaves the entries it made selected, so the next key acts on them.
    void selectionAfterEdits() {
        DanceEditor editor;
        editor.reset(Document({1, 2, 3, 4}));
        QVERIFY(editor.repeat({1, 2}, 2));
        // Repeating entries 1 and 2 twice gives 1, 2, 3, 2, 3, 4, and the four entries from index
        // 1 are selected. The extra parentheses keep the macro from splitting its arguments at the
        // comma inside the braces.
        QCOMPARE(editor.selection(), (Span{1, 4}));
        QVERIFY(editor.move({1, 4}, 1));
        QCOMPARE(editor.selection(), (Span{2, 4}));
        QVERIFY(editor.remove({2, 4}));
        // Only poses 1 and 4 are left, so the old start, index 2, no longer exists and the last
        // entry is selected.
        QCOMPARE(editor.selection(), (Span{1, 1}));
        editor.undoStack().undo();
        // Undo brings back the selection along with the poses, so the restored entries are
        // selected again.
        QCOMPARE(editor.selection(), (Span{2, 4}));
    }
};

QTEST_GUILESS_MAIN(DanceEditsTest)
#include "test_pyonedit_edits.moc"
