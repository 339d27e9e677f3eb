// Every window of the clock and of the dance editor, opened in English and in Japanese on
// a real X server: in English no Japanese is left anywhere in them, and in both languages
// every caption, label and button text fits its control at the dialogs' twip layout.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTextBrowser>
#include <QtTest>
#include <functional>
#include <memory>
#include <set>

#include "../clock/DesktopProbe.h"
#include "DesktopSession.h"
#include "DialogDriver.h"
#include "EditorWindow.h"
#include "TestProfile.h"
#include "WaitFor.h"
#include "dialogs/Form2.h"
#include "dialogs/Form3.h"
#include "dialogs/Form4.h"
#include "dialogs/Form5.h"
#include "dialogs/HelpWindow.h"
#include "platform/UiLanguage.h"
#include "settings/ProfileStore.h"
#include "settings/SettingsTable.h"
#include "startup/Startup.h"

using namespace pyon;
using dialogdriver::MessageBoxes;
using dialogdriver::ShowStandInClock;

namespace {

// The translation, the help files, the editor's program folder and the copied PYONDATA.BMP all
// come from this one folder, fixed when the test is compiled.
const QString kProgramDir = QStringLiteral(PYON_PROGRAM_DIR);

// Hiragana, katakana, the CJK ideographs and punctuation, and the full-width forms.
bool HasJapanese(const QString& text) {
    // One character from the ranges is enough for a match. The pattern is static, so it is
    // compiled once although each text of each window passes through here; code points of more
    // than two hex digits need the braced form.
    static const QRegularExpression japanese(QStringLiteral(
        "[\\x{3000}-\\x{30ff}\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return japanese.match(text).hasMatch();
}

// A caption as shown: "&Save" is "Save" (with S as its access key), "&&" one "&".
QString Shown(const QString& caption, QChar* key = nullptr) {
    // "Do&n't save" comes out as "Don't save" with N in `key`; "A && B" comes out as "A & B" and
    // leaves `key` alone. A lone "&" at the very end has nothing to mark and is kept as it stands.
    // With several marks the last one stays in `key`.
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            ++i;
            // Upper case makes "&s" and "&S" the same key when RepeatedAccessKeys compares them.
            if (caption[i] != u'&' && key) *key = caption[i].toUpper();
        }
        out += caption[i];
    }
    return out;
}

QString NameOf(const QObject* o) {
    // A control without a name goes by its class, so a failure message has something to point at.
    // everyWindowInItsLanguage compares these names with its `overflowing` column.
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                     : o->objectName();
}

// Every text a user reads in `window`: titles, captions, labels, items, tooltips, menus.
QStringList TextsOf(QWidget* window) {
    // The list may hold a text twice, as a menu is met both through its action and as a widget of
    // its own. That does no harm: the callers ask whether a text is there or Japanese, or that
    // there are at least a few.
    QStringList out;
    auto add = [&out](const QObject* where, const QString& text) {
        if (!text.isEmpty()) out << NameOf(where) + QStringLiteral(": ") + text;
    };
    // A std::function and not `auto`, since the lambda calls itself for the menu inside a menu.
    std::function<void(const QObject*, const QList<QAction*>&)> actions =
        [&](const QObject* where, const QList<QAction*>& list) {
            for (QAction* a : list) {
                add(where, a->text());
                // Qt answers with the action's own text when no tooltip was set, so this entry
                // often repeats the one before it.
                add(where, a->toolTip());
                if (a->menu()) {
                    add(a->menu(), a->menu()->title());
                    actions(a->menu(), a->menu()->actions());
                }
            }
        };
    // findChildren goes down through all levels but leaves out the window itself, whose title is
    // wanted too. Hidden widgets are included here, unlike in Overflows: their texts can show up
    // later.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        add(w, w->windowTitle());
        add(w, w->toolTip());
        add(w, w->statusTip());
        add(w, w->accessibleName());
        actions(w, w->actions());
        // These casts are separate tests and not a chain: each gives null for a widget of another
        // type, and a widget adds whatever texts its own types have.
        if (auto* l = qobject_cast<QLabel*>(w)) add(w, l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(w, b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) add(w, g->title());
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            add(w, e->text());
            add(w, e->placeholderText());
        }
        // All items count, not just the one showing while the list is closed.
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) add(w, c->itemText(i));
        if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i) {
                add(w, list->item(i)->text());
                add(w, list->item(i)->toolTip());
            }
        }
        if (auto* t = qobject_cast<QTextBrowser*>(w)) {
            // The plain text leaves out the markup, and with it the document's title, which is
            // therefore added by itself.
            add(w, t->toPlainText());
            add(w, t->documentTitle());
        }
        if (auto* s = qobject_cast<QStatusBar*>(w)) add(w, s->currentMessage());
    }
    return out;
}

