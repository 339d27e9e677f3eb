// The settings dialog driven as a user drives it, on a real X server with a window manager;
// the profile is compared to the byte after every save.
#include <sys/stat.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QtTest>
#include <map>

#include "DialogDriver.h"
#include "StandInProcess.h"
#include "TestProfile.h"
#include "XProperties.h"
#include "dialogs/Form2.h"
#include "dialogs/Form3.h"
#include "dialogs/Form4.h"
#include "dialogs/Form5.h"
#include "dialogs/HelpWindow.h"
#include "settings/ProfileStore.h"
#include "settings/SettingsTable.h"
#include "x11/X11CompanionLink.h"

using namespace pyon;
using namespace dialogdriver;

// A column of the current data row, for use inside an expression.
template <typename T>
T Fetched(const char* column) {
    // Does what QFETCH does, but as an expression and without declaring a variable. T has to be
    // the very type given to addColumn for this column, because the stored data is cast to it
    // unconverted.
    return *static_cast<T*>(QTest::qData(column, qMetaTypeId<T>()));
}

namespace {

// Stands in for the sound player each Session hands to its dialog: a request to play ends here, so
// no test depends on a sound device.
struct QuietSound : SoundPlayer {
    void SndPlaySound(const QByteArray&) override {}
};

// The eighteen keys in the order the clock loads them, with their default values (the
// dialog writes noon as "12 0", the form of every AlarmTime it saves).
const std::vector<std::pair<QByteArray, QByteArray>> kDefaults = {
    {"AlarmTime", "12 0"},       {"TimeBeep", "-1"},          {"AlarmSwitch", " 0"},
    {"AlarmWaveFile", ""},       {"AlarmWaveStandard", "-1"}, {"AlarmRingCount", " 20"},
    {"KiraSwitch", "-1"},        {"UseDegitalClock", "-1"},   {"UseSerialCheck", "-1"},
    {"TopToWindow", " 0"},       {"ClockForm", " 0"},         {"DanceRndSw", "-1"},
    {"DanceRndInterval", " 30"}, {"PositionLeft", " 150"},    {"MouseLink", "-1"},
    {"MousePattern", " 0"},      {"PositionTop", " 150"},     {"DncFile", "T_NORMAL.DNC"},
};

using Values = std::map<QByteArray, QByteArray>;

// A whole profile: every key in its place, the defaults where `values` says nothing.
QByteArray Profile(const Values& values = {}) {
    // Builds the exact bytes the tests compare with. The order comes from kDefaults and not from
    // the sorted map, so Profile({{"AlarmTime", " 930"}}) still starts with AlarmTime. A key in
    // `values` that kDefaults lacks is silently left out, so a mistyped key yields the plain
    // defaults.
    QByteArray out = "[PYON PYON CLOCK]\r\n";
    for (const auto& [key, value] : kDefaults) {
        const auto given = values.find(key);
        out += key + "=" + (given != values.end() ? given->second : value) + "\r\n";
    }
    return out;
}

// Reads the file as raw bytes, CRLF line ends included. A file that can't be opened gives
// "(missing)" and not an empty array, so a failed comparison tells a lost profile from an emptied
// one.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// One opening of the dialog over a stand-in clock window, on a profile of the test's own.
class Session {
  public:
    // The file has to be written before loadSettings reads it, which is why `settings` is assigned
    // in the body. store_ can take its path from profile_ in the initialiser list because profile_
    // is declared first.
    explicit Session(const QByteArray& profile = Profile()) : store_(profile_.path()) {
        // Null and empty differ here: a null array, as in the row "no profile yet", leaves the
        // file unwritten, while an empty but non-null one would write an empty file.
        if (!profile.isNull()) profile_.write(profile);
        settings = loadSettings(store_, std::nullopt, {});
        ShowStandInClock(clock_);
    }

    // Everything the dialog reaches outside itself. The callbacks append to `calls`, so a test can
    // check which ran, in what order, and that none ran after a refusal. They capture this
    // Session, which therefore has to outlive the dialog.
    SettingsDialogLinks links() {
        // Filled by position, so the order has to follow the fields of SettingsDialogLinks. The
        // place (77, 33) at 15 twips to the pixel is where the saved positions in the tests come
        // from: 77 x 15 = 1155 for PositionLeft and 33 x 15 = 495 for PositionTop.
        return SettingsDialogLinks{
            settings,
            store_,
            EditorLaunched,
            companions,
            sound_,
            [] { return true; },
            helpFile,
            15,
            [] { return QPoint(77, 33); },
            [this](int16_t flag) { calls << QStringLiteral("PyonSetTopMost %1").arg(flag); },
            [this](bool on) { calls << QStringLiteral("keepInFront %1").arg(on); },
            [this] { calls << QStringLiteral("stored"); },
            [this] { calls << QStringLiteral("end"); },
            [this] { calls << QStringLiteral("repaint"); },
        };
    }

    // Opens a new dialog with freshly built links, so a member such as helpFile has to be set
    // before this call. A dialog from an earlier call is destroyed by the assignment, which leaves
    // references to it dangling; `calls` and `boxes.seen` carry on across openings.
    Form2& open() {
        dialog_ = std::make_unique<Form2>(links(), &clock_);
        dialog_->show();
        // Focus and the keys typed through the X server go to the active window, so the tests need
        // the dialog active and not merely visible.
        dialog_->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog_.get()))
            qWarning("the dialog did not become active");
        return *dialog_;
    }

    // Reads the file anew at each call, so it shows what has reached the disk; `settings` shows
    // what is held in memory. Several tests check that the two agree, or that they differ.
    QByteArray profile() const { return ReadFile(profile_.path()); }
    const QString& path() const { return profile_.path(); }
    QString folder() const { return profile_.folder(); }

    Settings settings;
    // The tests raise this to play the started editor; theThreeDialogsOpenFromTheirButtons expects
    // the dialog to put it back to kFalse.
    int16_t EditorLaunched = kFalse;
    X11CompanionLink companions;
    // Adjacent string literals are joined at compile time, so PYON_PROGRAM_DIR has to be defined
    // as a quoted string.
    QString helpFile = QStringLiteral(PYON_PROGRAM_DIR "/PYONCLOCK.HLP");
    QStringList calls;
    // Polls from construction to the end of the Session and presses OK unless told otherwise, so a
    // message box can't block a test inside its modal loop. Its list keeps growing, which is why
    // later waits ask for a higher count.
    MessageBoxes boxes;

  private:
    // The order of these members matters. They are destroyed from the last to the first, so
    // dialog_ goes while its parent clock_, the store and the profile are still there. Were clock_
    // to go first, it would delete its child dialog and the unique_ptr would delete it again.
    TestProfile profile_;
    ProfileStore store_;
    QuietSound sound_;
    QWidget clock_;
    std::unique_ptr<Form2> dialog_;
};

