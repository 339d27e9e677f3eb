#include "dialogs/Form4.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>

#include "dance/Bitmap.h"
#include "dance/Dance.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogMemory.h"
#include "dialogs/FolderListing.h"
#include "settings/ProfileStore.h"
#include "settings/SettingsTable.h"

namespace pyon {

namespace {

QString messageTitle() { return Form4::tr("ぴょんぴょん時計"); }
constexpr int kNameRole = Qt::UserRole;

// Read by the program's own BMP reader, as the dances' pictures are.
QPixmap buttonPicture(const QString& name) {
    // The program's folder is the current folder.
    std::optional<QImage> picture = loadBitmapFile(QFile::encodeName(name));
    if (!picture) picture = shippedBitmap(name);
    return picture ? QPixmap::fromImage(*picture) : QPixmap();
}

}  // namespace

Form4::Form4(DanceDialogContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      context_(context) {
    setObjectName(QStringLiteral("FRMDANCE"));
    setWindowTitle(tr("ダンスファイルの設定"));
    applyDialogLook(this, 7320, 5076);
    const QFont bold = dialogFont(9.6, true);
    const QFont regular = dialogFont(9.6, false);

    auto frame = [&](const char* name, const QString& caption, int l, int t, int w, int h) {
        auto* f = new QGroupBox(caption, this);
        f->setObjectName(QLatin1String(name));
        f->setFont(bold);
        placeTwips(f, l, t, w, h);
        return f;
    };
    auto label = [&](QWidget* in, const char* name, int l, int t, int w, int h) {
        auto* x = new QLabel(in);
        x->setObjectName(QLatin1String(name));
        x->setFont(bold);
        placeTwips(x, l, t, w, h);
        return x;
    };
    auto button = [&](const char* name, const QString& caption, int l, int t, int w) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setFont(regular);
        b->setAutoDefault(false);
        placeTwips(b, l, t, w, 375);
        return b;
    };

    Frame1 = frame("Frame1", tr("選択できるダンスファイル"), 240, 120, 4215, 2415);
    FileList = new QListWidget(Frame1);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setFont(bold);
    FileList->setUniformItemSizes(true);
    QPalette listColours = FileList->palette();
    listColours.setColor(QPalette::Base, QColor(0, 128, 0));
    listColours.setColor(QPalette::Text, Qt::white);
    FileList->setPalette(listColours);
    placeTwips(FileList, 120, 360, 3972, 1944);
    Command1 = button("Command1", tr("設定を保存"), 4680, 1680, 1215);
    Command2 = button("Command2", tr("取消"), 5880, 1680, 1215);
    Command3 = button("Command3", tr("ダンスエディタを起動"), 4680, 2040, 2415);
    // bt2 lies under bt1: made first, so bt1 covers it.
    // The picture buttons' 816 x 972 twips were their 68 x 81 pixel pictures on a display
    // of 12 twips per pixel: they keep the picture's size in pixels on any display.
    bt2 = label(this, "bt2", 5400, 240, 816, 972);
    bt2->setPixmap(buttonPicture(QStringLiteral("BT2.BMP")));
    bt2->resize(68, 81);
    bt2->hide();
    bt1 = label(this, "bt1", 5400, 240, 816, 972);
    bt1->setPixmap(buttonPicture(QStringLiteral("BT1.BMP")));
    bt1->resize(68, 81);
    // Qt drops a release meant for a widget hidden since the press, so the press and the
    // release are taken by a clear area over both pictures, which stays put.
    pressArea_ = new QWidget(this);
    pressArea_->setGeometry(bt1->geometry());
    pressArea_->raise();
    pressArea_->installEventFilter(this);
    Frame2 = frame("Frame2", tr("作成者氏名"), 240, 2520, 6855, 615);
    DncName = label(Frame2, "DncName", 120, 270, 6615, 255);
    Frame3 = frame("Frame3", tr("著作権"), 240, 3120, 6855, 615);
    DncCopyright = label(Frame3, "DncCopyright", 120, 240, 6615, 255);
    Frame4 = frame("Frame4", tr("備考"), 240, 3720, 6855, 615);
    DncMemo = label(Frame4, "DncMemo", 120, 240, 6615, 255);
    Frame5 = frame("Frame5", tr("ファイルバージョン"), 240, 4320, 3135, 615);
    DncVersion = label(Frame5, "DncVersion", 120, 240, 2895, 255);
    Frame6 = frame("Frame6", tr("現在のダンスファイル"), 3480, 4320, 3615, 615);
    NowDncFile = label(Frame6, "NowDncFile", 120, 240, 3375, 255);
    // The hidden folder list below the window's edge is left out: nothing ever changes
    // its folder, so FileList simply shows the folder current at the opening.

    // Of the controls that take the focus: Command1, Command2, Command3, FileList.
    QWidget::setTabOrder(Command1, Command2);
    QWidget::setTabOrder(Command2, Command3);
    QWidget::setTabOrder(Command3, FileList);

    const QByteArray here = QFile::encodeName(QDir::currentPath());
    if (const std::optional<FolderEntries> entries = listFolder(here)) {
        for (const QByteArray& name : matchingNames(entries->files, "*.dnc")) {
            auto* item = new QListWidgetItem(displayName(name), FileList);
            item->setData(kNameRole, name);
        }
    }
    connect(FileList, &QListWidget::itemSelectionChanged, this, &Form4::FileListClick);
    connect(Command1, &QPushButton::clicked, this, &Form4::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command3, &QPushButton::clicked, this, &Form4::Command3Click);

    centreOnScreen(this);
    NowDncFile->setText(displayName(context_.settings.DncFile));
    ShowDanceInfo(context_.settings.DncFile);
    Command3->setEnabled(!findDanceEditor(QDir::currentPath()).isEmpty());
    Command1->setFocus();
}

Form4::~Form4() = default;

bool Form4::eventFilter(QObject* watched, QEvent* event) {
    // A second press soon after the first comes as a double click.
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched == pressArea_ && press) {
        bt1->hide();
        bt2->show();
        return true;
    }
    if (watched == pressArea_ && event->type() == QEvent::MouseButtonRelease && !bt2->isHidden()) {
        bt1->show();
        bt2->hide();
        Command3Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Form4::ShowDanceInfo(const QByteArray& fileName) {
    // Read off the GUI thread with a bound, like the folder, so a dead mount cannot hang us.
    const std::optional<std::optional<DanceHeader>> read = runBounded<std::optional<DanceHeader>>(
        [fileName] { return readDanceHeader(fileName); }, kFileSystemBound);
    if (!read.has_value() || !read->has_value()) {
        showMessage(this, tr("ファイルが見つかりません。"), messageTitle());
        return;
    }
    const DanceHeader& header = **read;
    if (header.version != "100") {
        DncName->clear();
        DncCopyright->clear();
        DncVersion->clear();
        DncMemo->setText(tr("ダンスバージョン2.00形式のファイルは再生できません。"));
        return;
    }
    // The version item divided by 100 in the pattern "0.00": "100" is Version1.00.
    DncVersion->setText(QStringLiteral("Version") +
                        QString::number(header.version.toInt() / 100.0, 'f', 2));
    DncName->setText(shiftJisText(header.author));
    DncCopyright->setText(shiftJisText(header.rights));
    DncMemo->setText(shiftJisText(header.remarks));
}

QByteArray Form4::selectedName() const {
    const QList<QListWidgetItem*> selected = FileList->selectedItems();
    return selected.isEmpty() ? QByteArray() : selected.first()->data(kNameRole).toByteArray();
}

void Form4::FileListClick() {
    const QByteArray name = selectedName();
    if (!name.isEmpty()) ShowDanceInfo(name);
}

void Form4::Command1Click() {
    const QByteArray name = selectedName();
    if (name.isEmpty()) {
        showMessage(this, tr("ダンスファイルが選択されていません。"), messageTitle());
        reject();
        return;
    }
    keptDncFile_ = context_.settings.DncFile;
    context_.settings.DncFile = name;
    if (context_.loadDance()) {
        writeSetting(context_.profile, settingOf(&Settings::DncFile), context_.settings);
        accept();
        return;
    }
    context_.settings.DncFile = keptDncFile_;
    showMessage(this,
                tr("ダンスバージョン2.00形式のファイルが選択されています。"
                   "1.00形式のダンスファイルを選択してください。"),
                messageTitle());
}

void Form4::Command3Click() {
    // The picture button comes here even when Command3 is disabled: with no editor there is
    // nothing to start, and then nothing happens at all.
    const QString editor = findDanceEditor(QDir::currentPath());
    if (editor.isEmpty()) return;
    const QByteArray selected = selectedName();
    const QByteArray name = selected.isEmpty() ? context_.settings.DncFile : selected;
    // The name is the editor's one argument, never a shell's text.
    QProcess::startDetached(editor, {QFile::decodeName(name)}, QDir::currentPath());
    context_.EditorLaunched = kTrue;
    accept();
}

QString findDanceEditor(const QString& folder) {
    // Listing and the open test both off the GUI thread, with the folders' bound.
    const QByteArray bytes = QFile::encodeName(folder);
    const std::optional<QString> found = runBounded<QString>(
        [bytes]() -> QString {
            const std::optional<FolderEntries> entries = readFolder(bytes);
            if (!entries) return {};
            for (const char* wanted : {"pyonedit", "pyonedit.exe"}) {
                for (const QByteArray& name : entries->files) {
                    if (name.compare(wanted, Qt::CaseInsensitive) != 0) continue;
                    QFile file(QFile::decodeName(joinPath(bytes, name)));
                    if (file.open(QIODevice::ReadOnly)) return file.fileName();
                }
            }
            return {};
        },
        kFileSystemBound);
    return found.value_or(QString());
}

void openDanceDialog(DanceDialogContext context, QWidget* parent) {
    {
        Form4 dialog(context, parent);
        dialog.exec();
    }
    giveBackDialogMemory();
}

}  // namespace pyon