// The controls whose text is wider than the room the style gives it, as "name: text
// (needs n, has m)". Buttons keep their margins, check boxes and option buttons their
// indicator; a frame's caption stays inside the frame.
QStringList Overflows(QWidget* window) {
    QStringList out;
    auto check = [&out](const QWidget* w, const QString& text, int room) {
        // The text is measured in the control's own font, and a text exactly as wide as the room
        // still fits: 80 in 80 passes, 81 in 80 is listed.
        const int needs = w->fontMetrics().horizontalAdvance(text);
        if (needs > room)
            out << QStringLiteral("%1: %2 (needs %3, has %4)")
                       .arg(NameOf(w), text)
                       .arg(needs)
                       .arg(room);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the control shows when `window` does, so a control hidden on
        // purpose is left out whether or not the window is on the screen yet.
        if (!w->isVisibleTo(window)) continue;
        QStyle* style = w->style();
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            if (b->text().isEmpty()) continue;
            // The style is asked with the same kind of option that painting uses. initFrom fills
            // in the rectangle, state and font of the widget; the text and the features have to be
            // set by hand.
            QStyleOptionButton o;
            o.initFrom(b);
            o.text = b->text();
            // A style may draw a default button with an extra frame, which leaves less room for
            // the text.
            o.features =
                b->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
            // The contents rectangle still includes the margin around the text, so that comes off
            // as well: contents 90 wide with a margin of 6 leave 84.
            const int room = style->subElementRect(QStyle::SE_PushButtonContents, &o, b).width() -
                             style->pixelMetric(QStyle::PM_ButtonMargin, &o, b);
            check(b, Shown(b->text()), room);
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            QStyleOptionButton o;
            o.initFrom(c);
            o.text = c->text();
            check(c, Shown(c->text()),
                  style->subElementRect(QStyle::SE_CheckBoxContents, &o, c).width());
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            QStyleOptionButton o;
            o.initFrom(r);
            o.text = r->text();
            check(r, Shown(r->text()),
                  style->subElementRect(QStyle::SE_RadioButtonContents, &o, r).width());
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            // A label that wraps breaks a long text into lines, so the width of the whole says
            // nothing about whether it fits.
            if (l->wordWrap() || l->text().isEmpty()) continue;
            // An indent below zero is Qt's mark for "not set", and subtracting it would add room
            // that is not there. Contents 100 wide with margin 2 and indent -1 leave 100 - 4 - 0 =
            // 96.
            const int room = l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
            // Each line has to fit by itself. QLabel takes "&" as an access key mark only when it
            // has a buddy; without one the sign is drawn and has to be measured.
            for (const QString& line : l->text().split(u'\n'))
                check(l, l->buddy() ? Shown(line) : line, room);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->title().isEmpty()) continue;
            QStyleOptionGroupBox o;
            o.initFrom(g);
            o.text = g->title();
            o.textAlignment = g->alignment();
            // The style works out the place of the title from the parts that are said to be
            // present, so both the label and the frame are named.
            o.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            o.lineWidth = 1;
            const QRect label =
                style->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
            // The room runs from where the title starts to the right edge of the frame, both ends
            // counted, as right() is the last column inside: in a box 200 wide with the title at 8
            // it is 199 - 8 + 1 = 192.
            const int room = g->rect().right() - label.left() + 1;
            check(g, Shown(g->title()), room);
        }
    }
    return out;
}