// The message tests compare these strings whole, so the fullwidth digits in the range texts have
// to match what the dialog shows, character for character.
const QString kHourTitle = QStringLiteral("時間がおかしいよ");
const QString kMinuteTitle = QStringLiteral("分がおかしいよ");
const QString kHourMissing = QStringLiteral("アラームを使う事になってるのに時間が入っていないよ");
const QString kHourRange = QStringLiteral("時間は０～２３の範囲にしてね");
const QString kMinuteMissing = QStringLiteral("アラームを使う事になってるのに分が入っていないよ");
const QString kMinuteRange = QStringLiteral("時間は０～５９の範囲にしてね");

// Types into a box as a user does: select everything, then the new text.
void Retype(QLineEdit* box, const QString& text) {
    // The selection makes the insertion replace the old text instead of adding to it. insert()
    // also lets a validator of the box have its say, unlike setText(), which
    // badInputNeverWritesABadAlarmTime uses to put text in regardless.
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        box->insert(text);
}

// Clicks a button where a user would: a check box or option button on its indicator.
void Click(QAbstractButton* b) {
    // A check box or option button ignores clicks beside its indicator and text, and the middle of
    // a wide one can be such a spot; 6 pixels from the left edge hits the indicator. The click is
    // delivered directly, so this returns only after any modal loop the button starts has ended.
    if (qobject_cast<QPushButton*>(b))
        QTest::mouseClick(b, Qt::LeftButton);
    else
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Runs `act` on the first visible dialog of type T that comes up within the bound, from
// inside whatever modal loop shows it.
template <typename T>
class WhenOpen : public QObject {
  public:
    // Has to be constructed before the click that opens the dialog, since that click does not
    // return until the modal dialog is closed. The timer goes on firing inside the dialog's own
    // event loop, and that is how `act` gets its turn.
    explicit WhenOpen(std::function<void(T*)> act) : act_(std::move(act)) {
        connect(&poll_, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<T*>(w);
                // `seen` also works as a latch: after the first match this object acts on no other
                // dialog, even while it keeps polling during a later one.
                if (d == nullptr || !d->isVisible() || seen) continue;
                seen = true;
                // Runs `act` after the polling handler has returned, so closing the dialog there
                // can't disturb the loop over the widgets. With `d` as context, the call is
                // dropped if the dialog is destroyed first.
                QTimer::singleShot(0, d, [this, d] { act_(d); });
            }
        });
        poll_.start(10);
    }
    // Read after the click to prove that the dialog really came up; without that check `act` might
    // never have run and the test would still pass.
    bool seen = false;

  private:
    std::function<void(T*)> act_;
    QTimer poll_;
};

// With PYON_SHOTS naming a folder, keeps a picture of part of the screen there, frames and
// all, for looking at.
void ScreenShot(const QRect& area, const char* name) {
    const QString folder = qEnvironmentVariable("PYON_SHOTS");
    if (folder.isEmpty()) return;
    // Lets pending paint events through first, so the picture shows the current state of the
    // widgets.
    QCoreApplication::processEvents();
    // Window 0 is the whole screen, so `area` is in screen coordinates and window frames and
    // overlapping windows are in the picture. The result of save() is not checked: a folder that
    // can't be written gives no picture and fails no test.
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

}  // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which then runs once per
// row. The tests make their own Sessions and share no profile or dialog. The help window belongs
// to no Session, so the test that opens it also closes it.
class SettingsDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void opensFromTheSettings_data();
    void opensFromTheSettings();
    void saves_data();
    void saves();
    void eachControlWritesItsKey_data();
    void eachControlWritesItsKey();
    void badInputNeverWritesABadAlarmTime_data();
    void badInputNeverWritesABadAlarmTime();
    void aFailedWriteKeepsTheFileAndTellsOnce();
    void savingThePlaceWritesOnlyThePlace();
    void goingBackChangesNothing();
    void quittingAsksFirst();
    void companionSetupNeedsTheCompanion();
    void helpShowsItsOwnWindow();
    void theWindowIsAsDesigned();
    void checkBoxesEnableTheirBoxes();
    void accessKeysPressTheirButtons();
    void theThreeDialogsOpenFromTheirButtons();
};

void SettingsDialogTest::opensFromTheSettings_data() {
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QString>("ringCount");
    QTest::addColumn<int>("ringScroll");
    QTest::addColumn<QString>("danceCount");
    // The object name of the option button expected to be checked; empty when ClockForm names none
    // of the three.
    QTest::addColumn<QString>("option");
    // The stored ring count is twice the number shown: 20 gives 10. The minute stored as a blank
    // and a 0 is shown as "00".
    QTest::newRow("defaults") << Profile() << "12"
                              << "00"
                              << "10" << 10 << "30"
                              << "OptionForm1";
    // The time is two characters of hour and two of minute. The blank in front of the 9 is kept in
    // the hour box.
    QTest::newRow("blank-padded time")
        << Profile({{"AlarmTime", " 930"}, {"ClockForm", " 2"}}) << " 9"
        << "30"
        << "10" << 10 << "30"
        << "OptionForm3";
    // 7 / 2 = 3.5, and a half goes to the even neighbour, here 4. The next row has 5 / 2 = 2.5
    // going down to 2, so the two together rule out plain rounding up.
    QTest::newRow("odd ring count rounds to even")
        << Profile({{"AlarmRingCount", " 7"}, {"ClockForm", " 1"}}) << "12"
        << "00"
        << "4" << 4 << "30"
        << "OptionForm2";
    QTest::newRow("5 ticks round down to 2 strokes") << Profile({{"AlarmRingCount", " 5"}}) << "12"
                                                     << "00"
                                                     << "2" << 2 << "30"
                                                     << "OptionForm1";
    // Half of 1 is 0.5, below the bar's least value of 1. The label shows the true number while
    // the bar rests at its end. ClockForm 7 matches no option button, so none is checked.
    QTest::newRow("ring count below the bar stays shown")
        << Profile({{"AlarmRingCount", " 1"}, {"ClockForm", " 7"}}) << "12"
        << "00"
        << "0.5" << 1 << "30"
        << "";
    // Half of 5000 is 2500, past the bar's end at 1000, so label and bar differ again. The dance
    // interval 999 is likewise shown as stored.
    QTest::newRow("ring count above the bar stays shown")
        << Profile({{"AlarmRingCount", " 5000"}, {"DanceRndInterval", " 999"}}) << "12"
        << "00"
        << "2500" << 1000 << "999"
        << "OptionForm1";
    // A time of one character serves for both parts: hour "7", and minute "07" once padded to two
    // digits.
    QTest::newRow("short alarm time")
        << Profile({{"AlarmTime", "7"}, {"DanceRndInterval", " 0"}}) << "7"
        << "07"
        << "10" << 10 << "0"
        << "OptionForm1";
}

