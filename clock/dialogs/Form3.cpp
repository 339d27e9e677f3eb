/*
 * Lets the user walk through mount points and folders, pick a wave file, try its sound and confirm
 * it. A drive chosen in Drive1 and a folder opened in Dir1 both lead to Dir1Change, which sets
 * folder_ and rebuilds the two lists. A click in File1 joins the name to folder_ and shows the
 * path in Text1; text1Bytes turns that text back into bytes for the try-out and for the
 * confirmation. The list entries carry raw file system bytes beside their shown text, so names
 * that are not UTF-8 survive. settings_ and chosen_ change only once a confirmed text has matched
 * a file.
 */
#include "dialogs/Form3.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "dialogs/DialogLook.h"
#include "dialogs/DialogMemory.h"
#include "dialogs/FolderListing.h"

namespace pyon {

namespace {

// Dir1's entries hold a full path under this role, File1's just a file name that still has to be
// joined to folder_.
constexpr int kPathRole = Qt::UserRole;

QByteArray currentFolder() { return QFile::encodeName(QDir::currentPath()); }

// The folders from the root down to `folder`: "/", "/home", "/home/u".
std::vector<QByteArray> ancestors(const QByteArray& folder) {
    std::vector<QByteArray> out = {"/"};
    QByteArray path;
    for (const QByteArray& part : folder.split('/')) {
        // "/home/u" splits into "", "home" and "u", and "/" into two empty parts, so without the
        // skip a lone "/" would be added to the path.
        if (part.isEmpty()) continue;
        path += '/' + part;
        out.push_back(path);
    }
    return out;
}

// Nothing follows the root's slash, so the root stands for itself; in "/home/u" the last slash is
// at 5 and the name starts at 6.
QByteArray lastPart(const QByteArray& path) {
    return path == "/" ? path : path.mid(path.lastIndexOf('/') + 1);
}

}  // namespace

Form3::Form3(Settings& settings, SoundPlayer& sound, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      sound_(sound) {
    setObjectName(QStringLiteral("WAVESEL"));
    setWindowTitle(tr("ウェーブファイルの選択"));
    applyDialogLook(this, 5220, 3840);

    const QFont listFont = dialogFont(10.2, true);
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->setFont(listFont);
    placeTwips(Drive1, 2880, 2520, 2295, 330);
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setFont(listFont);
    File1->setUniformItemSizes(true);
    placeTwips(File1, 2880, 120, 2295, 2340);
    Dir1 = new QListWidget(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setFont(listFont);
    Dir1->setUniformItemSizes(true);
    placeTwips(Dir1, 120, 120, 2655, 2670);
    Text1 = new QLineEdit(QStringLiteral("*.wav"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(dialogFont(12, true));
    placeTwips(Text1, 120, 2880, 5055, 360);
    auto button = [this](const char* name, const QString& caption, int left, int width) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Otherwise Qt would let Enter, typed in Text1 for instance, press one of the buttons.
        b->setAutoDefault(false);
        placeTwips(b, left, 3360, width, 375);
        return b;
    };
    Command1 = button("Command1", tr("鳴らしてみる"), 3480, 1695);
    Command2 = button("Command2", tr("戻る"), 1680, 1575);
    Command3 = button("Command3", tr("決定"), 120, 1575);

    QWidget::setTabOrder(Drive1, File1);
    QWidget::setTabOrder(File1, Dir1);
    QWidget::setTabOrder(Dir1, Text1);
    QWidget::setTabOrder(Text1, Command1);
    QWidget::setTabOrder(Command1, Command2);
    QWidget::setTabOrder(Command2, Command3);

    // The lists start at the program's current folder at every opening.
    const QByteArray here = currentFolder();
    const std::vector<QByteArray> mounts = mountedFileSystems();
    const QByteArray holding = mountHolding(mounts, here);
    for (const QByteArray& point : mounts) {
        Drive1->addItem(displayName(point), point);
        // The activated signal answers only to the user, so this selection would not start
        // Drive1Change even if it were connected already.
        if (point == holding) Drive1->setCurrentIndex(Drive1->count() - 1);
    }
    Dir1Change(here);

    connect(Drive1, &QComboBox::activated, this, [this] { Drive1Change(); });
    // Opened after the list's own handling of the click or key is over, since opening a
    // folder rebuilds the list and deletes the entry that was activated.
    connect(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // Copied out of the entry now, because the queued call runs when the entry may already be
        // deleted.
        const QByteArray folder = item->data(kPathRole).toByteArray();
        QMetaObject::invokeMethod(
            this, [this, folder] { Dir1Change(folder); }, Qt::QueuedConnection);
    });
    // Needed beside the selection signal: clicking the entry that is already selected changes no
    // selection, yet must bring its path back into an edited Text1.
    connect(File1, &QListWidget::itemClicked, this, &Form3::File1Click);
    // A click, or the arrow keys moving the selection; taking the focus alone changes nothing.
    connect(File1, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = File1->selectedItems();
        if (!selected.isEmpty()) File1Click(selected.first());
    });
    connect(Command1, &QPushButton::clicked, this, &Form3::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command3, &QPushButton::clicked, this, &Form3::Command3Click);

    Drive1->setFocus();
    centreOnScreen(this);
}

Form3::~Form3() = default;

void Form3::Drive1Change() {
    // The drive's "current folder": the program's folder when it lies on that drive,
    // otherwise the drive's root (its mount point).
    const QByteArray point = Drive1->currentData().toByteArray();
    const QByteArray here = currentFolder();
    // If mountHolding answers "/home" for "/home/u", choosing "/home" opens "/home/u", while
    // choosing "/" opens "/".
    const bool holdsHere = mountHolding(mountedFileSystems(), here) == point;
    Dir1Change(holdsHere ? here : point);
}

void Form3::Dir1Change(const QByteArray& folder) {
    // Set even when the listing fails, so that folder_ and the path shown in Dir1 agree.
    folder_ = folder;
    const std::optional<FolderEntries> entries = listFolder(folder);

    Dir1->clear();
    // Two spaces a level: for "/home/u" the rows "/", "home" and "u" are indented by 0, 2 and 4,
    // and the subfolders below all by 6.
    int depth = 0;
    for (const QByteArray& path : ancestors(folder)) {
        auto* item =
            new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + displayName(lastPart(path)));
        item->setData(kPathRole, path);
        Dir1->addItem(item);
        ++depth;
    }
    // Marks the opened folder itself, which is the last row only until the subfolders are added.
    Dir1->setCurrentRow(Dir1->count() - 1);
    // Emptied before the early return, so a folder that cannot be read shows no files of the
    // previous one, while its ancestors remain as a way out.
    File1->clear();
    if (!entries) return;  // unreadable, or the file system did not answer in time
    for (const QByteArray& name : entries->folders) {
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + displayName(name));
        item->setData(kPathRole, joinPath(folder, name));
        Dir1->addItem(item);
    }
    for (const QByteArray& name : matchingNames(entries->files, "*.wav")) {
        auto* item = new QListWidgetItem(displayName(name));
        item->setData(kPathRole, name);
        File1->addItem(item);
    }
}

