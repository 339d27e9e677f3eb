/*
 * Builds the clock's settings dialog, fills its controls from the settings in memory and, on a
 * save, checks the entries, stores them back and writes them to the profile. Until then edits live
 * only in the controls and in waveFileBytes_, ringCountShown_ and danceCountShown_, which keep the
 * values that the labels only display; leaving the dialog another way drops them. A save changes
 * the memory first and the file afterwards, so the new values are in use even when the write
 * fails. Closing goes through done(), which has the clock repainted.
 */
#include "dialogs/Form2.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include "dialogs/DialogLook.h"
#include "dialogs/DialogMemory.h"
#include "dialogs/Form3.h"
#include "dialogs/Form4.h"
#include "dialogs/Form5.h"
#include "dialogs/HelpWindow.h"
#include "dialogs/SettingsEntries.h"
#include "pyonmessages.h"
#include "settings/ProfileStore.h"
#include "settings/SettingsTable.h"

namespace pyon {

namespace {

// The design's size, in twips.
constexpr int kDialogWidth = 5640;
// At 15 twips per pixel the dialog is 5640 / 15 = 376 pixels wide and 5520 / 15 = 368 high.
constexpr int kDialogHeight = 5520;

// Loading takes anything other than kFalse as on, so a stored value that is neither kTrue nor
// kFalse comes out of a save as kTrue.
constexpr int16_t Flag(bool on) { return on ? kTrue : kFalse; }

// The settings dialog's controls are in the dialog's own green and white, and a disabled
// one shows pale.
QPalette greenControls(QPalette palette) {
    // The green is taken from the palette passed in, so applyDialogLook must have set the dialog's
    // colours before this is called.
    const QColor green = palette.color(QPalette::Active, QPalette::Window);
    const QColor paleGreen(150, 200, 150);
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button})
        palette.setColor(role, green);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        palette.setColor(role, Qt::white);
    // Setting a role without naming a group sets it for every group, the disabled one included.
    // The pale colour therefore has to come after the loops above, or white would replace it.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, paleGreen);
    return palette;
}

// Returns true only for a press of Yes. Escape counts as No, because Qt takes the single button
// with the "no" role as the escape button.
bool askToQuit(QWidget* parent) {
    CentredMessageBox box(QMessageBox::Question, Form2::tr("終了の確認"),
                          Form2::tr("終了してもよろしいですか？"),
                          QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(Form2::tr("はい(&Y)"));
    box.button(QMessageBox::No)->setText(Form2::tr("いいえ(&N)"));
    return box.exec() == QMessageBox::Yes;
}

// A real number as the value labels show it: 10 as "10", 3.5 as "3.5".
QString showNumber(double value) { return QString::number(value, 'g', 10); }

// The face's option buttons were measured for one or two Japanese characters; a caption
// wider than that (English "Round", "Square") widens its button within the frame, so the
// caption shows whole.
void widenToCaption(QRadioButton* b) {
    // The style is asked how much of the button is left for the caption, since the size of the
    // round mark and its gap differ between styles. With 20 pixels of room and a caption of 32,
    // the button grows by 12; the left edge stays, and a caption that fits changes nothing. Font
    // and geometry must be set beforehand, as both are measured here.
    QStyleOptionButton o;
    o.initFrom(b);
    o.text = b->text();
    const int room = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, b).width();
    const int needs = b->fontMetrics().horizontalAdvance(b->text());
    if (needs > room) b->resize(b->width() + needs - room, b->height());
}

}  // namespace