void SettingsDialogTest::opensFromTheSettings() {
    QFETCH(QByteArray, profile);
    Session session(profile);
    Form2& d = session.open();
    QCOMPARE(d.SetHH->text(), Fetched<QString>("hour"));
    QCOMPARE(d.SetMM->text(), Fetched<QString>("minute"));
    QCOMPARE(d.RingCount->text(), Fetched<QString>("ringCount"));
    QCOMPARE(d.RingCountScroll->value(), Fetched<int>("ringScroll"));
    QCOMPARE(d.DanceCount->text(), Fetched<QString>("danceCount"));
    QFETCH(QString, option);
    // Checks all three buttons, so a second checked button fails as well as a missing one.
    for (QRadioButton* b : {d.OptionForm1, d.OptionForm2, d.OptionForm3})
        QCOMPARE(b->isChecked(), b->objectName() == option);
}

// Saving: what the boxes hold decides between a message and the bytes of the profile.
void SettingsDialogTest::saves_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("hour");      // typed into SetHH; null leaves it
    QTest::addColumn<QString>("minute");    // typed into SetMM; null leaves it
    QTest::addColumn<bool>("switchAlarm");  // click TimeCheck after typing
    QTest::addColumn<int>("ringScroll");    // moved to this value; 0 leaves it
    QTest::addColumn<QString>("message");   // the box expected, or empty for a save
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("after");  // the profile afterwards

    // A null string, which saves() takes as "do not touch this box". The "" in other rows is empty
    // but not null and makes saves() clear the box, so the two can't be swapped.
    const QString untouched;
    // With the alarm on, the hour and minute boxes start enabled and can be typed into. The
    // refused rows that start from this profile expect it back byte for byte.
    const QByteArray on = Profile({{"AlarmSwitch", "-1"}});
    // Expected profile for rows whose alarm stays on. emplace() leaves an AlarmSwitch already
    // given in `v` as it is.
    auto with = [](Values v) {
        v.emplace("AlarmSwitch", "-1");
        return Profile(v);
    };
    QTest::newRow("930 saved unchanged")
        << Profile({{"AlarmTime", " 930"}}) << untouched << untouched << false << 0 << QString()
        << QString() << Profile({{"AlarmTime", " 930"}});
    // Loading "1200" and saving without a change writes "12 0": the minute is padded with a blank,
    // not a zero, so the file ends up equal to the defaults.
    QTest::newRow("noon as the defaults give it")
        << Profile({{"AlarmTime", "1200"}}) << untouched << untouched << false << 0 << QString()
        << QString() << Profile();
    // Hour and minute are each padded with a blank to two characters: 7 and 5 become " 7 5".
    QTest::newRow("7 and 5") << on << "7"
                             << "5" << false << 0 << QString() << QString()
                             << with({{"AlarmTime", " 7 5"}});
    QTest::newRow("07 and 05") << on << "07"
                               << "05" << false << 0 << QString() << QString()
                               << with({{"AlarmTime", " 7 5"}});
    // Empty boxes are an error only while the alarm is on. Here it is clicked off after the boxes
    // are cleared, so the save goes through and stores both parts as 0.
    QTest::newRow("alarm off, empty boxes")
        << on << ""
        << "" << true << 0 << QString() << QString() << Profile({{"AlarmTime", " 0 0"}});
    // The range is checked even with the alarm off and the boxes disabled: the 24 was never typed
    // but came from the stored "2430", and it still stops the save.
    QTest::newRow("disabled hour box holding 24")
        << Profile({{"AlarmTime", "2430"}}) << untouched << untouched << false << 0 << kHourRange
        << kHourTitle << Profile({{"AlarmTime", "2430"}});
    QTest::newRow("disabled minute box holding 75")
        << Profile({{"AlarmTime", " 975"}}) << untouched << untouched << false << 0 << kMinuteRange
        << kMinuteTitle << Profile({{"AlarmTime", " 975"}});
    // With the next row, the two ends of the allowed range: 23:59 and 0:00.
    QTest::newRow("23 and 59") << on << "23"
                               << "59" << false << 0 << QString() << QString()
                               << with({{"AlarmTime", "2359"}});
    QTest::newRow("0 and 0") << on << "0"
                             << "0" << false << 0 << QString() << QString()
                             << with({{"AlarmTime", " 0 0"}});
    QTest::newRow("hour 24") << on << "24"
                             << "0" << false << 0 << kHourRange << kHourTitle << on;
    QTest::newRow("hour -1") << on << "-1"
                             << "0" << false << 0 << kHourRange << kHourTitle << on;
    QTest::newRow("minute 60") << on << "1"
                               << "60" << false << 0 << kMinuteRange << kMinuteTitle << on;
    QTest::newRow("hour missing") << on << ""
                                  << "5" << false << 0 << kHourMissing << kHourTitle << on;
    // Blanks count as nothing entered, so the message is the one for a missing hour and not the
    // one about the range.
    QTest::newRow("hour of blanks missing")
        << on << "  "
        << "5" << false << 0 << kHourMissing << kHourTitle << on;
    QTest::newRow("minute missing") << on << "5"
                                    << "" << false << 0 << kMinuteMissing << kMinuteTitle << on;
    // Both boxes are wrong, but one message comes, the hour's, since the hour is judged first.
    QTest::newRow("both out of range: the hour is told")
        << on << "99"
        << "99" << false << 0 << kHourRange << kHourTitle << on;
    // The fraction is cut off, not rounded: 59.9 gives 59, where rounding would give 60 and a
    // refusal. The result is " 7" and "59".
    QTest::newRow("fractions dropped")
        << on << "7.5"
        << "59.9" << false << 0 << QString() << QString() << with({{"AlarmTime", " 759"}});
    QTest::newRow("23.5 is hour 23")
        << on << "23.5"
        << "0" << false << 0 << QString() << QString() << with({{"AlarmTime", "23 0"}});
    // Fullwidth digits are accepted as numbers and stored as plain ASCII ones.
    QTest::newRow("fullwidth digits")
        << on << "１２"
        << "３０" << false << 0 << QString() << QString() << with({{"AlarmTime", "1230"}});
    // The bar starts at 20 for the stored 40, is moved to 10 and is saved doubled as 20, which is
    // the default again.
    QTest::newRow("ring count 10") << Profile({{"AlarmRingCount", " 40"}}) << untouched << untouched
                                   << false << 10 << QString() << QString() << Profile();
    QTest::newRow("ring count 1000")
        << Profile() << untouched << untouched << false << 1000 << QString() << QString()
        << Profile({{"AlarmRingCount", " 2000"}});
    // Opening shows 7 / 2 rounded to 4, and the save doubles that to 8. So a plain save changes an
    // odd count inside the bar's range even if nobody touches the bar.
    QTest::newRow("stored 7 saved as 8")
        << Profile({{"AlarmRingCount", " 7"}}) << untouched << untouched << false << 0 << QString()
        << QString() << Profile({{"AlarmRingCount", " 8"}});
    // Half of 1 lies below the bar. Had the save taken the bar's resting value of 1, it would have
    // written 2; the stored number has to survive an untouched bar.
    QTest::newRow("stored 1 kept")
        << Profile({{"AlarmRingCount", " 1"}}) << untouched << untouched << false << 0 << QString()
        << QString() << Profile({{"AlarmRingCount", " 1"}});
    // Once the bar is moved its value counts, even if the stored number was outside its range: 3
    // is saved as 6.
    QTest::newRow("stored 0 moved to 3")
        << Profile({{"AlarmRingCount", " 0"}}) << untouched << untouched << false << 3 << QString()
        << QString() << Profile({{"AlarmRingCount", " 6"}});
    // Numbers from 0 up are written with a leading blank, while a minus sign takes that blank's
    // place, hence " 0" but "-4".
    QTest::newRow("intervals outside the bar kept")
        << Profile({{"DanceRndInterval", " 0"}, {"AlarmRingCount", "-4"}}) << untouched << untouched
        << false << 0 << QString() << QString()
        << Profile({{"DanceRndInterval", " 0"}, {"AlarmRingCount", "-4"}});
    // With no file to begin with, the save writes the keys in its own order, TimeBeep after
    // AlarmSwitch, and leaves out those it doesn't set: the two positions, MousePattern and
    // DncFile. Profile() has another order and all the keys, so the expected bytes are spelled
    // out.
    QTest::newRow("no profile yet")
        << QByteArray() << untouched << untouched << false << 0 << QString() << QString()
        << QByteArray(
               "[PYON PYON CLOCK]\r\nAlarmTime=12 0\r\nAlarmSwitch= 0\r\nTimeBeep=-1\r\n"
               "AlarmWaveFile=\r\nAlarmWaveStandard=-1\r\nAlarmRingCount= 20\r\n"
               "KiraSwitch=-1\r\nUseDegitalClock=-1\r\nUseSerialCheck=-1\r\n"
               "TopToWindow= 0\r\nClockForm= 0\r\nDanceRndSw=-1\r\n"
               "DanceRndInterval= 30\r\nMouseLink=-1\r\n");
}

