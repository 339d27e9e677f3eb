// The dance file dialog on the real X server, over a folder of dance files made at run
// time: the header shown, the 2.00 files, saving through the real loader into a real
// profile file, and the dance editor started by a stand-in editor of the test's own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "DialogDriver.h"
#include "dance/DancePlayer.h"
#include "dialogs/Form4.h"
#include "settings/ProfileStore.h"

using namespace pyon;
using namespace dialogdriver;

namespace {

const QString kTitle = QStringLiteral("ぴょんぴょん時計");
const QString kNotFound = QStringLiteral("ファイルが見つかりません。");
// Two texts for one situation: this one fills the memo label as soon as a 2.00 file is selected,
// the next is the message box when such a file is saved.
const QString k200Memo = QStringLiteral("ダンスバージョン2.00形式のファイルは再生できません。");
const QString k200Chosen = QStringLiteral(
    "ダンスバージョン2.00形式のファイルが選択されています。1.00形式のダンスファイルを選択して"
    "ください。");
const QString kNoneChosen = QStringLiteral("ダンスファイルが選択されていません。");

// A name a shell would take apart in every way it can.
const QByteArray kShellName =
    "my dance; touch PWNED $(touch PWNED) `touch PWNED` 'q' \"d\" & |.dnc";

// windows-31j is not one of QStringConverter's built-in encodings, so this needs a Qt that gets
// its converters from ICU.
QByteArray sjis(const QString& text) { return QStringEncoder("windows-31j")(text); }

// A failed QVERIFY2 returns from this helper only. The calling test is marked failed but runs on.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

QByteArray danceFile(const QByteArray& version, const QByteArray& picture,
                     const QByteArray& poses) {
    return version + "\r\n" + sjis(QStringLiteral("ぴょん作者")) + "\r\n\"(C) 2026, " +
           sjis(QStringLiteral("工房")) + "\"\r\n" + sjis(QStringLiteral("元気なダンス")) + "\r\n" +
           picture + "\r\n" + poses + "\r\n";
}

// One flat colour fills the sheet, so a single pixel of a drawn pose tells which sheet it was cut
// from, whichever pose it is.
void writeSheet(const QString& path, QRgb colour) {
    QImage sheet(520, 325, QImage::Format_RGB32);
    sheet.fill(colour);
    QVERIFY(sheet.save(path, "BMP"));
}

// An editor of the test's own: it writes its arguments, each ended by a zero byte, to
// editor-args in its folder.
void writeEditor(const QString& path) {
    // The script writes to a .part file and renames it when done. The tests wait for editor-args
    // to exist and read it at once, so it must not appear half written.
    write(path,
          "#!/bin/sh\n"
          "out=\"$(dirname \"$0\")/editor-args\"\n"
          "printf '%s\\0' \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// A missing file and an empty one both give an empty array, so a caller that must know the
// difference asks QFile::exists, as cancel() does. It also reads back editor-args.
QByteArray profileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The tests share this one object, so init() rebuilds the folder, settings, dance, sheet and flags
// before each test row. open() shows a Form4 over context(), which ties the dialog to these
// members; the tests work its widgets and then look at the members and the files on disk for what
// changed.
class DanceDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        const QString d = dir_->path();
        write(d + "/GOOD.DNC", danceFile("100", "RED.BMP", "0,1,2"));
        // The small letters in the name and ending check that the listing ignores case, both in
        // matching .dnc and in sorting.
        write(d + "/new.dnc", danceFile("100", "BLUE.BMP", "5,6,7,8"));
        write(d + "/V200.DNC", danceFile("200", "BLUE.BMP", "1"));
        write(d + "/notes.txt", "not a dance");
        write(d + "/" + QString::fromUtf8(kShellName), danceFile("100", "RED.BMP", "3"));
        writeSheet(d + "/RED.BMP", qRgb(255, 0, 0));
        writeSheet(d + "/BLUE.BMP", qRgb(0, 0, 255));
        // A folder and, below, a FIFO with the right ending: neither may show up in the list, and
        // unreadableCurrentFile() names both as the current file.
        QVERIFY(QDir(d).mkdir("X.DNC"));
        QCOMPARE(::mkfifo(QFile::encodeName(d + "/PIPE.DNC").constData(), 0600), 0);
        // The settings hold bare names such as GOOD.DNC, which are found through the working
        // folder, so it has to be this test's own.
        QVERIFY(QDir::setCurrent(d));

        settings_ = Settings();
        settings_.DncFile = "GOOD.DNC";
        dance_ = DanceState();
        installBuiltInDance(dance_);
        // The sheet in force starts red. saveValid() saves a dance with a blue one, so a sheet
        // that was not replaced shows.
        PyonData = QImage(d + "/RED.BMP");
        EditorLaunched = kFalse;
        // No profile file exists at this point. cancel() relies on that to show that nothing was
        // saved.
        profile_ = std::make_unique<ProfileStore>(d + "/PYONCLOCK.INI");
        loads_ = 0;
    }

    void opening() {
        std::unique_ptr<Form4> form;
        // Opened inside AnswerMessages so that an unexpected box is pressed away and reported by
        // the next line, instead of waiting for a user.
        const QList<SeenMessage> seen = AnswerMessages([&] { form = open(); });
        QVERIFY(seen.isEmpty());
        QCOMPARE(form->windowTitle(), QStringLiteral("ダンスファイルの設定"));
        // The order ignores case: by plain character codes V200.DNC would come before both names
        // in small letters.
        QCOMPARE(Texts(form->FileList),
                 (QStringList{"GOOD.DNC", QString::fromUtf8(kShellName), "new.dnc", "V200.DNC"}));
        QCOMPARE(form->NowDncFile->text(), QStringLiteral("GOOD.DNC"));
        QCOMPARE(form->DncName->text(), QStringLiteral("ぴょん作者"));
        QCOMPARE(form->DncCopyright->text(), QStringLiteral("(C) 2026, 工房"));
        QCOMPARE(form->DncMemo->text(), QStringLiteral("元気なダンス"));
        QCOMPARE(form->DncVersion->text(), QStringLiteral("Version1.00"));
        QCOMPARE(form->Frame2->title(), QStringLiteral("作成者氏名"));
        QVERIFY(!form->Command3->isEnabled());  // no editor in the folder
        QTRY_VERIFY(form->Command1->hasFocus());
        QStringList walked;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        // Three tabs lead round to the start. Command3 is disabled here and so takes no part in
        // the walk.
        QCOMPARE(walked, (QStringList{"Command2", "FileList", "Command1"}));
        const QRect screen = form->screen()->geometry();
        // Only the horizontal centre is checked, with some room for the window manager. On a
        // screen 1280 wide the centre is 639, so 631 to 647 pass.
        QVERIFY(qAbs(form->frameGeometry().center().x() - screen.center().x()) <= 8);
    }

    // A current file that cannot be read: the message, the labels left as they were.
    void unreadableCurrentFile_data() {
        QTest::addColumn<QByteArray>("DncFile");
        QTest::newRow("missing") << QByteArray("GONE.DNC");
        QTest::newRow("a FIFO") << QByteArray("PIPE.DNC");
        QTest::newRow("a folder") << QByteArray("X.DNC");
    }
    void unreadableCurrentFile() {
        QFETCH(QByteArray, DncFile);
        settings_.DncFile = DncFile;
        std::unique_ptr<Form4> form;
        QElapsedTimer timer;
        timer.start();
        const QList<SeenMessage> seen = AnswerMessages([&] { form = open(); });
        // A plain open of a FIFO for reading waits until somebody writes, and nobody writes to
        // PIPE.DNC. The limit holds for opening the dialog and answering its box together.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text, kNotFound);
        QCOMPARE(seen[0].title, kTitle);
        QCOMPARE(seen[0].icon, QMessageBox::NoIcon);
        // The name is shown although the file could not be read; only the labels taken from the
        // header stay empty.
        QCOMPARE(form->NowDncFile->text(), QString::fromLatin1(DncFile));
        QCOMPARE(form->DncName->text(), QString());
    }

    void selecting() {
        auto form = open();
        QList<SeenMessage> seen =
            AnswerMessages([&] { ClickRow(form->FileList, RowOf(form->FileList, "V200.DNC")); });
        QVERIFY(seen.isEmpty());
        // The notice takes the memo's place and the other header labels are emptied, so nothing of
        // the file selected before remains.
        QCOMPARE(form->DncMemo->text(), k200Memo);
        QCOMPARE(form->DncName->text(), QString());
        QCOMPARE(form->DncCopyright->text(), QString());
        QCOMPARE(form->DncVersion->text(), QString());
        // Going back to a 1.00 file must fill the labels again. In the sorted list new.dnc stands
        // just above V200.DNC, which is why the Down key below lands on the 2.00 file.
        ClickRow(form->FileList, RowOf(form->FileList, "new.dnc"));
        QCOMPARE(form->DncVersion->text(), QStringLiteral("Version1.00"));
        QCOMPARE(form->DncName->text(), QStringLiteral("ぴょん作者"));
        // The arrow keys select as the mouse does.
        QTest::keyClick(form->FileList, Qt::Key_Down);
        QCOMPARE(form->DncMemo->text(), k200Memo);
    }

    // Saving a 1.00 file: the bare name into the profile, the dance and its frame sheet in
    // force, so the player's next tick draws the new dance's pose from the new sheet.
    void saveValid() {
        auto form = open();
        ClickRow(form->FileList, RowOf(form->FileList, "new.dnc"));
        const QList<SeenMessage> seen = AnswerMessages([&] { form->Command1->click(); });
        QVERIFY(seen.isEmpty());
        QVERIFY(!form->isVisible());
        QCOMPARE(settings_.DncFile, QByteArray("new.dnc"));
        // The line ends on both sides make this match the whole line, not a longer name that
        // merely contains it.
        QVERIFY(profileText(profile_->path()).contains("\r\nDncFile=new.dnc\r\n"));
        // DanceLast is the index of the last pose, not their number: "5,6,7,8" has four poses, so
        // 3.
        QCOMPARE(dance_.DanceLast, int16_t(3));
        QCOMPARE(dance_.DanceData[0], int16_t(5));

        int32_t DancePos = 2;  // wherever the player stood
        DanceStep(DancePos, dance_);
        QImage surface(104, 98, QImage::Format_RGB32);
        // White tells a pixel that was not drawn from one drawn from the old sheet: white means no
        // drawing, red the old sheet, blue the new one.
        surface.fill(Qt::white);
        DrawPose(surface, PyonData, dance_.DanceData[DancePos], 0);
        QCOMPARE(QColor(surface.pixel(27 + 25, 15 + 30)), QColor(0, 0, 255));
    }

    void saveRefused_data() {
        QTest::addColumn<QString>("select");  // empty: nothing selected
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("a 2.00 file") << "V200.DNC" << k200Chosen << true;
        QTest::newRow("nothing selected") << "" << kNoneChosen << false;
    }
    void saveRefused() {
        QFETCH(QString, select);
        QFETCH(QString, message);
        QFETCH(bool, staysOpen);
        // Empty here, as no profile file exists yet, so the comparison below also fails if the
        // refused save writes anything to one.
        const QByteArray before = profileText(profile_->path());
        const auto danceBefore = dance_.DanceData;
        auto form = open();
        if (!select.isEmpty()) ClickRow(form->FileList, RowOf(form->FileList, select));
        const QList<SeenMessage> seen = AnswerMessages([&] { form->Command1->click(); });
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text, message);
        QCOMPARE(seen[0].title, kTitle);
        QCOMPARE(seen[0].buttons.size(), 1);
        // After the 2.00 message the dialog stays for another choice; with nothing selected it
        // closes once the message is answered.
        QCOMPARE(form->isVisible(), staysOpen);
        QCOMPARE(settings_.DncFile, QByteArray("GOOD.DNC"));
        QCOMPARE(profileText(profile_->path()), before);
        QCOMPARE(dance_.DanceData, danceBefore);
        QCOMPARE(EditorLaunched, kFalse);
    }