// The access keys that come twice within one scope: a window's buttons, one menu's actions,
// the menu bar's menus.
QStringList RepeatedAccessKeys(QWidget* window) {
    QStringList out;
    auto scope = [&out](const QString& where, const QStringList& captions) {
        // The set is new for each scope, so two menus may share a key while two items of one menu
        // may not.
        std::set<QChar> seen;
        for (const QString& caption : captions) {
            QChar key;
            Shown(caption, &key);
            // `key` stays null when the caption has no access key, and such captions cannot clash.
            if (key.isNull()) continue;
            // insert tells in `second` whether the key was new. For "&Save" and then "&Stop" the
            // second call finds S taken, and "S in &Stop" is listed.
            if (!seen.insert(key).second)
                out << where + QStringLiteral(": ") + QString(key) + QStringLiteral(" in ") +
                           caption;
        }
    };
    QStringList buttons;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) buttons << b->text();
    scope(NameOf(window), buttons);
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        QStringList menus;
        for (QAction* a : bar->actions()) {
            menus << a->text();
            if (!a->menu()) continue;
            QStringList items;
            // An item that opens a submenu counts here with its own caption; the items behind it
            // are not followed.
            for (QAction* item : a->menu()->actions()) items << item->text();
            scope(a->text(), items);
        }
        scope(QStringLiteral("menu bar"), menus);
    }
    return out;
}

struct NoCompanions : CompanionLink {
    // Answering 0 means that no companion is running, which is what the "companion setup" row
    // needs for its message to come up.
    WindowId FindWindow(const QByteArray&, const QByteArray*) override { return 0; }
    void SendMessage(WindowId, uint32_t, int32_t, int32_t) override {}
};

// Takes the place of the real player, so the dialogs can be opened and clicked without a sound.
struct QuietSound : SoundPlayer {
    void SndPlaySound(const QByteArray&) override {}
};

// The windows' surroundings: a profile, a folder of the test's own as the current folder (with
// a dance whose header is plain ASCII, so what the dialogs show of files is no Japanese either),
// and a stand-in clock window the dialogs belong to.
class Fixture {
  public:
    Fixture()
        : kept_(QDir::currentPath()),
          store_(profile_.path()),
          dance_(profile_.filePath(QStringLiteral("T_TEST.DNC"))),
          damaged_(profile_.filePath(QStringLiteral("T_BAD.DNC"))) {
        // PYONDATA.BMP, named in the last header line, is copied in beside the dances below.
        const QByteArray header =
            "100\r\nPyon Works\r\n\"(C) 2026, Pyon Works\"\r\nA test dance.\r\nPYONDATA.BMP\r\n";
        WriteFile(dance_, header + "0,1,2,1,0\r\n");
        // The last two items are the damage: 25 lies outside the poses 0 to 19, and x is no
        // number. Before them stand the five good steps 0,1,2,1,0 that theEditorAsksInEnglish
        // counts on.
        WriteFile(damaged_, header + "0,1,2,1,0,25,x\r\n");
        QFile::copy(kProgramDir + QStringLiteral("/PYONDATA.BMP"),
                    profile_.filePath(QStringLiteral("PYONDATA.BMP")));
        // The current folder belongs to the whole process, hence `kept_` and the destructor.
        // theSettingsButtonsTellInEnglish relies on this call too: it makes its blocking folder in
        // the current folder.
        QDir::setCurrent(profile_.folder());
        settings = loadSettings(store_, std::nullopt, {});
        settings.DncFile = "T_TEST.DNC";
        ShowStandInClock(clock_);
    }
    // A destructor's body runs before the members go, so the process has left the profile's folder
    // by the time `profile_` is destroyed.
    ~Fixture() { QDir::setCurrent(kept_); }