void SettingsDialogTest::saves() {
    QFETCH(QByteArray, before);
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(int, ringScroll);
    QFETCH(QString, message);
    Session session(before);
    // A copy taken before the dialog opens, to show later that a refused save left the settings in
    // memory alone.
    const Settings old = session.settings;
    Form2& d = session.open();
    if (!hour.isNull()) Retype(d.SetHH, hour);
    if (!minute.isNull()) Retype(d.SetMM, minute);
    // Comes after the typing, because switching the alarm off disables the boxes.
    if (Fetched<bool>("switchAlarm")) Click(d.TimeCheck);
    if (ringScroll != 0) d.RingCountScroll->setValue(ringScroll);
    const QString typedHour = d.SetHH->text();
    // For this one row a picture of the dialog with its message box is taken. beforeAnswer is the
    // moment for it: the box is up and has not been answered yet.
    if (QByteArray(QTest::currentDataTag()) == "hour 24")
        session.boxes.beforeAnswer = [&d](QMessageBox* box) {
            (void)QTest::qWaitForWindowExposed(box);
            ScreenShot(d.frameGeometry() | box->frameGeometry(), "settings-dialog-hour-24");
        };

    // If a message comes, this click returns only after `boxes` has answered it, so the checks
    // below see the finished outcome.
    Click(d.Command1);

    // Checked for both outcomes: a refused save has to leave the file exactly as it was.
    QCOMPARE(session.profile(), Fetched<QByteArray>("after"));
    if (message.isEmpty()) {
        QVERIFY(session.boxes.seen.isEmpty());
        QVERIFY(!d.isVisible());
        // Hour and minute take two characters each, whatever was typed: " 7 5" as much as "2359".
        QCOMPARE(session.settings.AlarmTime.size(), 4);
        QCOMPARE(session.calls.last(), QStringLiteral("repaint"));
        QVERIFY(session.calls.contains(QStringLiteral("stored")));
    } else {
        QVERIFY(session.boxes.waitFor(1));
        QCOMPARE(session.boxes.seen.size(), 1);
        const SeenMessage& box = session.boxes.seen.first();
        QCOMPARE(box.text, message);
        QCOMPARE(box.title, Fetched<QString>("title"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QVERIFY(d.isVisible());
        // After a refusal the typed text stays in the box for correcting, and neither the settings
        // nor the callbacks have seen it.
        QCOMPARE(d.SetHH->text(), typedHour);
        QCOMPARE(session.settings.AlarmTime, old.AlarmTime);
        QCOMPARE(session.settings.AlarmSwitch, old.AlarmSwitch);
        QVERIFY(session.calls.isEmpty());
    }
}

// Every control reaches its own key, the inverted boxes inverted, from the defaults.
void SettingsDialogTest::eachControlWritesItsKey_data() {
    // The object name, by which the test looks the widget up in the dialog.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    // Switches are stored as "-1" for on and " 0" for off. Each switch row expects the opposite of
    // the value in kDefaults, so a click that reached no key would fail.
    QTest::newRow("TimeCheck") << "TimeCheck" << QByteArray("AlarmSwitch") << QByteArray("-1");
    QTest::newRow("TimeBeepCheck") << "TimeBeepCheck" << QByteArray("TimeBeep") << QByteArray(" 0");
    QTest::newRow("AlarmCheck") << "AlarmCheck" << QByteArray("AlarmWaveStandard")
                                << QByteArray(" 0");
    QTest::newRow("KiraCheck") << "KiraCheck" << QByteArray("KiraSwitch") << QByteArray(" 0");
    QTest::newRow("DegitalCheck") << "DegitalCheck" << QByteArray("UseDegitalClock")
                                  << QByteArray(" 0");
    QTest::newRow("SerialCheck") << "SerialCheck" << QByteArray("UseSerialCheck")
                                 << QByteArray(" 0");
    QTest::newRow("TopToWindowCheck")
        << "TopToWindowCheck" << QByteArray("TopToWindow") << QByteArray("-1");
    QTest::newRow("DanceRndCheck")
        << "DanceRndCheck" << QByteArray("DanceRndSw") << QByteArray(" 0");
    QTest::newRow("MouseLinkCheck")
        << "MouseLinkCheck" << QByteArray("MouseLink") << QByteArray(" 0");
    // Option buttons store their position counted from 0. OptionForm1 has no row because it is the
    // default, and clicking it would change nothing.
    QTest::newRow("OptionForm2") << "OptionForm2" << QByteArray("ClockForm") << QByteArray(" 1");
    QTest::newRow("OptionForm3") << "OptionForm3" << QByteArray("ClockForm") << QByteArray(" 2");
    // One large step of this bar is 10, from the default 30 to 40.
    QTest::newRow("DanceCountScroll")
        << "DanceCountScroll" << QByteArray("DanceRndInterval") << QByteArray(" 40");
}

void SettingsDialogTest::eachControlWritesItsKey() {
    QFETCH(QString, control);
    QFETCH(QByteArray, key);
    Session session;
    Form2& d = session.open();
    QWidget* w = d.findChild<QWidget*>(control);
    QVERIFY(w);
    // A scroll bar is no button and needs a click of its own. The point at three quarters of its
    // width lies right of the thumb, which at 30 sits near the left end.
    if (auto* bar = qobject_cast<QScrollBar*>(w)) {
        // A click beside the thumb moves the bar one large step.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2));
    } else {
        Click(qobject_cast<QAbstractButton*>(w));
    }
    Click(d.Command1);
    // Compares the whole file, so a control that also changed some other key would fail too.
    QCOMPARE(session.profile(), Profile({{key, Fetched<QByteArray>("value")}}));
}

// Whatever the boxes hold, a save stores a valid alarm time or shows one of the messages.
void SettingsDialogTest::badInputNeverWritesABadAlarmTime_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << "ab";
    QTest::newRow("signs") << "+-3";
    QTest::newRow("plus") << "+5";
    QTest::newRow("blanks inside") << " 1 2";
    QTest::newRow("ideographic blank") << "\u30001";
    QTest::newRow("other script's digits") << "\u0663";
    QTest::newRow("exponent") << "1e5";
    // Still within the range of a double but far beyond any integer type, so a careless conversion
    // would overflow.
    QTest::newRow("300 digits") << QString(300, u'9');
    QTest::newRow("300 letters") << QString(300, u'a');
    // Read as a double this rounds up to 1, although a cut at the decimal point would give 0.
    // Either makes a valid time.
    QTest::newRow("400 nines after a point") << "0." + QString(400, u'9');
    QTest::newRow("minus zero") << "-0";
    QTest::newRow("minus fraction") << "-0.5";
    QTest::newRow("point alone") << ".";
    // A line end carried into the stored value would split the key's line in the profile.
    QTest::newRow("line end") << "1\n2";
}

void SettingsDialogTest::badInputNeverWritesABadAlarmTime() {
    QFETCH(QString, text);
    const QStringList titles = {kHourTitle, kMinuteTitle};
    // Alarm on and alarm off are judged differently, as empty boxes show in saves_data, so each
    // text is tried both ways and in each of the two boxes, with a new Session every time.
    for (const bool alarmOn : {true, false}) {
        for (int box = 0; box < 2; ++box) {
            Session session(Profile({{"AlarmSwitch", alarmOn ? "-1" : " 0"}}));
            Form2& d = session.open();
            // The text goes in while the boxes are enabled, and the second click disables them
            // again with the text still inside. The save then meets an alarm that is off but has
            // odd text in its box.
            if (!alarmOn) Click(d.TimeCheck);  // boxes back on
            (box == 0 ? d.SetHH : d.SetMM)->setText(text);
            if (!alarmOn) Click(d.TimeCheck);  // and off again
            Click(d.Command1);
            // A dialog still open means the save was refused, which is fine as long as one of the
            // two known titles was shown. A closed one means something was stored, and that is
            // checked below.
            if (d.isVisible()) {
                QVERIFY(session.boxes.waitFor(1));
                QVERIFY(titles.contains(session.boxes.seen.first().title));
                continue;
            }
            const QByteArray time = session.settings.AlarmTime;
            // Accepts the hours 0 to 23 and the minutes 0 to 59, with one digit written after a
            // blank. " 7 5" and "2359" match; "0705" and "2400" do not.
            QVERIFY2(QRegularExpression(QStringLiteral("^(1\\d|2[0-3]| \\d)([1-5]\\d| \\d)$"))
                         .match(QString::fromLatin1(time))
                         .hasMatch(),
                     time.constData());
            // The line ends on both sides make this a match of the whole line, so the file holds
            // exactly the time held in memory.
            QVERIFY(session.profile().contains("\r\nAlarmTime=" + time + "\r\n"));
        }
    }
}

// A profile that cannot be replaced stays whole; the clock keeps what was saved in memory,
// and the user hears of it once.
void SettingsDialogTest::aFailedWriteKeepsTheFileAndTellsOnce() {
    {
        Session session(Profile({{"AlarmSwitch", "-1"}}));
        const QByteArray before = session.profile();
        // Root writes through any permission: a directory where the store keeps its lock file
        // makes every write fail, for root as for anyone.
        QVERIFY(QDir(session.folder()).mkdir(QStringLiteral("PYONCLOCK.INI.lock")));
        Form2& d = session.open();
        Retype(d.SetHH, QStringLiteral("6"));
        Retype(d.SetMM, QStringLiteral("45"));
        Click(d.KiraCheck);
        // The boxes are valid, so the save gets as far as writing and fails there, unlike the
        // refusals in saves().
        Click(d.Command1);
        QVERIFY(session.boxes.waitFor(1));
        QTest::qWait(100);  // no second box follows
        QCOMPARE(session.boxes.seen.size(), 1);
        QCOMPARE(session.boxes.seen.first().icon, QMessageBox::NoIcon);
        // File and memory part ways on purpose: the old bytes stay on disk while the new time and
        // switch are in force. The dialog closes and "stored" is reported as after a save that
        // worked.
        QCOMPARE(session.profile(), before);
        QCOMPARE(session.settings.AlarmTime, QByteArray(" 645"));
        QCOMPARE(session.settings.KiraSwitch, kFalse);
        QVERIFY(session.calls.contains(QStringLiteral("stored")));
        QVERIFY(!d.isVisible());
    }

    // "場所を保存(&P)" meets the same and tells the same way, the dialog staying open.
    Session again;
    // The directory is made after the Session, so the profile has already been written and loaded
    // when the store's way is blocked.
    QVERIFY(QDir(again.folder()).mkdir(QStringLiteral("PYONCLOCK.INI.lock")));
    Form2& d2 = again.open();
    Click(d2.Command5);
    QVERIFY(again.boxes.waitFor(1));
    QCOMPARE(again.profile(), Profile());
    QVERIFY(d2.isVisible());
}

void SettingsDialogTest::savingThePlaceWritesOnlyThePlace() {
    // Keys out of their usual order, and other sections, stay as they are.
    const QByteArray before =
        "[Other]\r\nPositionLeft=1\r\n[pyon pyon clock]\r\nPositionTop=9\r\n"
        "AlarmTime= 930\r\n";
    // The section is found although its name is in lower case, and the PositionLeft under [Other]
    // has to be left alone.
    Session session(before);
    Form2& d = session.open();
    Retype(d.SetHH, QStringLiteral("5"));
    Click(d.Command5);
    // PositionTop is replaced where it stands (33 x 15 = 495), while PositionLeft, missing from
    // this section, is added at the section's end (77 x 15 = 1155).
    QCOMPARE(session.profile(), QByteArray("[Other]\r\nPositionLeft=1\r\n[pyon pyon clock]\r\n"
                                           "PositionTop= 495\r\nAlarmTime= 930\r\n"
                                           "PositionLeft= 1155\r\n"));
    QVERIFY(d.isVisible());
    // The typed hour is still waiting in its box: it reached neither the file nor the settings,
    // and no callback ran.
    QCOMPARE(d.SetHH->text(), QStringLiteral("5"));
    QVERIFY(session.calls.isEmpty());
    QCOMPARE(session.settings.AlarmTime, QByteArray(" 930"));
}

void SettingsDialogTest::goingBackChangesNothing() {
    // Both values differ from the defaults, so a dialog that wrote defaults on its way out would
    // be noticed.
    const QByteArray before = Profile({{"AlarmSwitch", "-1"}, {"AlarmWaveFile", "/tmp/a.wav"}});
    Session session(before);
    const Settings old = session.settings;
    Form2& d = session.open();
    Retype(d.SetHH, QStringLiteral("3"));
    Retype(d.SetMM, QStringLiteral("3"));
    // The time is typed before this loop because its first click, on TimeCheck, switches the alarm
    // off and disables the boxes.
    for (QAbstractButton* b : QList<QAbstractButton*>{
             d.TimeCheck, d.TimeBeepCheck, d.AlarmCheck, d.KiraCheck, d.DegitalCheck, d.SerialCheck,
             d.TopToWindowCheck, d.DanceRndCheck, d.MouseLinkCheck, d.OptionForm3})
        Click(b);
    d.RingCountScroll->setValue(700);
    d.DanceCountScroll->setValue(200);
    Click(d.Command2);
    QVERIFY(!d.isVisible());
    QCOMPARE(session.profile(), before);
    // Compares the settings in their formatted form, which covers them in one go.
    QCOMPARE(formatSettings(session.settings), formatSettings(old));
    QCOMPARE(session.calls, QStringList{QStringLiteral("repaint")});
}

void SettingsDialogTest::quittingAsksFirst() {
    Session session;
    Form2& d = session.open();
    // Has to be set before the click, since the question is asked and answered while the click is
    // still running.
    session.boxes.setAnswer(QMessageBox::No);
    Click(d.Command4);
    QVERIFY(session.boxes.waitFor(1));
    const SeenMessage& box = session.boxes.seen.first();
    QCOMPARE(box.text, QStringLiteral("終了してもよろしいですか？"));
    QCOMPARE(box.title, QStringLiteral("終了の確認"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}));
    QVERIFY(d.isVisible());
    // Answering No leaves the dialog open, and not one callback has run.
    QVERIFY(session.calls.isEmpty());

    session.boxes.setAnswer(QMessageBox::Yes);
    Click(d.Command4);
    // The list still holds the first question, so the second makes two.
    QVERIFY(session.boxes.waitFor(2));
    QCOMPARE(session.calls, QStringList{QStringLiteral("end")});
    QCOMPARE(session.profile(), Profile());
}