    void cancel() {
        auto form = open();
        ClickRow(form->FileList, RowOf(form->FileList, "new.dnc"));
        form->Command2->click();
        QVERIFY(!form->isVisible());
        QCOMPARE(settings_.DncFile, QByteArray("GOOD.DNC"));
        // The loader was not even called, so the dance and the sheet in force cannot have been
        // changed through it.
        QCOMPARE(loads_, 0);
        QVERIFY(!QFile::exists(profile_->path()));
    }

    void editorLookup_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("found");
        QTest::newRow("pyonedit") << "pyonedit" << true;
        QTest::newRow("PYONEDIT.EXE") << "PYONEDIT.EXE" << true;
        QTest::newRow("PyonEdit.exe") << "PyonEdit.exe" << true;
        QTest::newRow("pyonedit.sh is not it") << "pyonedit.sh" << false;
        QTest::newRow("a folder named pyonedit") << "" << false;
    }
    void editorLookup() {
        QFETCH(QString, file);
        QFETCH(bool, found);
        if (file.isEmpty()) {
            QVERIFY(QDir(dir_->path()).mkdir("pyonedit"));
        } else {
            writeEditor(dir_->filePath(file));
        }
        // The path comes back in the file's own spelling, which matters where file names are
        // case-sensitive.
        QCOMPARE(findDanceEditor(dir_->path()), found ? dir_->filePath(file) : QString());
        // Opened only now because Command3 is enabled or disabled at opening; pictureButton()
        // shows that an editor added later does not turn it on.
        auto form = open();
        QCOMPARE(form->Command3->isEnabled(), found);
    }

    // The editor gets the chosen name as its one argument, whatever the name holds.
    void editorStart_data() {
        QTest::addColumn<QString>("select");  // empty: nothing selected, DncFile goes
        QTest::addColumn<QByteArray>("argument");
        QTest::newRow("the selected entry") << QString::fromUtf8(kShellName) << kShellName;
        QTest::newRow("nothing selected: DncFile") << "" << QByteArray("GOOD.DNC");
    }
    void editorStart() {
        QFETCH(QString, select);
        QFETCH(QByteArray, argument);
        writeEditor(dir_->filePath("PyonEdit.exe"));
        auto form = open();
        if (!select.isEmpty()) ClickRow(form->FileList, RowOf(form->FileList, select));
        QTest::mouseClick(form->Command3, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(EditorLaunched, kTrue);
        const QString args = dir_->filePath("editor-args");
        // The editor runs as a process of its own and may write its file after the dialog has
        // closed, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(args), 5000);
        // Compared whole: a name split at its blanks would give several zero bytes, and a second
        // argument would add one.
        QCOMPARE(profileText(args), argument + '\0');
        // Had a shell read the name, one of its touch commands would have left this file in the
        // working folder.
        QVERIFY(!QFile::exists(dir_->filePath("PWNED")));
        // Handing another entry to the editor does not make it the current dance.
        QCOMPARE(settings_.DncFile, QByteArray("GOOD.DNC"));
    }

    // The picture button pressed and released with the real pointer: it looks pressed
    // while held and starts the editor on release, even with Command3 disabled; with no
    // editor in the folder it starts nothing and leaves the dialog as it was.
    void pictureButton_data() {
        QTest::addColumn<bool>("editor");
        QTest::newRow("no editor") << false;
        QTest::newRow("editor there") << true;
    }
    void pictureButton() {
        QFETCH(bool, editor);
        auto form = open();
        if (editor) {
            writeEditor(dir_->filePath("pyonedit"));  // after the opening: Command3 stays off
            QVERIFY(!form->Command3->isEnabled());
        }
        QVERIFY(!form->bt1->pixmap().isNull());
        QCOMPARE(form->bt1->pixmap().size(), QSize(68, 81));
        QCOMPARE(form->bt1->size(), QSize(68, 81));
        // The two pictures lie exactly on each other, so swapping them on press does not move the
        // button under the pointer.
        QCOMPARE(form->bt2->geometry(), form->bt1->geometry());
        const QPoint at = form->bt1->mapToGlobal(form->bt1->rect().center());
        // xdotool sends its events through the X server, and execute() blocks until it has exited.
        // The dialog handles them only when the event loop runs again, so the checks that follow
        // retry.
        auto xdo = [](const QStringList& args) {
            return QProcess::execute(QStringLiteral("xdotool"), args);
        };
        // Onto the button from outside it, as a hand would come.
        QCOMPARE(xdo({"mousemove", "0", "0"}), 0);
        QCOMPARE(xdo({"mousemove", QString::number(at.x()), QString::number(at.y())}), 0);
        QCOMPARE(xdo({"mousedown", "1"}), 0);
        QTRY_VERIFY(form->bt2->isVisible());
        QVERIFY(!form->bt1->isVisible());
        QCOMPARE(xdo({"mouseup", "1"}), 0);
        // isVisible() would be false for any child of a closed dialog; isHidden() tells only
        // whether the label itself was hidden.
        QTRY_VERIFY(!form->bt1->isHidden());  // shown again, even in a dialog that closed
        QVERIFY(form->bt2->isHidden());
        if (editor) {
            QTRY_VERIFY(!form->isVisible());
            QCOMPARE(EditorLaunched, kTrue);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir_->filePath("editor-args")), 5000);
            QCOMPARE(profileText(dir_->filePath("editor-args")), QByteArray("GOOD.DNC") + '\0');
        } else {
            QTest::qWait(300);  // to see that nothing happens
            QVERIFY(form->isVisible());
            QCOMPARE(EditorLaunched, kFalse);
            QCOMPARE(form->NowDncFile->text(), QStringLiteral("GOOD.DNC"));
        }
    }

    // openDanceDialog, the settings dialog's entry: it returns once the dialog closed and
    // EditorLaunched tells the settings dialog to close too.
    void entry() {
        writeEditor(dir_->filePath("pyonedit"));
        // Queued beforehand because openDanceDialog blocks until the dialog closes: this runs
        // inside the dialog's own event loop, waits for the modal window and presses its editor
        // button.
        QTimer::singleShot(0, [] {
            QWidget* modal = nullptr;
            if (!QTest::qWaitFor(
                    [&] { return (modal = QApplication::activeModalWidget()) != nullptr; }))
                return;
            if (auto* form = qobject_cast<Form4*>(modal)) form->Command3->click();
        });
        openDanceDialog(context(), nullptr);
        QCOMPARE(EditorLaunched, kTrue);
    }

  private:
    // The third member is what the dialog calls to load a dance on saving. It counts the call and
    // then runs the real LoadDance on this object's dance and sheet.
    DanceDialogContext context() {
        return {settings_, *profile_,
                [this] {
                    ++loads_;
                    return LoadDance(settings_, dance_, PyonData);
                },
                EditorLaunched};
    }
    std::unique_ptr<Form4> open() {
        auto form = std::make_unique<Form4>(context());
        form->show();
        // A window that does not appear gives only a warning; the test goes on and fails at its
        // own checks.
        if (!QTest::qWaitForWindowExposed(form.get())) qWarning("the dialog was not shown");
        return form;
    }

    // Deletes the folder and its files when replaced or destroyed. Declared first, it outlives the
    // profile store that points into it.
    std::unique_ptr<QTemporaryDir> dir_;
    Settings settings_;
    DanceState dance_;
    QImage PyonData;
    int16_t EditorLaunched = kFalse;
    std::unique_ptr<ProfileStore> profile_;
    // Calls of the loader since init().
    int loads_ = 0;
};

// The moc file is included below because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same unit.
QTEST_MAIN(DanceDialogTest)
#include "test_dance_dialog.moc"