    SettingsDialogLinks links() {
        // The values go by position, so they have to follow the order in SettingsDialogLinks when
        // that changes. A test that needs another answer changes the returned object before it
        // builds the dialog, as theSettingsButtonsTellInEnglish does with endProgram.
        return SettingsDialogLinks{
            settings,
            store_,
            EditorLaunched,
            companions,
            sound,
            [] { return true; },
            helpFilePath(kProgramDir),
            15,
            [] { return QPoint(30, 40); },
            {},
            {},
            {},
            {},
            {},
        };
    }

    // A name that is not in this list gives null, which the caller checks. The caller owns the
    // window and has to destroy it before the fixture, whose settings, sound and clock window it
    // was given; declaring it after the fixture does that.
    std::unique_ptr<QWidget> open(const QString& window) {
        std::unique_ptr<QWidget> w;
        if (window == u"Form2") w = std::make_unique<Form2>(links(), &clock_);
        if (window == u"Form3") w = std::make_unique<Form3>(settings, sound, &clock_);
        if (window == u"Form4")
            w = std::make_unique<Form4>(
                DanceDialogContext{settings, store_, [] { return true; }, EditorLaunched}, &clock_);
        if (window == u"Form5") w = std::make_unique<Form5>(settings, store_, companions, &clock_);
        if (window == u"EditorWindow") {
            auto editor = std::make_unique<pyonedit::EditorWindow>(kProgramDir);
            // The dance is opened while the pointer still has the editor's type, as openPath is
            // not there on a plain QWidget.
            editor->openPath(dance_);
            w = std::move(editor);
        }
        return w;
    }

    // A dance with a pose out of range and an item that is no number.
    QString damaged() const { return damaged_; }

    Settings settings;
    int16_t EditorLaunched = kFalse;
    NoCompanions companions;
    QuietSound sound;

  private:
    // Members are made in the order they are declared: `profile_` has to stand before `store_`,
    // `dance_` and `damaged_`, which are built from its paths.
    QString kept_;
    TestProfile profile_;
    ProfileStore store_;
    QString dance_;
    QString damaged_;
    QWidget clock_;
};

// With PYON_SHOTS naming a folder, keeps a picture of the window there, frame and all.
void ScreenShot(QWidget* window, const char* name) {
    const QString folder = qEnvironmentVariable("PYON_SHOTS");
    // Without the variable there is neither a picture nor the wait for the frame below.
    if (folder.isEmpty()) return;
    // The window manager has framed the window once its frame lies outside the window.
    waitFor([&] { return window->frameGeometry() != window->geometry(); }, 2000);
    const QRect area = window->frameGeometry();
    // Window 0 is the whole screen, so the picture includes the title bar, which belongs to the
    // window manager and not to `window`. Whatever lies on top of that area is in the picture as
    // well.
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// installTranslation answers with the language really in effect, so a translation that could not
// be loaded fails here. The tests call this before they build their windows. A failed QCOMPARE
// leaves only this function; the test is marked as failed but its caller goes on.
void Use(UiLanguage language) { QCOMPARE(installTranslation(kProgramDir, language), language); }

// Runs `act` on each visible top-level window of type T that comes up, from inside whatever
// modal loop shows it.
template <typename T>
class WhenOpen : public QObject {
  public:
    // A modal dialog blocks the line that opens it, so the answer has to be set up beforehand.
    // Timers still run inside the dialog's own event loop, and that is how the poll gets to see
    // it. Keep the object alive until the window has been dealt with, as the delayed call uses
    // `act_`.
    explicit WhenOpen(std::function<void(T*)> act) : act_(std::move(act)) {
        connect(&poll_, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<T*>(w);
                // The mark is a property on the window itself, false until set, so each window is
                // acted on once. Two of these objects for one type at the same time would share
                // the marks, and each would miss what the other took.
                if (d == nullptr || !d->isVisible() || d->property("seen").toBool()) continue;
                d->setProperty("seen", true);
                // The act may close the window, so it runs from a later event and not in the
                // middle of the loop over the top-level windows. With `d` as the context the call
                // is dropped if the window is deleted first.
                QTimer::singleShot(50, d, [this, d] { act_(d); });
            }
        });
        poll_.start(10);
    }

  private:
    std::function<void(T*)> act_;
    QTimer poll_;
};

}  // namespace