void SettingsDialogTest::companionSetupNeedsTheCompanion() {
    Session session;
    Form2& d = session.open();
    Click(d.Command8);
    QVERIFY(session.boxes.waitFor(1));
    const SeenMessage& box = session.boxes.seen.first();
    QCOMPARE(box.text, QStringLiteral("ふわっふわりんTHEぴょんぴょん & "
                                      "ぴょんぴょんマウスが起動されていないと設定できないよ"));
    QCOMPARE(box.title, QStringLiteral("ぴょんぴょんより"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QVERIFY(d.isVisible());
}

void SettingsDialogTest::helpShowsItsOwnWindow() {
    Session session;
    // A missing file, a folder and a FIFO in its place each get a plain message box.
    const QString missing = session.folder() + QStringLiteral("/none/PYONCLOCK.HLP");
    const QString folder = session.folder() + QStringLiteral("/dir.HLP");
    const QString fifo = session.folder() + QStringLiteral("/fifo.HLP");
    QVERIFY(QDir().mkpath(folder));
    // Opening a FIFO for reading blocks until somebody writes to it, so a dialog that simply
    // opened the path would hang here, and the test with it.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // One Session serves all three bad files, so the number of boxes seen goes up by one with
    // each.
    int expectedBoxes = 0;
    for (const QString& bad : {missing, folder, fifo}) {
        session.helpFile = bad;
        // Opened anew in each pass: the dialog closes after the help button even when the help
        // can't be shown, and the new links carry the changed helpFile.
        Form2& d = session.open();
        Click(d.Command6);
        QVERIFY(session.boxes.waitFor(++expectedBoxes));
        QCOMPARE(session.boxes.seen.last().icon, QMessageBox::NoIcon);
        QCOMPARE(session.boxes.seen.last().buttons,
                 QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QVERIFY(!d.isVisible());
        QVERIFY(HelpWindow::current() == nullptr);
    }

    // The shipped help: one window, standing on its own, left open after the dialog closed.
    session.helpFile = QStringLiteral(PYON_PROGRAM_DIR "/PYONCLOCK.HLP");
    // The second round asks for the help while its window is already open; the count further down
    // shows that no second window was made.
    for (int round = 0; round < 2; ++round) {
        Form2& d = session.open();
        // The key goes through the X server and reaches the dialog later, from the event loop, so
        // the next line has to wait for the effect.
        QCOMPARE(system("xdotool key --clearmodifiers alt+h"), 0);
        QTRY_VERIFY(!d.isVisible());
        QVERIFY(!d.isVisible());
        QVERIFY(HelpWindow::current() != nullptr);
    }
    HelpWindow* help = HelpWindow::current();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    ScreenShot(help->frameGeometry(), "help-window");
    QCOMPARE(session.boxes.seen.size(), expectedBoxes);
    // Without a parent the window is not destroyed with the dialog or the clock window, so it can
    // stay open on its own.
    QCOMPARE(help->parentWidget(), nullptr);
    QVERIFY(!help->isModal());
    const QString text = help->browser()->toPlainText();
    for (const char* topic : {"設定を保存", "--autostart", "PYONCLOCK.INI", "DNC"})
        QVERIFY2(text.contains(QString::fromUtf8(topic)), topic);
    int helpWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<HelpWindow*>(w) && w->isVisible()) ++helpWindows;
    // Counts visible top-level windows, because current() alone would not reveal a second one left
    // over.
    QCOMPARE(helpWindows, 1);
    // A help file of plain text keeps its lines.
    const QString plain = session.folder() + QStringLiteral("/PLAIN.HLP");
    WriteFile(plain, "first line\nsecond line <b>\n");
    // Shows another file in the window that is already open; the pointer compared next has to be
    // the same.
    QVERIFY(HelpWindow::showFile(plain, QStringLiteral("plain")));
    QCOMPARE(HelpWindow::current(), help);
    // The "<b>" has to come out as typed: taken as HTML it would vanish and the two lines would
    // run together.
    QCOMPARE(help->browser()->toPlainText(), QStringLiteral("first line\nsecond line <b>\n"));
    help->close();
    // The window may be gone only after the event loop has run, hence the waiting check. It leaves
    // no help window behind for the tests that follow.
    QTRY_VERIFY(HelpWindow::current() == nullptr);
}

void SettingsDialogTest::theWindowIsAsDesigned() {
    // Tab passes over disabled widgets, so with the alarm off SetHH and SetMM would be missing
    // from the walk checked below.
    Session session(Profile({{"AlarmSwitch", "-1"}}));  // the time boxes enabled
    Form2& d = session.open();
    // 5640 x 5520 twips centred on a 1024 x 768 screen of 15 twips to the pixel.
    QCOMPARE(d.geometry(), QRect(324, 200, 376, 368));
    QVERIFY(d.isModal() || d.parentWidget() != nullptr);
    QCOMPARE(d.windowTitle(), QStringLiteral("ぴょんぴょん時計の設定"));
    QVERIFY(!(d.windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)));
    // Equal least and greatest sizes are what make the window impossible to resize.
    QCOMPARE(d.minimumSize(), d.maximumSize());
    const QColor green(0, 128, 0);
    QCOMPARE(d.palette().color(QPalette::Window), green);
    // A few controls against their twips, one in each container.
    QCOMPARE(d.Frame2->geometry(), QRect(8, 0, 361, 89));
    // These places are relative to the containing widget, not to the dialog, so moving a frame
    // leaves the numbers of its children unchanged.
    QCOMPARE(d.Command3->geometry(), QRect(304, 35, 49, 22));
    QCOMPARE(d.SetMM->geometry(), QRect(80, 16, 41, 19));
    QCOMPARE(d.DanceCountScroll->geometry(), QRect(60, 37, 137, 17));
    QCOMPARE(d.OptionForm3->geometry(), QRect(8, 48, 73, 13));
    QCOMPARE(d.Command1->geometry(), QRect(200, 312, 97, 49));
    QCOMPARE(d.Command4->geometry(), QRect(104, 336, 97, 25));
    // Bold where the design says, regular elsewhere.
    for (QWidget* w : QList<QWidget*>{d.Frame1, d.SetHH, d.hourLabel, d.Label1, d.RingCount,
                                      d.DanceCount, d.Label2, d.Command2})
        QVERIFY2(w->font().bold(), qPrintable(w->objectName()));
    for (QWidget* w :
         QList<QWidget*>{d.WaveFile, d.AlarmCheck, d.Command1, d.Label3, d.OptionForm1})
        QVERIFY2(!w->font().bold(), qPrintable(w->objectName()));
    QCOMPARE(d.font().pointSizeF(), 9.6);
    QCOMPARE(d.MouseLinkCheck->text().count(u'&'), 2);  // shown as one
    QVERIFY(d.Label2->text().contains(QStringLiteral("1.43")));
    QVERIFY(d.Label2->text().contains(QStringLiteral("ぴょんぴょん時計")));

    // Tab walks the controls in the order of their tab indexes.
    QTRY_VERIFY(d.SetHH->hasFocus());
    QStringList walked;
    // Each Tab goes to whichever widget has the focus by then, so one wrong step shows up in the
    // rest of the list too.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, (QStringList{"SetMM", "Command1", "Command2", "AlarmCheck", "Command3",
                                  "Command4", "Command5", "Command6"}));

    ScreenShot(d.frameGeometry(), "settings-dialog-defaults");
    // The usual hints ask for a frame that only moves: no control menu, minimise, maximise
    // or close function, and a fixed size, which the window manager takes up (what it draws
    // is its own: openbox keeps its minimise and close buttons whatever a window asks).
    XConnection x;
    const uint32_t window = uint32_t(d.winId());
    const std::vector<uint32_t> motif = x.words(window, "_MOTIF_WM_HINTS");
    // The property has five words: flags, functions, decorations, input mode and status. The
    // second, the functions, is examined next.
    QCOMPARE(motif.size(), size_t(5));
    // The bit for "all" has to be clear as well: when it is set, the other bits name what is taken
    // away instead of what is allowed.
    QCOMPARE(motif[1] & (0x1 | 0x8 | 0x10 | 0x20), 0u);  // all, minimise, maximise, close
    // The window manager sets this property itself, some time after the window is shown. Waiting
    // for the move action first matters: with the property still absent, the checks for refused
    // actions below would pass without proving anything.
    QTRY_VERIFY(x.holds(window, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MOVE"));
    for (const char* refused : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE"})
        QVERIFY2(!x.holds(window, "_NET_WM_ALLOWED_ACTIONS", refused), refused);
    // Ties the dialog to the clock window, so the window manager treats it as belonging to that
    // window.
    QCOMPARE(x.words(window, "WM_TRANSIENT_FOR"),
             std::vector<uint32_t>{uint32_t(d.parentWidget()->winId())});
}

void SettingsDialogTest::checkBoxesEnableTheirBoxes() {
    // AlarmWaveStandard off is what enables the WaveFile box, so clicking AlarmCheck, which
    // switches it on, disables that box.
    Session session(Profile({{"AlarmSwitch", "-1"}, {"AlarmWaveStandard", " 0"}}));
    Form2& d = session.open();
    QVERIFY(d.SetHH->isEnabled() && d.SetMM->isEnabled() && d.WaveFile->isEnabled());
    Click(d.TimeCheck);
    QVERIFY(!d.SetHH->isEnabled() && !d.SetMM->isEnabled());
    Click(d.AlarmCheck);
    QVERIFY(!d.WaveFile->isEnabled());
    // The same change made from the keyboard: the space bar switches the alarm back on, and the
    // time boxes follow.
    QTest::keyClick(d.TimeCheck, Qt::Key_Space);
    QVERIFY(d.SetHH->isEnabled() && d.SetMM->isEnabled());
    // The value labels follow their bars, however moved.
    d.RingCountScroll->setFocus();
    // An arrow key moves the bar by its small step of 1, from 10 to 11; the dance bar below goes
    // from 30 to 29.
    QTest::keyClick(d.RingCountScroll, Qt::Key_Right);
    QCOMPARE(d.RingCount->text(), QStringLiteral("11"));
    QTest::keyClick(d.DanceCountScroll, Qt::Key_Left);
    QCOMPARE(d.DanceCount->text(), QStringLiteral("29"));
}

// Alt with the underlined letter, typed on the X server's keyboard, presses the button.
void SettingsDialogTest::accessKeysPressTheirButtons() {
    // Runs xdotool to its end and tells whether it succeeded. The keys then sit in the X server's
    // queue and take effect when the event loop next runs, so callers wait for the outcome. They
    // go to the window with the focus, which therefore has to be the dialog.
    auto press = [](const char* keys) {
        return std::system((QByteArray("xdotool key --clearmodifiers ") + keys).constData()) == 0;
    };
    {
        Session session(Profile({{"AlarmSwitch", "-1"}}));
        Form2& d = session.open();
        QTRY_VERIFY(d.SetHH->hasFocus());
        // Enter in a box presses nothing; Enter on a button presses that button.
        QVERIFY(press("Return"));
        QTest::qWait(100);  // long enough for a save to show
        QVERIFY(d.isVisible());
        QVERIFY(session.calls.isEmpty());
        // Typed as a user would: the hour, Tab, the minute, Alt+P, then Alt+S.
        QVERIFY(press("ctrl+a 6 Tab ctrl+a 4 5 alt+p"));
        // Alt+P has saved the place, 77 x 15 = 1155, and left the dialog open with the typed time
        // not yet stored.
        QTRY_VERIFY(session.profile().contains("PositionLeft= 1155\r\n"));
        QVERIFY(d.isVisible());
        QVERIFY(press("alt+s"));
        QTRY_VERIFY(!d.isVisible());
        // The hour 6 is padded with a blank and the minute 45 fills its two characters.
        QVERIFY(session.profile().contains("\r\nAlarmTime= 645\r\n"));
    }
    {
        // With the alarm off the time boxes are disabled, so the focus starts on the save button
        // and a single Tab leads to the one for going back.
        Session session;
        Form2& d = session.open();
        QTRY_VERIFY(d.isActiveWindow());
        QVERIFY(press("Tab Return"));  // from "設定を保存(&S)" to "戻る(&C)"
        QTRY_VERIFY(!d.isVisible());
        QCOMPARE(session.calls, QStringList{QStringLiteral("repaint")});
        QCOMPARE(session.profile(), Profile());
    }
    // Going back from the keyboard, and closing from the window manager's frame.
    for (const char* keys : {"alt+c", "Escape", ""}) {
        Session session;
        Form2& d = session.open();
        QTRY_VERIFY(d.isActiveWindow());
        // A change that has to be thrown away: without it, a way out that saved by mistake would
        // leave the same profile and go unnoticed.
        Click(d.KiraCheck);
        // The empty string stands for closing through the window manager, which wmctrl asks for by
        // window number.
        if (*keys)
            QVERIFY(press(keys));
        else
            QCOMPARE(QProcess::execute(
                         QStringLiteral("wmctrl"),
                         {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(d.winId())}),
                     0);
        QTRY_VERIFY(!d.isVisible());
        QCOMPARE(session.calls, QStringList{QStringLiteral("repaint")});
        QCOMPARE(session.settings.KiraSwitch, kTrue);
        QCOMPARE(session.profile(), Profile());
    }
}

void SettingsDialogTest::theThreeDialogsOpenFromTheirButtons() {
    // "参照": a wave file chosen there is in force at once and stays after "戻る(&C)", though
    // only a save would write it.
    {
        Session session;
        const QString wave = session.folder() + QStringLiteral("/bell.wav");
        WriteFile(wave, "RIFF");
        Form2& d = session.open();
        // In place before the click below, since Click(d.Command3) does not return until the
        // chooser has closed.
        WhenOpen<Form3> chooser([&](Form3* f) {
            f->Text1->setText(wave);
            f->Command3->click();
        });
        Click(d.Command3);
        QVERIFY(chooser.seen);
        QCOMPARE(d.WaveFile->text(), wave);
        // The settings hold the path as bytes in the file system's encoding, so the expected text
        // is encoded the same way.
        QCOMPARE(session.settings.AlarmWaveFile, QFile::encodeName(wave));
        Click(d.Command2);
        QCOMPARE(session.settings.AlarmWaveFile, QFile::encodeName(wave));
        QCOMPARE(session.profile(), Profile());
    }
    // "踊り設定(&D)": the settings dialog closes after it only when the editor was started.
    {
        Session session;
        Form2& d = session.open();
        // This one lives on while the second Form4 is open, but it has already seen its dialog and
        // doesn't act again; `second` alone answers that one.
        WhenOpen<Form4> first([](Form4* f) { f->Command2->click(); });
        Click(d.Command7);
        QVERIFY(first.seen);
        QVERIFY(d.isVisible());
        WhenOpen<Form4> second([&](Form4* f) {
            session.EditorLaunched = kTrue;  // as the dialog sets it after starting the editor
            f->Command2->click();
        });
        Click(d.Command7);
        QVERIFY(second.seen);
        QVERIFY(!d.isVisible());
        // The dialog has taken note of the flag and cleared it, so a later visit does not close
        // because of an editor started earlier.
        QCOMPARE(session.EditorLaunched, kFalse);
        QCOMPARE(session.calls, QStringList{QStringLiteral("repaint")});
    }
    // "設定" with the companion running opens the link dialog.
    {
        StandInProcess fuwa(QStringLiteral("pyon-fuwafuwa"));
        QVERIFY(waitForWindow(pyonproto::fuwa::kClass, &kFuwaTitle) != 0);
        Session session;
        Form2& d = session.open();
        WhenOpen<Form5> link([](Form5* f) { f->exit->click(); });
        Click(d.Command8);
        QVERIFY(link.seen);
        QVERIFY(session.boxes.seen.isEmpty());
        QVERIFY(d.isVisible());
    }
}

// Supplies main() with a QApplication, which the widgets need. The .moc included after it holds
// the meta-object code of the test class, since Q_OBJECT is used in a source file here and not in
// a header.
QTEST_MAIN(SettingsDialogTest)
#include "test_settings_dialog.moc"