// The order of the steps matters: greenControls reads the colours that applyDialogLook has set,
// and Form_Load uses the controls that makeControls creates. The window flags ask for a title bar
// without a close button, so the ways out are the dialog's own buttons and Escape.
Form2::Form2(SettingsDialogLinks links, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      links_(std::move(links)) {
    setWindowTitle(tr("ぴょんぴょん時計の設定"));
    applyDialogLook(this);
    setPalette(greenControls(palette()));
    makeControls();
    Form_Load();
}

Form2::~Form2() = default;

// Works in whole twips and turns to pixels only at the end. On a 1920 x 1080 monitor at 15 twips
// per pixel, left is (28800 - 5640) / 2 = 11580 twips or 772 pixels, and top is (16200 - 5520) / 2
// = 5340 twips or 356 pixels. The monitor's own corner is added last, so the result is right on a
// second monitor too. twipsPerPixel must not be 0.
QRect Form2::designGeometry() const {
    const int tpp = links_.twipsPerPixel;
    const QRect monitor = clockMonitor(this);
    // Without a screen, 1024 x 768 is assumed, which at 15 twips per pixel puts the dialog at
    // (324, 200).
    const QRect screenRect = monitor.isEmpty() ? QRect(0, 0, 1024, 768) : monitor;
    // Centred in twips, as the dialog always placed itself.
    const int left = (screenRect.width() * tpp - kDialogWidth) / 2;
    const int top = (screenRect.height() * tpp - kDialogHeight) / 2;
    return QRect(screenRect.x() + qRound(double(left) / tpp),
                 screenRect.y() + qRound(double(top) / tpp), qRound(double(kDialogWidth) / tpp),
                 qRound(double(kDialogHeight) / tpp));
}

// Creates each control with its parent, which then owns and deletes it. Positions are twips
// relative to that parent, the dialog or a frame, so moving a frame takes its contents along. No
// values are filled in here; that is left to Form_Load.
void Form2::makeControls() {
    // Held as a double so that the divisions below keep their fraction until qRound: 255 twips at
    // 12 per pixel are 21.25, placed as 21.
    const double tpp = links_.twipsPerPixel;
    auto place = [tpp](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(qRound(left / tpp), qRound(top / tpp), qRound(width / tpp),
                       qRound(height / tpp));
    };
    const QFont regular = dialogFont(9.6, false);
    const QFont bold = dialogFont(9.6, true);
    auto frame = [&](const QString& caption, int l, int t, int w, int h) {
        auto* box = new QGroupBox(caption, this);
        box->setFont(bold);
        place(box, l, t, w, h);
        return box;
    };
    auto label = [&](QWidget* in, const QString& text, bool isBold, int l, int t, int w, int h) {
        auto* lbl = new QLabel(text, in);
        // A wave file's name is shown in one of these labels, and without this a name that looks
        // like markup would be rendered as such.
        lbl->setTextFormat(Qt::PlainText);
        lbl->setFont(isBold ? bold : regular);
        lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        place(lbl, l, t, w, h);
        return lbl;
    };
    auto check = [&](QWidget* in, const QString& caption, int l, int t, int w, int h) {
        auto* box = new QCheckBox(caption, in);
        // The old check boxes kept their caption close to the box; the captions were
        // measured for that.
        box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 3px; }"));
        box->setFont(regular);
        place(box, l, t, w, h);
        return box;
    };
    auto button = [&](const QString& caption, bool isBold, int l, int t, int w, int h,
                      QWidget* in = nullptr) {
        auto* b = new QPushButton(caption, in ? in : this);
        b->setFont(isBold ? bold : regular);
        // Enter presses the button that has the focus, and no other (keyPressEvent).
        b->setAutoDefault(false);
        place(b, l, t, w, h);
        return b;
    };
    auto option = [&](QWidget* in, const QString& caption, int l, int t, int w, int h) {
        auto* b = new QRadioButton(caption, in);
        b->setFont(regular);
        place(b, l, t, w, h);
        return b;
    };
    auto timeBox = [&](QWidget* in, int l, int t, int w, int h) {
        auto* e = new QLineEdit(in);
        e->setFont(bold);
        place(e, l, t, w, h);
        return e;
    };
    // The bars start at 1, so 0 can never be chosen with one, only kept from a stored value.
    auto scrollBar = [&](QWidget* in, int maximum, int largeStep, int l, int t, int w, int h) {
        auto* bar = new QScrollBar(Qt::Horizontal, in);
        bar->setRange(1, maximum);
        bar->setSingleStep(1);
        bar->setPageStep(largeStep);
        // A scroll bar takes no focus by default, and setTabOrder passes over widgets that refuse
        // it, so the bars would be missing from the tab order below.
        bar->setFocusPolicy(Qt::StrongFocus);
        // The right arrow key moves the thumb to the right, towards the larger values.
        bar->setInvertedControls(false);
        place(bar, l, t, w, h);
        return bar;
    };

    Frame2 = frame(tr("WAVの設定"), 120, 0, 5415, 1335);
    WaveFile = label(Frame2, QString(), false, 120, 240, 5175, 255);
    AlarmCheck = check(Frame2, tr("標準の音を使う"), 120, 495, 1815, 255);
    Command3 = button(tr("参照"), false, 4560, 525, 735, 330, Frame2);
    TimeCheck = check(Frame2, tr("アラームは使わない"), 120, 720, 2055, 255);
    TimeBeepCheck = check(Frame2, tr("時報は使わない"), 120, 960, 2055, 255);

    Frame1 = frame(tr("アラームの時間設定"), 120, 1320, 2295, 615);
    SetHH = timeBox(Frame1, 240, 240, 615, 285);
    hourLabel = label(Frame1, tr("時"), true, 960, 240, 255, 255);
    SetMM = timeBox(Frame1, 1200, 240, 615, 285);
    Label1 = label(Frame1, tr("分"), true, 1920, 240, 255, 255);

    Frame3 = frame(tr("アラームの回数"), 2520, 1320, 3015, 615);
    // Counts strokes from 1 to 1000. The setting holds twice that number, at most 2000 from this
    // bar, which fits its 16 bits.
    RingCountScroll = scrollBar(Frame3, 1000, 1, 120, 240, 2175, 255);
    RingCount = label(Frame3, QString(), true, 2400, 240, 495, 255);

    Frame5 = frame(tr("ダンス関連設定"), 120, 1920, 3975, 855);
    DanceRndCheck = check(Frame5, tr("ダンスをランダムに変える"), 120, 240, 2655, 255);
    Label3 = label(Frame5, tr("変更時間"), false, 50, 600, 855, 255);
    DanceCountScroll = scrollBar(Frame5, 360, 10, 900, 555, 2055, 255);
    DanceCount = label(Frame5, QString(), true, 3000, 555, 495, 255);
    Label5 = label(Frame5, tr("秒"), false, 3600, 600, 255, 255);

    Frame4 = frame(tr("時計の形"), 4200, 1920, 1335, 975);
    OptionForm1 = option(Frame4, tr("丸"), 120, 240, 615, 195);
    OptionForm2 = option(Frame4, tr("四角"), 120, 480, 735, 195);
    OptionForm3 = option(Frame4, tr("デジタル"), 120, 720, 1095, 195);
    // Done after the buttons have their font and place, since widenToCaption measures against
    // both.
    for (QRadioButton* b : {OptionForm1, OptionForm2, OptionForm3}) widenToCaption(b);

    KiraCheck = check(this, tr("『きらきらTHEぴょんぴょん』と連動する"), 240, 2880, 3615, 255);
    // In a button's caption a single "&" marks the shortcut letter, so "&&" is needed to show one.
    MouseLinkCheck =
        check(this, tr("ふわっふわりんTHEぴょんぴょん &&　ぴょんぴょんマウスと連動する"), 240, 3120,
              5415, 255);
    Command8 = button(tr("設定"), false, 4680, 3360, 735, 375);
    DegitalCheck = check(this, tr("デジタル時計は使わない"), 240, 3375, 3615, 255);
    SerialCheck = check(this, tr("シリアルポート使用時はしゃべらない"), 240, 3630, 3615, 255);
    TopToWindowCheck = check(this, tr("常に前面表示する"), 240, 3915, 3615, 255);
    Label2 = label(this, tr("ぴょんぴょん時計\nVersion 1.43"), true, 120, 4200, 4575, 495);
    Command6 = button(tr("ヘルプ(&H)"), false, 120, 4680, 1455, 375);
    Command7 = button(tr("踊り設定(&D)"), false, 1560, 4680, 1455, 375);
    Command1 = button(tr("設定を保存(&S)"), false, 3000, 4680, 1455, 735);
    Command2 = button(tr("戻る(&C)"), true, 4440, 4680, 1095, 735);
    Command5 = button(tr("場所を保存(&P)"), false, 120, 5040, 1455, 375);
    Command4 = button(tr("時計を終了(&E)"), false, 1560, 5040, 1455, 375);

    // The controls go by their design names, for tests and accessibility tools alike.
    const std::pair<QWidget*, const char*> names[] = {{Frame2, "Frame2"},
                                                      {WaveFile, "WaveFile"},
                                                      {AlarmCheck, "AlarmCheck"},
                                                      {Command3, "Command3"},
                                                      {TimeCheck, "TimeCheck"},
                                                      {TimeBeepCheck, "TimeBeepCheck"},
                                                      {Frame1, "Frame1"},
                                                      {SetHH, "SetHH"},
                                                      {hourLabel, "static"},
                                                      {SetMM, "SetMM"},
                                                      {Label1, "Label1"},
                                                      {Frame3, "Frame3"},
                                                      {RingCountScroll, "RingCountScroll"},
                                                      {RingCount, "RingCount"},
                                                      {Frame5, "Frame5"},
                                                      {DanceRndCheck, "DanceRndCheck"},
                                                      {Label3, "Label3"},
                                                      {DanceCountScroll, "DanceCountScroll"},
                                                      {DanceCount, "DanceCount"},
                                                      {Label5, "Label5"},
                                                      {Frame4, "Frame4"},
                                                      {OptionForm1, "OptionForm1"},
                                                      {OptionForm2, "OptionForm2"},
                                                      {OptionForm3, "OptionForm3"},
                                                      {KiraCheck, "KiraCheck"},
                                                      {MouseLinkCheck, "MouseLinkCheck"},
                                                      {Command8, "Command8"},
                                                      {DegitalCheck, "DegitalCheck"},
                                                      {SerialCheck, "SerialCheck"},
                                                      {TopToWindowCheck, "TopToWindowCheck"},
                                                      {Label2, "Label2"},
                                                      {Command6, "Command6"},
                                                      {Command7, "Command7"},
                                                      {Command1, "Command1"},
                                                      {Command2, "Command2"},
                                                      {Command5, "Command5"},
                                                      {Command4, "Command4"}};
    // Lookups by object name depend on these strings. hourLabel is the exception to the rule that
    // the name equals the member's.
    for (const auto& [widget, name] : names) widget->setObjectName(QString::fromLatin1(name));

    // Controls that take the focus, in the order of their tab indexes.
    const QList<QWidget*> tabOrder = {
        SetHH,        SetMM,           Command1,      Command2,         AlarmCheck,
        Command3,     Command4,        Command5,      Command6,         KiraCheck,
        DegitalCheck, Command7,        SerialCheck,   TopToWindowCheck, OptionForm1,
        OptionForm2,  RingCountScroll, DanceRndCheck, DanceCountScroll, MouseLinkCheck,
        Command8,     TimeCheck,       TimeBeepCheck, OptionForm3};
    // Each call puts the second widget right after the first, so the pairs must be linked from
    // front to back to give one chain.
    for (qsizetype i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // clicked comes only from the user, not from setChecked, which is why Form_Load calls the two
    // check box handlers itself. valueChanged on the scroll bars does follow setValue, so there
    // Form_Load has to block it where the stored value must survive.
    connect(AlarmCheck, &QCheckBox::clicked, this, [this] { AlarmCheckClick(); });
    connect(TimeCheck, &QCheckBox::clicked, this, [this] { TimeCheckClick(); });
    connect(RingCountScroll, &QScrollBar::valueChanged, this,
            [this](int v) { RingCountScrollChange(v); });
    connect(DanceCountScroll, &QScrollBar::valueChanged, this,
            [this](int v) { DanceCountScrollChange(v); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8Click(); });
}

// Only reads the settings. The handlers it calls change the dialog's own state, so opening the
// dialog and leaving it without a save alters nothing.
void Form2::Form_Load() {
    const Settings& s = links_.settings;
    // A fixed frame: the window manager is asked for no resizing.
    // The client area takes the design's place; the window manager's frame goes round it.
    setGeometry(designGeometry());
    setFixedSize(designGeometry().size());

    SetHH->setText(openingHour(s.AlarmTime));
    SetMM->setText(openingMinute(s.AlarmTime));
    // TimeCheck and TimeBeepCheck are captioned as "do not use", so they are the reverse of their
    // settings, and Command1Click reverses them again when saving.
    TimeCheck->setChecked(s.AlarmSwitch == kFalse);
    TimeCheckClick();
    TimeBeepCheck->setChecked(s.TimeBeep == kFalse);

    // The bytes are kept beside the label because its text is a decoded form; saving from the
    // bytes returns the name exactly as it was stored.
    waveFileBytes_ = s.AlarmWaveFile;
    WaveFile->setText(shiftJisText(waveFileBytes_));
    AlarmCheck->setChecked(s.AlarmWaveStandard != kFalse);
    AlarmCheckClick();

    // These go in and out without being reversed. A nonzero UseDegitalClock therefore ticks the
    // box whose caption says the digital clock is not used.
    KiraCheck->setChecked(s.KiraSwitch != kFalse);
    DegitalCheck->setChecked(s.UseDegitalClock != kFalse);
    SerialCheck->setChecked(s.UseSerialCheck != kFalse);
    TopToWindowCheck->setChecked(s.TopToWindow != kFalse);

    // Option buttons left all clear need their group's exclusivity off for a moment.
    for (QRadioButton* b : {OptionForm1, OptionForm2, OptionForm3}) b->setAutoExclusive(false);
    // A ClockForm outside 0 to 2 leaves all three buttons clear. If the user picks none, a save
    // then stores 2.
    OptionForm1->setChecked(s.ClockForm == 0);
    OptionForm2->setChecked(s.ClockForm == 1);
    OptionForm3->setChecked(s.ClockForm == 2);
    for (QRadioButton* b : {OptionForm1, OptionForm2, OptionForm3}) b->setAutoExclusive(true);

    DanceRndCheck->setChecked(s.DanceRndSw != kFalse);
    MouseLinkCheck->setChecked(s.MouseLink != kFalse);

    // The label shows the stored strokes and the scroll bar takes them up, which shows them
    // again as a whole number. A stored count the scroll bar cannot hold (0, 1, beyond
    // 2000) stays shown, with the bar at its nearest end, and is saved back as it was
    // unless the user moves the bar.
    ringCountShown_ = s.AlarmRingCount / 2.0;
    RingCount->setText(showNumber(ringCountShown_));
    const double strokes = roundHalfEven(ringCountShown_);
    if (strokes >= RingCountScroll->minimum() && strokes <= RingCountScroll->maximum()) {
        RingCountScroll->setValue(int(strokes));
        // setValue sends no signal when the bar already stands at that value, as it does at 1 for
        // a stored count of 2, so the handler is called directly.
        RingCountScrollChange(RingCountScroll->value());
    } else {
        // Without the blocker, moving the bar to its end would run RingCountScrollChange and
        // replace the stored count with the bar's limit.
        const QSignalBlocker quiet(RingCountScroll);
        RingCountScroll->setValue(strokes < RingCountScroll->minimum()
                                      ? RingCountScroll->minimum()
                                      : RingCountScroll->maximum());
    }

    danceCountShown_ = s.DanceRndInterval;
    DanceCount->setText(QString::number(danceCountShown_));
    {
        // setValue clamps to 1 to 360. With the signal blocked, a stored 600 stays in the label
        // and in danceCountShown_, and is saved as 600 unless the bar is moved.
        const QSignalBlocker quiet(DanceCountScroll);
        DanceCountScroll->setValue(danceCountShown_);
    }

    // The focus starts on the first control of the tab order that can take it.
    (SetHH->isEnabled() ? static_cast<QWidget*>(SetHH) : Command1)->setFocus();
}

// Only the label of the file name goes pale. The name itself is kept and saved, and Command3 still
// lets the user choose another.
void Form2::AlarmCheckClick() { WaveFile->setEnabled(!AlarmCheck->isChecked()); }

// Switching the alarm off does not clear the two boxes; Command1Click still builds AlarmTime from
// their text.
void Form2::TimeCheckClick() {
    SetHH->setEnabled(!TimeCheck->isChecked());
    SetMM->setEnabled(!TimeCheck->isChecked());
}

// Once the dialog is loaded, this is the only place that changes ringCountShown_, so a bar that is
// never moved leaves the loaded count to be saved.
void Form2::RingCountScrollChange(int value) {
    ringCountShown_ = value;
    RingCount->setText(showNumber(value));
}

void Form2::DanceCountScrollChange(int value) {
    danceCountShown_ = value;
    DanceCount->setText(QString::number(value));
}

// The entries are checked before anything is changed, so a refused save leaves the settings and
// the file alone and the dialog open. After that the order is settings in memory, callbacks, file,
// then closing.
void Form2::Command1Click() {
    if (const std::optional<EntryProblem> problem =
            checkAlarmEntries(SetHH->text(), SetMM->text(), !TimeCheck->isChecked())) {
        showMessage(this, problem->text, problem->title);
        return;
    }

    Settings& s = links_.settings;
    s.KiraSwitch = Flag(KiraCheck->isChecked());
    s.AlarmTime = alarmTimeFrom(SetHH->text(), SetMM->text());
    s.AlarmSwitch = Flag(!TimeCheck->isChecked());
    s.TimeBeep = Flag(!TimeBeepCheck->isChecked());
    s.AlarmWaveFile = waveFileBytes_;
    s.AlarmWaveStandard = Flag(AlarmCheck->isChecked());
    s.UseDegitalClock = Flag(DegitalCheck->isChecked());
    s.UseSerialCheck = Flag(SerialCheck->isChecked());
    s.TopToWindow = Flag(TopToWindowCheck->isChecked());
    if (links_.PyonSetTopMost) links_.PyonSetTopMost(s.TopToWindow);
    s.ClockForm = OptionForm1->isChecked() ? 0 : OptionForm2->isChecked() ? 1 : 2;
    s.DanceRndSw = Flag(DanceRndCheck->isChecked());
    s.MouseLink = Flag(MouseLinkCheck->isChecked());
    // Needs the new ClockForm as well as TopToWindow, so it must follow both assignments: the
    // clock is kept in front only when the box is ticked and the form is 0.
    if (links_.keepInFront) links_.keepInFront(s.TopToWindow != kFalse && s.ClockForm == 0);
    s.DanceRndInterval = int16_t(danceCountShown_);
    // Undoes the halving of Form_Load without loss, as halves are exact in a double: an untouched
    // 0.5 goes back as 1.
    s.AlarmRingCount = int16_t(ringCountShown_ * 2);

    // All fourteen keys go into the file in one replacement, so a failing disk cannot
    // leave it holding half of this save.
    // The setting of a field as the profile keeps it, named by the table.
    auto kept = [&s](auto field) {
        const SettingEntry& entry = settingOf(field);
        return std::pair{QByteArray(entry.key), settingText(entry, s)};
    };
    // kept() reads each value from the settings at this point, so every assignment above has to be
    // finished first. A setting newly added to the dialog needs a line here too, or it would last
    // only until the program ends.
    const bool written = links_.profile.write({
        kept(&Settings::AlarmTime),
        kept(&Settings::AlarmSwitch),
        kept(&Settings::TimeBeep),
        kept(&Settings::AlarmWaveFile),
        kept(&Settings::AlarmWaveStandard),
        kept(&Settings::AlarmRingCount),
        kept(&Settings::KiraSwitch),
        kept(&Settings::UseDegitalClock),
        kept(&Settings::UseSerialCheck),
        kept(&Settings::TopToWindow),
        kept(&Settings::ClockForm),
        kept(&Settings::DanceRndSw),
        kept(&Settings::DanceRndInterval),
        kept(&Settings::MouseLink),
    });
    // Called whether or not the write succeeded, and before the failure message, so the clock does
    // not wait for the user to close that box.
    if (links_.settingsStored) links_.settingsStored();
    if (!written) tellWriteFailed();
    done(QDialog::Accepted);
}

// The dialog does not close itself here; ending the program is left wholly to the callback, and
// unsaved edits are not stored.
void Form2::Command4Click() {
    if (askToQuit(this) && links_.endProgram) links_.endProgram();
}

// Writes just the clock's position, at once, and leaves the other edits in the dialog unsaved.
// Pixels become twips: 100 pixels at 15 per pixel are passed on as 1500. Without a clockPlace
// callback the position written is 0, 0.
void Form2::Command5Click() {
    const QPoint place = links_.clockPlace ? links_.clockPlace() : QPoint();
    const int tpp = links_.twipsPerPixel;
    if (!links_.profile.write(
            {{settingOf(&Settings::PositionLeft).key, profileInteger(place.x() * tpp)},
             {settingOf(&Settings::PositionTop).key, profileInteger(place.y() * tpp)}}))
        tellWriteFailed();
}

// The dialog closes whether or not the help could be shown, and edits not yet saved are dropped.
void Form2::Command6Click() {
    if (!HelpWindow::showFile(links_.helpFile, tr("ぴょんぴょん時計のヘルプ"), clockMonitor(this)))
        showMessage(this, tr("ヘルプファイルが読めないよ\n%1").arg(links_.helpFile),
                    tr("ぴょんぴょんより"));
    done(QDialog::Rejected);
}

// The dance dialog is handed EditorLaunched. If the flag is set once that dialog has returned,
// this one closes as well; the flag is cleared first so that it does not close the dialog again
// the next time.
void Form2::Command7Click() {
    openDanceDialog();
    if (links_.EditorLaunched != kFalse) {
        links_.EditorLaunched = kFalse;
        done(QDialog::Rejected);
    }
}

// The window is looked up at each press, so starting the companion program while this dialog is
// open is enough to make the button work.
void Form2::Command8Click() {
    const QByteArray title = pyonproto::fuwa::kTitle;
    if (links_.companions.FindWindow(pyonproto::fuwa::kClass, &title) == 0) {
        showMessage(this,
                    tr("ふわっふわりんTHEぴょんぴょん & "
                       "ぴょんぴょんマウスが起動されていないと設定できないよ"),
                    tr("ぴょんぴょんより"));
        return;
    }
    openCompanionDialog();
}

void Form2::Command3Click() { openWaveChooser(); }

// Without a choice the present file stays. A chosen one reaches only this dialog's copy and label,
// and the settings take it up on a save.
void Form2::openWaveChooser() {
    if (const std::optional<QByteArray> chosen =
            pyon::chooseWaveFile(links_.settings, links_.sound, this)) {
        waveFileBytes_ = *chosen;
        WaveFile->setText(shiftJisText(waveFileBytes_));
    }
}

// The member has the same name as the free function and hides it, so the call must be qualified
// with pyon::; the same holds for openCompanionDialog.
void Form2::openDanceDialog() {
    pyon::openDanceDialog(
        {links_.settings, links_.profile, links_.loadDance, links_.EditorLaunched}, this);
}

void Form2::openCompanionDialog() {
    pyon::openCompanionDialog(links_.settings, links_.profile, links_.companions, this);
}

void Form2::tellWriteFailed() {
    showMessage(this,
                tr("設定をファイルに書き込めなかったよ\n"
                   "今の設定は時計を終了するまで使えるけど、次に起動したときは元に戻るよ\n%1")
                    .arg(links_.profile.path()),
                tr("ぴょんぴょんより"));
}

// QDialog's accept() and reject() also end here, so the repaint follows those ways of closing too.
// The base call comes first so that the dialog is already hidden when the clock is repainted.
void Form2::done(int result) {
    QDialog::done(result);
    if (links_.repaintClock) links_.repaintClock();
}

// Replaces QDialog's key handling, which could press a default button. Enter in a time box or on a
// check box does nothing, so it cannot save by accident. Other keys go to QWidget directly,
// passing over QDialog.
void Form2::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (auto* b = qobject_cast<QPushButton*>(focusWidget())) b->click();
            return;
        case Qt::Key_Escape:
            // Goes through the button, so Escape and a click on Command2 share one path to done().
            Command2->click();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

// exec() returns only when the dialog has closed. The inner block destroys the dialog and its
// controls before giveBackDialogMemory runs; otherwise their memory would still be in use and
// could not be handed back. What the links refer to must outlive this call.
void openSettingsDialog(SettingsDialogLinks links, QWidget* clockWindow) {
    {
        Form2 dialog(std::move(links), clockWindow);
        dialog.exec();
    }
    giveBackDialogMemory();
}

}  // namespace pyon