class EnglishWindowsTest : public QObject {
    Q_OBJECT
  private slots:
    // When this fails, QtTest runs none of the tests.
    void initTestCase() { QVERIFY(setDesktop(0x3060a0)); }
    // Runs after each data row, failed ones included, so a translation left installed by one row
    // does not reach the next.
    void cleanup() { installTranslation(kProgramDir, UiLanguage::Japanese); }
    void theRunningClockSpeaksTheUsersLanguage_data();
    void theRunningClockSpeaksTheUsersLanguage();
    void everyWindowInItsLanguage_data();
    void everyWindowInItsLanguage();
    void settingsChecksTellInEnglish_data();
    void settingsChecksTellInEnglish();
    void theSettingsButtonsTellInEnglish_data();
    void theSettingsButtonsTellInEnglish();
    void theHelpInEnglish();
    void theEditorAsksInEnglish();
};

void EnglishWindowsTest::everyWindowInItsLanguage_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("window");
    // Where the design's own Japanese is wider than the design's control: kept as designed.
    QTest::addColumn<QStringList>("overflowing");
    // Five windows in two languages make ten rows. The `overflowing` list has to match exactly and
    // in the order Overflows finds the controls, so a listed control that starts to fit fails the
    // row as well.
    for (const char* window : {"Form2", "Form3", "Form4", "Form5", "EditorWindow"}) {
        const QString name = QString::fromLatin1(window);
        QTest::addRow("%s English", window) << true << name << QStringList();
        QTest::addRow("%s Japanese", window)
            << false << name
            << (name == u"Form2" ? QStringList{"KiraCheck", "MouseLinkCheck"} : QStringList());
    }
}

void EnglishWindowsTest::everyWindowInItsLanguage() {
    QFETCH(bool, english);
    QFETCH(QString, window);
    QFETCH(QStringList, overflowing);
    Use(english ? UiLanguage::English : UiLanguage::Japanese);
    Fixture fixture;
    std::unique_ptr<QWidget> w = fixture.open(window);
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Lets the events still waiting after the first exposure take effect before anything is
    // measured.
    QCoreApplication::processEvents();

    const QStringList texts = TextsOf(w.get());
    // Without a lower bound, a window in which no text was found would pass the English check with
    // nothing looked at.
    QVERIFY(texts.size() >= 4);
    if (english) {
        QStringList japanese;
        for (const QString& text : texts)
            if (HasJapanese(text)) japanese << text;
        QVERIFY2(japanese.isEmpty(), qPrintable(japanese.join(QStringLiteral(" | "))));
    } else {
        // The opposite check: at least one text has to be Japanese, which also shows that
        // HasJapanese recognises the real captions.
        QVERIFY(std::any_of(texts.begin(), texts.end(), HasJapanese));
    }

    const QStringList overflows = Overflows(w.get());
    QStringList names;
    // Takes the name in front of the first colon, so "KiraCheck: text (needs 90, has 80)" becomes
    // "KiraCheck".
    for (const QString& o : overflows) names << o.section(u':', 0, 0);
    QVERIFY2(names == overflowing, qPrintable(overflows.join(QStringLiteral(" | "))));
    const QStringList repeated = RepeatedAccessKeys(w.get());
    QVERIFY2(repeated.isEmpty(), qPrintable(repeated.join(QStringLiteral(" | "))));

    if (english && window == u"Form2") ScreenShot(w.get(), "settings-dialog-english");
    if (english && window == u"EditorWindow") {
        // Resized only now, since the checks above are about the size the window opens with.
        w->resize(900, 640);
        ScreenShot(w.get(), "pyonedit-english");
    }
}

