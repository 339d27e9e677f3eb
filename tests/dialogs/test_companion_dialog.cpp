// The companion link dialog against the fuwafuwa stand-in on the real X server: the
// listing, the entry at MousePattern, the try-out message, saving into a real profile
// file, and companions that hang, never end their list or answer with names that are
// not text.
#include <QPushButton>
#include <QtTest>

#include "DialogDriver.h"
#include "StandInProcess.h"
#include "dialogs/DialogLook.h"
#include "dialogs/Form5.h"
#include "dialogs/PatternListing.h"
#include "settings/ProfileStore.h"
#include "x11/X11CompanionLink.h"

using namespace pyon;
using namespace dialogdriver;

namespace {

const QStringList kThree = {"--pattern", "ぴょん", "--pattern", "ふわ", "--pattern", "くるり"};

QByteArray profileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int selectedRow(const Form5& form) {
    return form.ListPattern->selectedItems().isEmpty() ? -1 : form.ListPattern->currentRow();
}

}  // namespace

class CompanionDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        profile_ = std::make_unique<ProfileStore>(dir_->filePath("PYONCLOCK.INI"));
        settings_ = Settings();
    }

    // The entry at MousePattern is selected, or none when MousePattern names no entry.
    void listing_data() {
        QTest::addColumn<int>("MousePattern");
        QTest::addColumn<int>("selected");
        QTest::newRow("pattern 1: the second") << 1 << 1;
        QTest::newRow("pattern 0: the first") << 0 << 0;
        QTest::newRow("pattern 3: beyond the list, none") << 3 << -1;
        QTest::newRow("pattern -1: none") << -1 << -1;
    }
    void listing() {
        QFETCH(int, MousePattern);
        QFETCH(int, selected);
        StandInProcess fuwa(QStringLiteral("pyon-fuwafuwa"), kThree);
        QVERIFY(waitForWindow(pyonproto::fuwa::kClass, &kFuwaTitle) != 0);
        settings_.MousePattern = int16_t(MousePattern);
        auto form = open();
        QTRY_VERIFY(form->listingDone());
        QCOMPARE(Texts(form->ListPattern), (QStringList{"ぴょん", "ふわ", "くるり"}));
        QCOMPARE(selectedRow(*form), selected);
        QCOMPARE(form->windowTitle(), QStringLiteral("ふわっふわりん連携設定"));
        QTRY_VERIFY(form->ListPattern->hasFocus());
        QStringList walked;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked, (QStringList{"Action", "exit", "Setup"}));
        // At its designed place: 1020, 1140 twips from the screen's corner.
        const int tpp = dialogTwipsPerPixel(form.get());
        QTRY_COMPARE(form->frameGeometry().topLeft(), QPoint(1020 / tpp, 1140 / tpp));
        // The stand-in saw the listing: 0x0fb8, then 0x0fb9 until its end mark.
        QVERIFY(fuwa.waitForLines(5));
        QCOMPARE(fuwa.lines.first(), QStringLiteral("0x0fb8 0 0"));
        QCOMPARE(fuwa.lines.mid(1, 4), QStringList(4, QStringLiteral("0x0fb9 0 0")));
    }

    // "動作テスト" on the third entry: 0x0464 2 1; with nothing selected, nothing.
    void action() {
        StandInProcess fuwa(QStringLiteral("pyon-fuwafuwa"), kThree);
        QVERIFY(waitForWindow(pyonproto::fuwa::kClass, &kFuwaTitle) != 0);
        settings_.MousePattern = -1;
        auto form = open();
        QTRY_VERIFY(form->listingDone());
        QVERIFY(fuwa.waitForLines(5));
        QTest::mouseClick(form->Action, Qt::LeftButton);
        QTest::qWait(300);  // to see that nothing is sent
        QCOMPARE(fuwa.lines.size(), 5);
        ClickRow(form->ListPattern, 2);
        QTest::mouseClick(form->Action, Qt::LeftButton);
        QVERIFY(fuwa.waitForLines(6));
        QCOMPARE(fuwa.lines.last(), QStringLiteral("0x0464 2 1"));
        QVERIFY(form->isVisible());
        QCOMPARE(settings_.MousePattern, int16_t(-1));
    }

    void save_data() {
        QTest::addColumn<int>("MousePattern");
        QTest::addColumn<int>("click");  // the row clicked, -1 for none
        QTest::addColumn<int>("stored");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("the second selected") << 0 << 1 << 1 << QByteArray("MousePattern= 1");
        QTest::newRow("none selected") << 7 << -1 << -1 << QByteArray("MousePattern=-1");
    }
    void save() {
        QFETCH(int, MousePattern);
        QFETCH(int, click);
        QFETCH(int, stored);
        QFETCH(QByteArray, line);
        StandInProcess fuwa(QStringLiteral("pyon-fuwafuwa"), kThree);
        QVERIFY(waitForWindow(pyonproto::fuwa::kClass, &kFuwaTitle) != 0);
        settings_.MousePattern = int16_t(MousePattern);
        auto form = open();
        QTRY_VERIFY(form->listingDone());
        if (click >= 0) ClickRow(form->ListPattern, click);
        QTest::mouseClick(form->Setup, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(settings_.MousePattern, int16_t(stored));
        QVERIFY2(profileText(profile_->path()).contains("\r\n" + line + "\r\n"),
                 profileText(profile_->path()).constData());
    }

    void cancel() {
        StandInProcess fuwa(QStringLiteral("pyon-fuwafuwa"), kThree);
        QVERIFY(waitForWindow(pyonproto::fuwa::kClass, &kFuwaTitle) != 0);
        settings_.MousePattern = 1;
        auto form = open();
        QTRY_VERIFY(form->listingDone());
        ClickRow(form->ListPattern, 2);
        QTest::mouseClick(form->exit, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(settings_.MousePattern, int16_t(1));
        QVERIFY(!QFile::exists(profile_->path()));
    }

    // A hanging companion holds the listing for one reply's wait, and the dialog and the
    // clock not at all: the dialog opens at once and takes clicks meanwhile.
    void hangingCompanion() {
        StandInProcess fuwa(QStringLiteral("pyon-fuwafuwa"), {"--hang"});
        QVERIFY(waitForWindow(pyonproto::fuwa::kClass, &kFuwaTitle) != 0);
        QElapsedTimer timer;
        timer.start();
        // Made and shown without waiting for the companion's reply; the window manager's
        // showing it takes what it takes, and the listing still waits when it is shown.
        auto form = std::make_unique<Form5>(settings_, *profile_, link_);
        form->show();
        QVERIFY2(timer.elapsed() < kReplyWaitMs / 2, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(!form->listingDone());
        QTest::mouseClick(form->Action, Qt::LeftButton);  // the event loop runs
        QTRY_VERIFY_WITH_TIMEOUT(form->listingDone(), 3000);
        const qint64 listing = timer.elapsed();
        QVERIFY2(listing >= kReplyWaitMs - 50 && listing < kReplyWaitMs + 600,
                 qPrintable(QString::number(listing)));
        QCOMPARE(form->ListPattern->count(), 0);
        QTest::mouseClick(form->Setup, Qt::LeftButton);
        QCOMPARE(settings_.MousePattern, int16_t(-1));
    }

    // A companion that never answers -1: the listing stops at its bound.
    void endlessCompanion() {
        StandInProcess fuwa(QStringLiteral("pyon-fuwafuwa"), {"--endless"});
        QVERIFY(waitForWindow(pyonproto::fuwa::kClass, &kFuwaTitle) != 0);
        settings_.MousePattern = 200;
        auto form = open();
        QTRY_VERIFY_WITH_TIMEOUT(form->listingDone(), 10000);
        QCOMPARE(form->ListPattern->count(), pyonproto::fuwa::kMostListed);
        QCOMPARE(form->ListPattern->item(255)->text(), QStringLiteral("p255"));
        QCOMPARE(selectedRow(*form), 200);
    }

    // Names of 29 bytes without a zero, bytes that are not text, a cut character, a line
    // end: each shown as what it can be, none taking the dialog down.
    void awkwardNames() {
        StandInProcess fuwa(QStringLiteral("pyon-fuwafuwa"),
                            {"--pattern-hex", QByteArray(29, 'x').toHex(), "--pattern-hex",
                             "fffe41", "--pattern-hex", "41e381", "--pattern-hex", "610a62"});
        QVERIFY(waitForWindow(pyonproto::fuwa::kClass, &kFuwaTitle) != 0);
        settings_.MousePattern = 0;
        auto form = open();
        QTRY_VERIFY(form->listingDone());
        QCOMPARE(form->ListPattern->count(), 4);
        QCOMPARE(form->ListPattern->item(0)->text(), QString(29, QLatin1Char('x')));
        QVERIFY(form->ListPattern->item(1)->text().endsWith(QLatin1Char('A')));
        QCOMPARE(form->ListPattern->item(2)->text(), QStringLiteral("A"));
        QVERIFY(!form->ListPattern->item(3)->text().contains(QLatin1Char('\n')));
        QCOMPARE(selectedRow(*form), 0);
    }

    // The companion not there, or gone while the dialog is open.
    void noCompanion() {
        settings_.MousePattern = 1;
        auto form = open();
        QTRY_VERIFY(form->listingDone());
        QCOMPARE(form->ListPattern->count(), 0);
        QTest::mouseClick(form->Action, Qt::LeftButton);
        QTest::mouseClick(form->Setup, Qt::LeftButton);
        QCOMPARE(settings_.MousePattern, int16_t(-1));
    }
    void companionGone() {
        auto fuwa = std::make_unique<StandInProcess>(QStringLiteral("pyon-fuwafuwa"), kThree);
        QVERIFY(waitForWindow(pyonproto::fuwa::kClass, &kFuwaTitle) != 0);
        settings_.MousePattern = 2;
        auto form = open();
        QTRY_VERIFY(form->listingDone());
        fuwa.reset();
        QTRY_VERIFY(waitForWindow(pyonproto::fuwa::kClass, &kFuwaTitle, 0) == 0);
        QTest::mouseClick(form->Action, Qt::LeftButton);
        QTest::mouseClick(form->Setup, Qt::LeftButton);
        QCOMPARE(settings_.MousePattern, int16_t(2));
        QVERIFY(profileText(profile_->path()).contains("MousePattern= 2"));
    }

  private:
    std::unique_ptr<Form5> open() {
        auto form = std::make_unique<Form5>(settings_, *profile_, link_);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) qWarning("the dialog was not shown");
        return form;
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ProfileStore> profile_;
    Settings settings_;
    X11CompanionLink link_;
};

QTEST_MAIN(CompanionDialogTest)
#include "test_companion_dialog.moc"
