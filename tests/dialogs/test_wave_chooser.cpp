// The wave file chooser on the real X server, over folders made at run time: the full
// path a click gives, "決定" with a pattern, a name, a missing name, "戻る", the try-out
// heard through the session's null sink, and folders with awkward contents.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "DialogDriver.h"
#include "SoundRecording.h"
#include "dialogs/FolderListing.h"
#include "dialogs/Form3.h"
#include "platform/CanberraSound.h"

using namespace pyon;
using namespace dialogdriver;

namespace {

// Remembers what it was asked to play.
class RecordingSound : public SoundPlayer {
  public:
    void SndPlaySound(const QByteArray& file) override { played << file; }
    QList<QByteArray> played;
};

// Made with the bytes as they are: Qt would turn a name that is not UTF-8 into another.
void touch(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    ::close(fd);
}

const QString kMissingTitle = QStringLiteral("ファイルがないよ");
const QString kMissingText = QStringLiteral("指定されたファイルが見つからないよ。");

}  // namespace

class WaveChooserTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        here_ = QFile::encodeName(dir_.path());
        QVERIFY(QDir(dir_.path()).mkpath("SOUND"));
        soundrecording::writeTone(dir_.filePath("tone.wav"), 1000, 0.8, false);
        touch(here_ + "/SOUND/b.wav");
        touch(here_ + "/SOUND/C.WAV");
        touch(here_ + "/SOUND/notes.txt");
        QCOMPARE(::mkfifo(here_ + "/pipe.wav", 0600), 0);
        QVERIFY(QDir::setCurrent(dir_.path()));
    }

    void init() {
        QVERIFY(QDir::setCurrent(dir_.path()));
        settings_ = Settings();
        settings_.AlarmWaveFile = "old.wav";
    }

    // Opening: caption, the current folder's tree and wave files, "*.wav" in Text1.
    void opening() {
        RecordingSound sound;
        Form3 form(settings_, sound);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("ウェーブファイルの選択"));
        QCOMPARE(form.Text1->text(), QStringLiteral("*.wav"));
        QCOMPARE(Texts(form.File1), QStringList{"tone.wav"});
        QCOMPARE(Texts(form.Dir1).first(), QStringLiteral("/"));
        QVERIFY(Texts(form.Dir1).contains(QStringLiteral("SOUND")));
        QCOMPARE(form.Drive1->itemText(0), QStringLiteral("/"));
        QVERIFY(form.Drive1->currentIndex() >= 0);
        QCOMPARE(form.focusWidget(), form.Drive1);
        // Centred on the screen, in its colours.
        const QRect screen = form.screen()->geometry();
        QVERIFY(qAbs(form.frameGeometry().center().x() - screen.center().x()) <= 8);
        QCOMPARE(form.palette().color(QPalette::Window), QColor(0, 128, 0));
    }

    // From the keyboard: Tab walks the controls in their order, the arrows pick a file,
    // Return opens a folder, Space presses a button.
    void keyboard() {
        RecordingSound sound;
        Form3 form(settings_, sound);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(form.Drive1->hasFocus());
        QStringList walked;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked,
                 (QStringList{"File1", "Dir1", "Text1", "Command1", "Command2", "Command3"}));
        form.File1->setFocus();
        QTest::keyClick(form.File1, Qt::Key_Space);  // the entry the focus is on
        QCOMPARE(form.Text1->text(), dir_.path() + QStringLiteral("/tone.wav"));
        form.Dir1->setFocus();
        form.Dir1->setCurrentRow(RowOf(form.Dir1, QStringLiteral("SOUND")));
        QTest::keyClick(form.Dir1, Qt::Key_Return);
        QTRY_COMPARE(Texts(form.File1), (QStringList{"b.wav", "C.WAV"}));
        QCOMPARE(Texts(form.Dir1).last(), QStringLiteral("SOUND"));
        form.Command1->setFocus();
        QTest::keyClick(form.Command1, Qt::Key_Space);
        QCOMPARE(sound.played, QList<QByteArray>{here_ + "/tone.wav"});
    }

    // Choosing a drive moves the folder list to that drive's current folder: here the
    // drive holding the program's folder, which brings the list back to that folder.
    void driveChange() {
        RecordingSound sound;
        Form3 form(settings_, sound);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QByteArray holding = mountHolding(mountedFileSystems(), here_);
        QCOMPARE(form.Drive1->currentData().toByteArray(), holding);
        DoubleClickRow(form.Dir1, RowOf(form.Dir1, QStringLiteral("SOUND")));
        QTRY_VERIFY(RowOf(form.File1, QStringLiteral("b.wav")) >= 0);
        // What the drop-down list does when the user picks an entry, the same one or not.
        emit form.Drive1->activated(form.Drive1->currentIndex());
        QTRY_COMPARE(Texts(form.File1), QStringList{"tone.wav"});
        QCOMPARE(Texts(form.Dir1).at(form.Dir1->currentRow()),
                 QString::fromUtf8(here_.mid(here_.lastIndexOf('/') + 1)));
    }

    void clickedFullPath_data() {
        QTest::addColumn<bool>("atRoot");
        QTest::newRow("a folder: folder/name") << false;
        QTest::newRow("the root: /name") << true;
    }
    void clickedFullPath() {
        QFETCH(bool, atRoot);
        const QByteArray rootFile = "/pyon-chooser-" + QByteArray::number(getpid()) + ".wav";
        if (atRoot) {
            QFile f(QString::fromLatin1(rootFile));
            if (!f.open(QIODevice::WriteOnly)) QSKIP("cannot write a file into /");
        }
        auto cleanup = qScopeGuard([&] {
            if (atRoot) QFile::remove(QString::fromLatin1(rootFile));
        });
        RecordingSound sound;
        Form3 form(settings_, sound);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QString folderEntry = atRoot ? QStringLiteral("/") : QStringLiteral("SOUND");
        DoubleClickRow(form.Dir1, RowOf(form.Dir1, folderEntry));
        const QString file =
            atRoot ? QString::fromLatin1(rootFile.mid(1)) : QStringLiteral("b.wav");
        QTRY_VERIFY(RowOf(form.File1, file) >= 0);
        if (!atRoot) QCOMPARE(Texts(form.File1), (QStringList{"b.wav", "C.WAV"}));
        ClickRow(form.File1, RowOf(form.File1, file));
        const QString expected =
            atRoot ? QString::fromLatin1(rootFile) : dir_.path() + QStringLiteral("/SOUND/b.wav");
        QCOMPARE(form.Text1->text(), expected);
    }

    // "決定": a text that names a file or matches a pattern is stored as it is written.
    void confirm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("the pattern itself") << "*.wav" << true;
        QTest::newRow("a relative name") << "tone.wav" << true;
        QTest::newRow("a pattern in a subfolder") << "SOUND/*.WAV" << true;
        QTest::newRow("a missing name") << "nothere.wav" << false;
        QTest::newRow("a folder") << "SOUND" << false;
        QTest::newRow("nothing") << "" << false;
    }
    void confirm() {
        QFETCH(QString, text);
        QFETCH(bool, found);
        RecordingSound sound;
        Form3 form(settings_, sound);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Text1->setText(text);
        const QList<SeenMessage> seen =
            AnswerMessages([&] { QTest::mouseClick(form.Command3, Qt::LeftButton); });
        if (found) {
            QVERIFY(seen.isEmpty());
            QCOMPARE(settings_.AlarmWaveFile, text.toUtf8());
            QCOMPARE(form.chosen(), std::optional<QByteArray>(text.toUtf8()));
            QVERIFY(!form.isVisible());
            QCOMPARE(form.result(), int(QDialog::Accepted));
        } else {
            QCOMPARE(seen.size(), 1);
            QCOMPARE(seen[0].title, kMissingTitle);
            QCOMPARE(seen[0].text, kMissingText);
            QCOMPARE(seen[0].icon, QMessageBox::NoIcon);
            QCOMPARE(seen[0].buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
            QCOMPARE(settings_.AlarmWaveFile, QByteArray("old.wav"));
            QVERIFY(!form.chosen().has_value());
            QVERIFY(form.isVisible());
        }
    }

    // chooseWaveFile, the settings dialog's entry, answers the text for its WaveFile label.
    void entryAnswersTheLabel() {
        RecordingSound sound;
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(qobject_cast<Form3*>(QApplication::activeModalWidget()) != nullptr);
            auto* form = qobject_cast<Form3*>(QApplication::activeModalWidget());
            form->Text1->setText(QStringLiteral("tone.wav"));
            form->Command3->click();
        });
        QCOMPARE(chooseWaveFile(settings_, sound, nullptr), std::optional<QByteArray>("tone.wav"));
        QCOMPARE(settings_.AlarmWaveFile, QByteArray("tone.wav"));
    }

    void backAfterPicking() {
        RecordingSound sound;
        Form3 form(settings_, sound);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ClickRow(form.File1, 0);
        QCOMPARE(form.Text1->text(), dir_.path() + QStringLiteral("/tone.wav"));
        QTest::mouseClick(form.Command2, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(!form.chosen().has_value());
        QCOMPARE(settings_.AlarmWaveFile, QByteArray("old.wav"));
        QVERIFY(sound.played.isEmpty());
    }

    // "鳴らしてみる" through the clock's own sound: the file, or the default sound.
    void tryOut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("theTone");
        QTest::newRow("a wave file") << dir_.filePath("tone.wav") << true;
        QTest::newRow("a missing file: the default sound") << dir_.filePath("gone.wav") << false;
        QTest::newRow("an empty text: the default sound") << "" << false;
        QTest::newRow("a FIFO: the default sound") << dir_.filePath("pipe.wav") << false;
    }
    void tryOut() {
        QFETCH(QString, text);
        QFETCH(bool, theTone);
        if (qEnvironmentVariableIsEmpty("PYON_SINK")) QSKIP("needs the session's null sink");
        CanberraSound sound(10000, QStringLiteral(PYON_PROGRAM_DIR "/pyon-sound"));
        Form3 form(settings_, sound);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Text1->setText(text);
        const QList<int16_t> heard =
            soundrecording::record([&] { QTest::mouseClick(form.Command1, Qt::LeftButton); }, 2500);
        QVERIFY2(heard.size() > soundrecording::kRate, "recorded");
        const double loudest = soundrecording::loudest(heard);
        QVERIFY2(loudest > soundrecording::kAudible, qPrintable(QString::number(loudest)));
        const double share = soundrecording::toneShare(heard, 1000);
        QVERIFY2(theTone ? share > 0.8 : share < 0.2, qPrintable(QString::number(share)));
        QVERIFY(form.isVisible());
        QCOMPARE(settings_.AlarmWaveFile, QByteArray("old.wav"));
    }

    // Thousands of files, names that are not UTF-8, a file named "*.wav": listed, picked
    // and stored with their own bytes.
    void awkwardFolder() {
        QTemporaryDir odd;
        const QByteArray o = QFile::encodeName(odd.path());
        for (int i = 0; i < 3000; ++i)
            touch(o + "/n" + QByteArray::number(i) + (i % 3 ? ".wav" : ".txt"));
        const QByteArray sjis = "\x83\x73\x83\x87\x83\x93.wav";  // ピョン.wav in Shift-JIS
        const QByteArray broken = "\xff\xfe-broken.WAV";
        touch(o + '/' + sjis);
        touch(o + '/' + broken);
        touch(o + "/*.wav");
        QVERIFY(QDir::setCurrent(odd.path()));
        RecordingSound sound;
        QElapsedTimer opening;
        opening.start();
        Form3 form(settings_, sound);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY2(opening.elapsed() < 3000, qPrintable(QString::number(opening.elapsed())));
        QCOMPARE(form.File1->count(), 2000 + 3);
        QVERIFY(RowOf(form.File1, QStringLiteral("ピョン.wav")) >= 0);

        struct Pick {
            QByteArray name;
            QString shown;
        };
        for (const Pick& pick :
             {Pick{sjis, QStringLiteral("ピョン.wav")}, Pick{"*.wav", QStringLiteral("*.wav")}}) {
            const int row = RowOf(form.File1, pick.shown);
            QVERIFY2(row >= 0, qPrintable(pick.shown));
            ClickRow(form.File1, row);
            form.Command1->click();
            QCOMPARE(sound.played.last(), o + '/' + pick.name);
        }
        // The broken name: whatever it shows as, its bytes reach the sound and the setting.
        int brokenRow = -1;
        for (int i = 0; i < form.File1->count(); ++i)
            if (form.File1->item(i)->text().endsWith(QStringLiteral("-broken.WAV"))) brokenRow = i;
        QVERIFY(brokenRow >= 0);
        ClickRow(form.File1, brokenRow);
        const QList<SeenMessage> seen = AnswerMessages([&] { form.Command3->click(); });
        QVERIFY(seen.isEmpty());
        QCOMPARE(settings_.AlarmWaveFile, o + '/' + broken);
    }

    // A folder that cannot be read (here: gone since it was listed) shows empty lists,
    // and the tree still leads back.
    void unreadableFolder() {
        QTemporaryDir gone;
        QVERIFY(QDir(gone.path()).mkpath("inner"));
        QVERIFY(QDir::setCurrent(gone.path()));
        RecordingSound sound;
        Form3 form(settings_, sound);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(QDir(gone.path() + "/inner").removeRecursively());
        const QList<SeenMessage> seen =
            AnswerMessages([&] { DoubleClickRow(form.Dir1, RowOf(form.Dir1, "inner")); });
        QVERIFY(seen.isEmpty());
        QCOMPARE(form.File1->count(), 0);
        QCOMPARE(Texts(form.Dir1).last(), QStringLiteral("inner"));
        DoubleClickRow(form.Dir1, 0);
        QVERIFY(RowOf(form.Dir1, QStringLiteral("tmp")) >= 0);
    }

  private:
    QTemporaryDir dir_;
    QByteArray here_;
    Settings settings_;
};

QTEST_MAIN(WaveChooserTest)
#include "test_wave_chooser.moc"