void EnglishWindowsTest::settingsChecksTellInEnglish_data() {
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // Each row has one wrong field and one good one, so only one message can be meant. 24 and 60
    // are the first values past the allowed ranges, and the single space in "no minute" has to
    // count as nothing entered.
    QTest::newRow("no hour") << ""
                             << "30"
                             << "Check the hour"
                             << "The alarm is on, but no hour is entered";
    QTest::newRow("hour 24") << "24"
                             << "30"
                             << "Check the hour"
                             << "The hour must be from 0 to 23";
    QTest::newRow("no minute") << "7"
                               << " "
                               << "Check the minute"
                               << "The alarm is on, but no minute is entered";
    QTest::newRow("minute 60") << "7"
                               << "60"
                               << "Check the minute"
                               << "The minute must be from 0 to 59";
}

void EnglishWindowsTest::settingsChecksTellInEnglish() {
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Use(UiLanguage::English);
    Fixture fixture;
    // Set before the dialog is built from these settings; the messages expected for empty fields
    // are about an alarm that is on.
    fixture.settings.AlarmSwitch = kTrue;
    Form2 d(fixture.links());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.SetHH->setText(hour);
    d.SetMM->setText(minute);
    // Has to exist before the click, which does not return while a message box is open.
    MessageBoxes boxes;
    QTest::mouseClick(d.Command1, Qt::LeftButton);
    QVERIFY(boxes.waitFor(1));
    QCOMPARE(boxes.seen.first().title, title);
    QCOMPARE(boxes.seen.first().text, text);
    // A refused entry leaves the dialog open, so the user can correct it.
    QVERIFY(d.isVisible());
}

void EnglishWindowsTest::theSettingsButtonsTellInEnglish_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("answers");
    // The last answer is the one that gets clicked, so "&No" stands last here and the clock is not
    // ended.
    QTest::newRow("exit clock") << "Command4"
                                << "Confirm exit"
                                << "Do you want to exit the clock?" << QStringList{"&Yes", "&No"};
    QTest::newRow("companion setup")
        << "Command8"
        << "PyonClock"
        << "Fuwaffuwarin THE PyonPyon & PyonPyon Mouse must be running to be set up"
        << QStringList{"OK"};
    // The text given is only the beginning of the message; the test compares with startsWith, and
    // what follows the last line break is left open.
    QTest::newRow("save place, unwritable")
        << "Command5"
        << "PyonClock"
        << "Could not write the settings to the file\nThe new settings hold until the clock "
           "exits, but at the next start the old ones are back\n"
        << QStringList{"OK"};
}

// The messages of the settings dialog's buttons, each answered with the last answer of its row.
void EnglishWindowsTest::theSettingsButtonsTellInEnglish() {
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QStringList, answers);
    Use(UiLanguage::English);
    Fixture fixture;
    // A folder where the profile would be: no write can replace it.
    if (button == u"Command5") QVERIFY(QDir::current().mkdir(QStringLiteral("PYONCLOCK.INI")));
    SettingsDialogLinks links = fixture.links();
    bool ended = false;
    // Only notes that the end was asked for. `ended` is declared before the dialog, so it is still
    // there for as long as the dialog can set it.
    links.endProgram = [&ended] { ended = true; };
    Form2 d(links);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QStringList seen;
    WhenOpen<QMessageBox> answer([&](QMessageBox* box) {
        seen << box->windowTitle() << box->text();
        QStringList buttons;
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        // The box lists its buttons in an order of its own, so both lists are sorted before they
        // are compared.
        buttons.sort();
        QStringList expected = answers;
        expected.sort();
        QCOMPARE(buttons, expected);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == answers.last()) b->click();
    });
    QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
    // Each box adds two entries, its title and its text, so a size of 2 means that exactly one box
    // came up.
    QTRY_COMPARE(seen.size(), 2);
    QCOMPARE(seen[0], title);
    QVERIFY2(seen[1].startsWith(text), qPrintable(seen[1]));
    QVERIFY(!ended);
}

