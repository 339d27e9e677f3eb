// Which language the windows speak: the user's languages from the environment, as the C
// library orders them, the translation loaded from the program's folder.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/UiLanguage.h"

using namespace pyon;

// These tests check the choice of language at two levels. The table-driven one starts a separate
// probe program for each row, because the choice depends on the environment a process starts with,
// and reads back the language and one sample text. The other two call installTranslation() inside
// the test process and look at translated texts and help file paths. The installed translation is
// state of the whole process, so each of them sets the language it needs and ends in Japanese.
class UiLanguageTest : public QObject {
    Q_OBJECT
  private slots:
    void followsTheEnvironment_data();
    void followsTheEnvironment();
    void aMissingTranslationLeavesJapanese();
    void helpFilesFollowTheLanguage();
};

// Each row holds NAME=value pairs and the language code expected from the probe. The column names
// and types must match the QFETCH lines in followsTheEnvironment().
void UiLanguageTest::followsTheEnvironment_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("shown");
    const auto row = [](const char* name, QStringList env, const char* shown) {
        QTest::newRow(name) << env << QString::fromLatin1(shown);
    };
    row("nothing set", {}, "ja");
    row("C", {"LANG=C"}, "ja");
    row("C.UTF-8", {"LANG=C.UTF-8"}, "ja");
    row("POSIX", {"LC_ALL=POSIX"}, "ja");
    // The C library reads no LANGUAGE while the messages locale is C.
    row("C with LANGUAGE", {"LANG=C", "LANGUAGE=en"}, "ja");
    // LC_ALL outranks LC_MESSAGES, which outranks LANG, so the C locale here hides the English
    // LANG.
    row("LC_ALL C over LANG", {"LC_ALL=C.UTF-8", "LANG=en_US.UTF-8"}, "ja");
    row("Japanese", {"LANG=ja_JP.UTF-8"}, "ja");
    row("Japanese EUC", {"LANG=ja_JP.eucJP"}, "ja");
    row("American English", {"LANG=en_US.UTF-8"}, "en");
    row("British English", {"LANG=en_GB.UTF-8"}, "en");
    row("German", {"LANG=de_DE.UTF-8"}, "en");
    // LANGUAGE is a list in order of preference, separated by colons.
    row("German, then English", {"LANG=de_DE.UTF-8", "LANGUAGE=de:en"}, "en");
    // A locale that is neither Japanese nor English gets English; Japanese is kept for the C
    // locale and for an empty environment.
    row("French", {"LANG=fr_FR.UTF-8"}, "en");
    row("LANGUAGE before LANG", {"LANG=fr_FR.UTF-8", "LANGUAGE=ja"}, "ja");
    row("LANGUAGE English over Japanese", {"LANG=ja_JP.UTF-8", "LANGUAGE=en_US:ja"}, "en");
    // The list is followed to its end before English is used as the fallback: German is not
    // available, Japanese comes next.
    row("German, then Japanese", {"LANG=de_DE.UTF-8", "LANGUAGE=de:ja"}, "ja");
    // An empty LANGUAGE counts as unset, so LANG decides.
    row("empty LANGUAGE", {"LANG=ja_JP.UTF-8", "LANGUAGE="}, "ja");
    row("LC_ALL before LANG", {"LC_ALL=ja_JP.UTF-8", "LANG=en_US.UTF-8"}, "ja");
    row("LC_MESSAGES before LANG", {"LC_MESSAGES=en_GB.UTF-8", "LANG=ja_JP.UTF-8"}, "en");
    row("LC_ALL before LC_MESSAGES", {"LC_ALL=de_AT.UTF-8", "LC_MESSAGES=ja_JP.UTF-8"}, "en");
    row("LC_MESSAGES alone", {"LC_MESSAGES=en_US.UTF-8"}, "en");
    row("LC_MESSAGES C over LANG", {"LC_MESSAGES=C", "LANG=en_US.UTF-8"}, "ja");
}

// The probe starts as the programs start, in exactly the environment of the row.
void UiLanguageTest::followsTheEnvironment() {
    QFETCH(QStringList, environment);
    QFETCH(QString, shown);
    QProcess probe;
    // Starts empty instead of from the system environment, so the locale of whoever runs the tests
    // can't change a row's result.
    QProcessEnvironment env;
    for (const QString& pair : environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(PYON_TOOLS_DIR "/pyon-language-probe"), {});
    QVERIFY(probe.waitForFinished(10000));
    QCOMPARE(probe.exitCode(), 0);
    // The probe prints the code, a space and the text, as in "en &Save settings". The text may
    // hold spaces itself, so the second check takes everything after the first one.
    const QString out = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    QCOMPARE(out.section(u' ', 0, 0), shown);
    // The text itself: the source's to the byte in Japanese, the translation's in English.
    QCOMPARE(out.section(u' ', 1),
             shown == u"ja" ? QStringLiteral("設定を保存(&S)") : QStringLiteral("&Save settings"));
}

void UiLanguageTest::aMissingTranslationLeavesJapanese() {
    QTemporaryDir empty;
    // The return value is the language really in effect, not the one asked for: the empty folder
    // has no translation to load.
    QCOMPARE(installTranslation(empty.path(), UiLanguage::English), UiLanguage::Japanese);
    QCOMPARE(shownLanguage(), UiLanguage::Japanese);
    // With no translation installed, translate() hands back the source text, which is Japanese.
    QCOMPARE(QCoreApplication::translate("pyon::Form2", "戻る(&C)"), QStringLiteral("戻る(&C)"));
    QCOMPARE(installTranslation(QStringLiteral(PYON_PROGRAM_DIR), UiLanguage::English),
             UiLanguage::English);
    QCOMPARE(QCoreApplication::translate("pyon::Form2", "戻る(&C)"), QStringLiteral("&Cancel"));
    // Back to Japanese: the translation is taken away again.
    QCOMPARE(installTranslation(QStringLiteral(PYON_PROGRAM_DIR), UiLanguage::Japanese),
             UiLanguage::Japanese);
    QCOMPARE(QCoreApplication::translate("pyon::Form2", "戻る(&C)"), QStringLiteral("戻る(&C)"));
}

// helpFileFor() takes no language; it follows the one installed last, hence the
// installTranslation() call before each group of checks.
void UiLanguageTest::helpFilesFollowTheLanguage() {
    const QString folder = QStringLiteral(PYON_PROGRAM_DIR);
    installTranslation(folder, UiLanguage::Japanese);
    QCOMPARE(helpFileFor(folder, QStringLiteral("PYONCLOCK.HLP")), folder + "/PYONCLOCK.HLP");
    installTranslation(folder, UiLanguage::English);
    // The trailing slash must not be doubled in the resulting path.
    QCOMPARE(helpFileFor(folder + u'/', QStringLiteral("PYONCLOCK.HLP")),
             folder + "/PYONCLOCK_EN.HLP");
    QCOMPARE(helpFileFor(folder, QStringLiteral("PYONEDIT.HLP")), folder + "/PYONEDIT_EN.HLP");
    // A folder without the English file keeps to the Japanese one.
    QTemporaryDir other;
    // English is still in effect here, so the Japanese name comes from the file's absence alone.
    QCOMPARE(helpFileFor(other.path(), QStringLiteral("PYONCLOCK.HLP")),
             other.path() + "/PYONCLOCK.HLP");
    installTranslation(folder, UiLanguage::Japanese);
}

QTEST_GUILESS_MAIN(UiLanguageTest)
#include "test_ui_language.moc"