void Form3::File1Click(QListWidgetItem* item) {
    clickedPath_ = joinPath(folder_, item->data(kPathRole).toByteArray());
    Text1->setText(displayName(clickedPath_));
}

QByteArray Form3::text1Bytes() const {
    // A clicked name that is not UTF-8 keeps its own bytes, as long as the text is unchanged.
    if (!clickedPath_.isEmpty() && Text1->text() == displayName(clickedPath_)) return clickedPath_;
    return QFile::encodeName(Text1->text());
}

void Form3::Command1Click() { sound_.SndPlaySound(text1Bytes()); }

void Form3::Command3Click() {
    const QByteArray text = text1Bytes();
    const QByteArray here = currentFolder();
    const std::optional<bool> found =
        runBounded<bool>([text, here] { return anyFileMatches(text, here); }, kFileSystemBound);
    // No answer within the bound counts like a plain "no match": the dialog stays open and neither
    // settings_ nor chosen_ is touched.
    if (!found.value_or(false)) {
        showMessage(this, tr("指定されたファイルが見つからないよ。"), tr("ファイルがないよ"));
        return;
    }
    // The text is kept as confirmed, not replaced by the path of a file it matched.
    settings_.AlarmWaveFile = text;
    chosen_ = text;
    accept();
}

std::optional<QByteArray> chooseWaveFile(Settings& settings, SoundPlayer& sound, QWidget* parent) {
    std::optional<QByteArray> chosen;
    {
        // The inner block destroys the dialog before its memory is given back, so the answer, a
        // reference into the dialog, is copied out first.
        Form3 dialog(settings, sound, parent);
        dialog.exec();
        chosen = dialog.chosen();
    }
    giveBackDialogMemory();
    return chosen;
}

}  // namespace pyon