void EnglishWindowsTest::theHelpInEnglish() {
    Use(UiLanguage::English);
    Fixture fixture;
    // The clock's, from the settings dialog.
    {
        Form2 d(fixture.links());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(d.Command6, Qt::LeftButton);
    }
    // The settings dialog is already destroyed at this point, so finding the window also shows
    // that the help outlives the dialog it was opened from.
    HelpWindow* help = HelpWindow::current();
    QVERIFY(help != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QCOMPARE(help->windowTitle(), QStringLiteral("PyonClock Help"));
    QString text = help->browser()->toPlainText();
    for (const char* topic : {"Save settings", "Silent while serial port in use", "--autostart",
                              "PYONCLOCK.INI", "DNC"})
        QVERIFY2(text.contains(QString::fromUtf8(topic)), topic);
    QVERIFY2(!HasJapanese(text + help->browser()->documentTitle()), qPrintable(text));
    help->close();
    // Waits until the clock's help is gone; otherwise current() below could still answer with it
    // in place of the editor's.
    QTRY_VERIFY(HelpWindow::current() == nullptr);

    // The editor's, from its Help menu.
    pyonedit::EditorWindow editor(kProgramDir);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The action is found by its shortcut, which does not depend on the language of the menu.
    for (QAction* a : editor.findChildren<QAction*>())
        if (a->shortcut() == QKeySequence(QKeySequence::HelpContents)) a->trigger();
    help = HelpWindow::current();
    QVERIFY(help != nullptr);
    QCOMPARE(help->windowTitle(), QStringLiteral("Dance Editor Help"));
    text = help->browser()->toPlainText();
    for (const char* topic : {"1001 steps", "PYONDATA.BMP", "Ctrl+Shift+S", "Loop the selection"})
        QVERIFY2(text.contains(QString::fromUtf8(topic)), topic);
    QVERIFY2(!HasJapanese(text), qPrintable(text));
    // Nothing was edited, so the editor has to close without a question.
    QVERIFY(editor.close());
}

// What the editor asks and tells: a file with problems, the repeat count, unsaved changes.
void EnglishWindowsTest::theEditorAsksInEnglish() {
    Use(UiLanguage::English);
    Fixture fixture;
    QStringList japanese, seen;
    // Collects from each dialog as it comes up. The Japanese texts are judged once at the end, so
    // that one failure names all of them.
    auto look = [&](QWidget* w) {
        for (const QString& t : TextsOf(w)) {
            seen << t;
            if (HasJapanese(t)) japanese << t;
        }
    };
    pyonedit::EditorWindow editor(kProgramDir);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    {
        // The braces end this helper before the later parts, where other objects are to answer the
        // dialogs.
        MessageBoxes boxes;
        boxes.beforeAnswer = look;
        editor.openPath(fixture.damaged());
        QVERIFY(boxes.waitFor(1));
        // The count is 1 although two items are bad: 25 is a pose number out of range, while x is
        // no number at all.
        QVERIFY2(boxes.seen.first().text.contains(
                     QStringLiteral("Pose numbers skipped outside 0 to 19: 1.")),
                 qPrintable(boxes.seen.first().text));
        QVERIFY(boxes.seen.first().text.contains(QStringLiteral("Saving mends the file.")));
    }
    {
        // Cancels the question once its texts are read, so the steps stay as they were.
        WhenOpen<QInputDialog> answer([&](QInputDialog* d) {
            look(d);
            d->reject();
        });
        // Everything is selected first, as the repeat question is about the chosen steps. The
        // selection is the five steps 0,1,2,1,0 left of the damaged file, hence the (5) in the
        // text looked for below.
        for (QAction* a : editor.findChildren<QAction*>())
            if (a->shortcut() == QKeySequence(QStringLiteral("Ctrl+A"))) a->trigger();
        for (QAction* a : editor.findChildren<QAction*>())
            if (a->shortcut() == QKeySequence(QStringLiteral("Ctrl+T"))) a->trigger();
    }
    QVERIFY(std::any_of(seen.begin(), seen.end(), [](const QString& t) {
        return t.contains(QStringLiteral("How many times shall the chosen steps (5) repeat?"));
    }));
    {
        QStringList asked;
        // The repeat was cancelled and nothing else edited, so the question about unsaved changes
        // is expected from opening the damaged file alone. The button is found by its raw caption,
        // access key mark included.
        WhenOpen<QMessageBox> answer([&](QMessageBox* box) {
            look(box);
            asked << box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == u"Do&n't save") b->click();
        });
        QVERIFY(editor.close());
        QCOMPARE(asked, QStringList{QStringLiteral("The changes are not saved. Save them?")});
    }
    QVERIFY2(japanese.isEmpty(), qPrintable(japanese.join(QStringLiteral(" | "))));
}

