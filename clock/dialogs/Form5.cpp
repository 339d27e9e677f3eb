/*
 * Shows the companion's motion patterns as they arrive, plays one on request and saves the chosen
 * one. The constructor builds the controls and then starts a PatternListing, which hands each name
 * to addPattern and reports its end through listingFinished. What identifies a pattern is its row:
 * the same number is compared with MousePattern, sent with kPlay and saved. userSelected_ keeps a
 * late arrival from overriding a choice the user has made meanwhile.
 */
#include "dialogs/Form5.h"

#include <QListWidget>
#include <QPushButton>

#include "dialogs/DialogLook.h"
#include "dialogs/DialogMemory.h"
#include "dialogs/PatternListing.h"
#include "pyonmessages.h"
#include "settings/ProfileStore.h"
#include "settings/SettingsTable.h"

namespace pyon {

namespace {

namespace fuwa = pyonproto::fuwa;

WindowId findCompanion(CompanionLink& companions) {
    // FindWindow takes the title by pointer, so it needs a named object that lives through the
    // call.
    const QByteArray title = fuwa::kTitle;
    return companions.FindWindow(fuwa::kClass, &title);
}

// A listed name as shown: UTF-8, with control bytes made harmless.
QString shownName(const QByteArray& name) {
    QString text = QString::fromUtf8(name);
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control) c = QChar::ReplacementCharacter;
    }
    return text;
}

}  // namespace

Form5::Form5(Settings& settings, ProfileStore& profile, CompanionLink& companions, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      profile_(profile),
      companions_(companions) {
    setObjectName(QStringLiteral("FRMFUWA"));
    setWindowTitle(tr("ふわっふわりん連携設定"));
    applyDialogLook(this, 2520, 3600);

    ListPattern = new QListWidget(this);
    ListPattern->setObjectName(QStringLiteral("ListPattern"));
    ListPattern->setFont(dialogFont(9.6, true));
    QPalette colours = ListPattern->palette();
    colours.setColor(QPalette::Base, QColor(0, 128, 0));
    colours.setColor(QPalette::Text, Qt::white);
    ListPattern->setPalette(colours);
    placeTwips(ListPattern, 120, 120, 2295, 1980);
    auto button = [this](const char* name, const QString& caption, int top) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        placeTwips(b, 120, top, 2295, 375);
        return b;
    };
    Action = button("Action", tr("動作テスト"), 2280);
    Setup = button("Setup", tr("設定を保存"), 2760);
    exit = button("exit", tr("キャンセル"), 3120);
    // The focus reaches the cancel button before the save button, although the save button stands
    // above it.
    QWidget::setTabOrder(ListPattern, Action);
    QWidget::setTabOrder(Action, exit);
    QWidget::setTabOrder(exit, Setup);

    // Our own selection of MousePattern's entry happens with the signals blocked.
    connect(ListPattern, &QListWidget::itemSelectionChanged, this,
            [this] { userSelected_ = true; });
    connect(Action, &QPushButton::clicked, this, &Form5::ActionClick);
    connect(Setup, &QPushButton::clicked, this, &Form5::SetupClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    // Opened at its designed place, not centred: counted from the corner of the clock's
    // monitor.
    const int tpp = dialogTwipsPerPixel(this);
    // Whole pixels, fractions dropped: at 15 twips per pixel the offset is 68 and 76, at 12 it is
    // 85 and 95.
    move(clockMonitor(this).topLeft() + QPoint(1020 / tpp, 1140 / tpp));

    const WindowId companion = findCompanion(companions_);
    // Started after ListPattern and its connection exist, since the callbacks fill that list.
    listing_ = std::make_unique<PatternListing>(
        companion, this, [this](const QByteArray& name) { addPattern(name); },
        [this] {
            // Set before the signal, so a slot that asks listingDone() already gets true.
            listingDone_ = true;
            emit listingFinished();
        });
    ListPattern->setFocus();
}

// Defined here because the header only declares PatternListing, and unique_ptr needs the full type
// to delete it. As a member, listing_ goes before QDialog deletes the child list it fills.
Form5::~Form5() = default;

void Form5::addPattern(const QByteArray& name) {
    ListPattern->addItem(shownName(name));
    // The entry at MousePattern is selected as it arrives, unless the user chose already;
    // a MousePattern that names no entry selects none.
    if (!userSelected_ && ListPattern->count() - 1 == settings_.MousePattern) {
        const QSignalBlocker quiet(ListPattern);
        ListPattern->setCurrentRow(settings_.MousePattern);
    }
}

void Form5::ActionClick() {
    // Qt keeps the current row apart from the selection, so a row can be current with nothing
    // selected; the selection is therefore asked first.
    const int selected = ListPattern->selectedItems().isEmpty() ? -1 : ListPattern->currentRow();
    if (selected < 0) return;
    // Looked up anew at each click, as the companion may have ended or restarted since the dialog
    // opened.
    const WindowId companion = findCompanion(companions_);
    if (companion == 0) return;
    companions_.SendMessage(companion, fuwa::kPlay, selected, 1);
}

void Form5::SetupClick() {
    const int selected = ListPattern->selectedItems().isEmpty() ? -1 : ListPattern->currentRow();
    // Must precede writeSetting, which is given settings_ to write from. With nothing selected it
    // stores -1, and the next opening then selects no row.
    settings_.MousePattern = int16_t(selected);
    writeSetting(profile_, settingOf(&Settings::MousePattern), settings_);
    accept();
}

void openCompanionDialog(Settings& settings, ProfileStore& profile, CompanionLink& companions,
                         QWidget* parent) {
    {
        // The choice comes back through settings, not as a result; leaving the block ends the
        // dialog and its listing before the memory is given back.
        Form5 dialog(settings, profile, companions, parent);
        dialog.exec();
    }
    giveBackDialogMemory();
}

}  // namespace pyon
