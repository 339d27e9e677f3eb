// The editor's help: PYONEDIT.HLP in the family's help window, the same one the clock uses.
#include <QAction>
#include <QTextBrowser>
#include <QtTest>

#include "DialogDriver.h"
#include "EditorWindow.h"
#include "HelpWindow.h"

using dialogdriver::AnswerMessages;
using dialogdriver::SeenMessage;

namespace {

const QString kTitle = QStringLiteral("ぴょんぴょんダンスエディタ");

void TriggerHelp(pyonedit::EditorWindow& window) {
    for (QAction* a : window.findChildren<QAction*>())
        if (a->shortcut() == QKeySequence(QKeySequence::HelpContents)) return a->trigger();
    QFAIL("no help action");
}

int VisibleHelpWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<pyon::HelpWindow*>(w) && w->isVisible()) ++n;
    return n;
}

}  // namespace

class HelpTest : public QObject {
    Q_OBJECT
  private slots:
    void theShippedHelpInTheFamilysWindow() {
        pyonedit::EditorWindow window(QStringLiteral(PYON_PROGRAM_DIR));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int round = 0; round < 2; ++round) {
            const QList<SeenMessage> seen = AnswerMessages([&] { TriggerHelp(window); });
            QVERIFY(seen.isEmpty());
            QVERIFY(pyon::HelpWindow::current() != nullptr);
        }
        pyon::HelpWindow* help = pyon::HelpWindow::current();
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QCOMPARE(VisibleHelpWindows(), 1);
        // Beside the editor, not over it: owned by nothing, not modal, the editor still usable.
        QCOMPARE(help->parentWidget(), nullptr);
        QVERIFY(!help->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(help->windowTitle(), QStringLiteral("ダンスエディタのヘルプ"));
        // Read as HTML: the topics are there and no markup shows.
        const QString text = help->browser()->toPlainText();
        for (const char* topic : {"1001コマ", "PYONDATA.BMP", "Ctrl+Shift+S", "選択をくり返し再生"})
            QVERIFY2(text.contains(QString::fromUtf8(topic)), topic);
        QVERIFY(!text.contains(u'<'));
        // Closing the editor closes its help too, so the program does not outlive it.
        QVERIFY(window.close());
        QTRY_VERIFY(pyon::HelpWindow::current() == nullptr);
    }

    void aMissingHelpFileIsToldInAPlainBox() {
        QTemporaryDir folder;  // a program folder without PYONEDIT.HLP
        pyonedit::EditorWindow window(folder.path());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<SeenMessage> seen = AnswerMessages([&] { TriggerHelp(window); });
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].title, kTitle);
        QVERIFY(seen[0].text.contains(folder.filePath(QStringLiteral("PYONEDIT.HLP"))));
        QCOMPARE(seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(seen[0].buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QVERIFY(pyon::HelpWindow::current() == nullptr);
    }
};

QTEST_MAIN(HelpTest)
#include "test_pyonedit_help.moc"