void EnglishWindowsTest::theRunningClockSpeaksTheUsersLanguage_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("title");
    QTest::newRow("English") << "en_US.UTF-8"
                             << "PyonClock Settings";
    // German stands for a language other than the two on offer and is expected to get English,
    // while "C", which names no language, is expected to give Japanese.
    QTest::newRow("German") << "de_DE.UTF-8"
                            << "PyonClock Settings";
    QTest::newRow("no language") << "C"
                                 << "ぴょんぴょん時計の設定";
}

// The real program, started in the user's language, opens its settings with the right
// button; Alt+C goes back in either language.
void EnglishWindowsTest::theRunningClockSpeaksTheUsersLanguage() {
    QFETCH(QString, lang);
    QFETCH(QString, title);
    ClockStart how;
    // These three come before LANG when the language of messages is chosen, so a value left over
    // from the tester's own session would override the row's.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        how.env.remove(QLatin1String(name));
    how.env.insert(QStringLiteral("LANG"), lang);
    const QByteArray profile = Profile(1500, 1500);
    ClockProcess clock(profile, how);
    DesktopProbe x;
    const uint32_t id = clock.waitForWindow(x, QPoint(100, 100));
    QVERIFY(id != 0);
    const QPoint centre = x.origin(id) + QPoint(52, 49);
    // The clock is another process, out of reach of QTest's clicks, so real input goes through the
    // X server. execute gives a negative number when xdotool cannot be started, so a missing tool
    // fails the test.
    auto xdotool = [](const QStringList& args) {
        return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
    };
    XConnection props;
    // The window the dialog is: the active one, transient for the clock.
    auto dialog = [&]() -> uint32_t {
        const uint32_t active = x.activeWindow();
        // The property has to hold exactly the clock's window, so another program's active window
        // does not pass for the dialog.
        return active != 0 && props.words(active, "WM_TRANSIENT_FOR") == std::vector<uint32_t>{id}
                   ? active
                   : 0;
    };
    QVERIFY(xdotool(
        {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "3"}));
    uint32_t shown = 0;
    // The id is stored inside the condition, so the window read below is the very one that ended
    // the wait.
    QVERIFY(waitFor([&] { return (shown = dialog()) != 0; }, 5000));
    // _NET_WM_NAME is defined as UTF-8, which the Japanese title needs.
    const std::optional<QByteArray> name = readProperty(props.c, shown, props.atom("_NET_WM_NAME"));
    QVERIFY(name.has_value());
    QCOMPARE(QString::fromUtf8(*name), title);
    // Keys go to the window with the focus; the wait above has made sure that the dialog is the
    // active one.
    QVERIFY(xdotool({"key", "--clearmodifiers", "alt+c"}));
    QVERIFY(waitFor([&] { return dialog() == 0; }, 5000));
    // Going back must not write anything: the profile is still the same, byte for byte.
    QCOMPARE(clock.profileBytes(), profile);
}

// Widgets need a QApplication, which this macro makes. The include after it brings in the code
// that moc generates for the Q_OBJECT class in this source.
QTEST_MAIN(EnglishWindowsTest)
#include "test_english_windows.moc"
