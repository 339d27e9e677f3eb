/*
 * Builds the editor's window and keeps its widgets in step with one dance document held by
 * editor_. Menus, buttons and header fields call editor_, whose posesChanged and headerChanged
 * signals lead back here to redraw the strip, the fields and the preview. syncing_ is raised while
 * code fills the widgets, so that their handlers do not take this for the user's input. A timer
 * moves player_ along while playing_ is set and redraws the preview in any case. New, open and
 * close ask maySpoilChanges first; openPath itself replaces the document without asking.
 */
#include "EditorWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include "HelpWindow.h"
#include "Look.h"
#include "dance/Bitmap.h"
#include "dance/DancePlayer.h"
#include "platform/UiLanguage.h"

namespace pyonedit {
namespace {

QString editorTitle() { return EditorWindow::tr("ぴょんぴょんダンスエディタ"); }

// The frame sheet is read as the clock reads it, so the editor never shows a picture
// the clock would refuse.
QImage LoadPicture(const QString& path) {
    // A sheet that cannot be loaded becomes a null QImage, which callers test with isNull.
    return pyon::loadBitmapFile(QFile::encodeName(path)).value_or(QImage());
}

// A pose as the clock shows it over a white face: through its mask, with the clock's own
// drawing, then cut out of the surface.
QPixmap PosePicture(const QImage& sheet, int pose) {
    // The cut-out below starts at (27, 15) and is 50 by 63, so it ends exactly at the surface's
    // right and bottom edges: 27 + 50 = 77 and 15 + 63 = 78. Change one of these sizes and the
    // others must follow, as must the 50 by 63 icon sizes of the palette and the strip.
    QImage surface(77, 78, QImage::Format_RGB32);
    surface.fill(Qt::white);
    pyon::DrawPose(surface, sheet, pose, 0);
    return QPixmap::fromImage(surface.copy(27, 15, 50, 63));
}

// The family's messages: a short text, the OK button, no icon.
void Tell(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, editorTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

// Makes the small line under a header field: bytes used, the limit, then the reason the text is
// refused, if there is one. The count is in Shift-JIS bytes, not characters, so two kanji give
// 4/255. A text that has no Shift-JIS form gets a dash for its count.
QString ByteNote(const QString& text) {
    const std::optional<QByteArray> bytes = ToShiftJis(text);
    const QString problem = HeaderTextProblem(text);
    const QString count = bytes ? QString::number(bytes->size()) : QStringLiteral("—");
    return EditorWindow::tr("%1/%2バイト").arg(count).arg(kMaxHeaderBytes) +
           (problem.isEmpty() ? QString() : QStringLiteral("  ") + problem);
}

}  // namespace

EditorWindow::EditorWindow(const QString& programFolder) : programFolder_(programFolder) {
    ApplyLook(this);
    Watch = LoadPicture(programFolder_ + QStringLiteral("/WATCH.BMP"));
    // A WATCH.BMP in the program folder takes precedence; the built-in one serves only when that
    // file is absent or does not load.
    if (Watch.isNull()) Watch = pyon::shippedBitmap(QStringLiteral("WATCH.BMP")).value_or(QImage());

    auto* central = new QWidget;
    auto* columns = new QHBoxLayout(central);
    auto* left = new QVBoxLayout;
    left->addWidget(buildHeader());
    left->addWidget(buildPalette());
    left->addStretch();
    columns->addLayout(left);
    auto* right = new QVBoxLayout;
    right->addWidget(buildStrip(), 1);
    right->addWidget(buildPreview());
    columns->addLayout(right, 1);
    setCentralWidget(central);
    // refreshStrip writes into this label, so it has to exist before the signals below are
    // connected and the first dance is opened.
    count_ = new QLabel;
    statusBar()->addPermanentWidget(count_);
    // play_ and loop_ are set only here, after the strip and the preview are built. Handlers made
    // earlier may therefore use them when the user acts, but not while the window is being built.
    buildMenus();

    connect(&editor_, &DanceEditor::posesChanged, this, [this] {
        refreshStrip();
        showSelection(editor_.selection());
        // The player needs the new poses before the preview is drawn, because refreshPreview takes
        // position and pose from it.
        player_.setPoses(editor_.document().poses);
        refreshPreview();
    });
    connect(&editor_, &DanceEditor::headerChanged, this, [this] {
        refreshHeader();
        // headerChanged also comes for plain text edits. Comparing with the name last loaded saves
        // reading the bitmap and redrawing all the icons at each key press.
        if (editor_.document().picture != sheetName_) loadSheet();
    });
    connect(&editor_.undoStack(), &QUndoStack::cleanChanged, this, [this] { refreshTitle(); });

    // One entry per tick, as the clock's Timer1.
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, [this] { tick(); });
    Timer1.start();
    resize(900, 640);
}

void EditorWindow::buildMenus() {
    // Adds one menu entry with its shortcut and handler, and returns the action so that a caller
    // can keep it, as play_ and loop_ are. An empty key sequence means no shortcut.
    auto action = [this](QMenu* menu, const QString& text, const QKeySequence& keys, auto slot) {
        QAction* a = menu->addAction(text);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* file = menuBar()->addMenu(tr("ファイル(&F)"));
    action(file, tr("新規作成(&N)"), QKeySequence::New, [this] { newDance(); });
    action(file, tr("開く(&O)..."), QKeySequence::Open, [this] { openDialog(); });
    action(file, tr("上書き保存(&S)"), QKeySequence::Save, [this] { save(); });
    action(file, tr("名前を付けて保存(&A)..."), QKeySequence(QStringLiteral("Ctrl+Shift+S")),
           [this] { saveAs(); });
    file->addSeparator();
    // close() passes through closeEvent, so this way out asks about unsaved changes too.
    action(file, tr("終了(&X)"), QKeySequence(QStringLiteral("Ctrl+Q")), [this] { close(); });

    QMenu* edit = menuBar()->addMenu(tr("編集(&E)"));
    // Actions made by the undo stack enable and disable themselves as its position changes, so
    // nothing here has to update them.
    QAction* undo = editor_.undoStack().createUndoAction(this, tr("元に戻す(&U)"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = editor_.undoStack().createRedoAction(this, tr("やり直し(&R)"));
    redo->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    action(edit, tr("末尾に追加(&A)"), QKeySequence(QStringLiteral("Ctrl+Return")), [this] {
        // The editing methods answer false when they change nothing, and refused then tells the
        // user why. The word passed on must be one that refused compares with.
        if (!editor_.add(currentPose_)) refused(tr("追加"));
    });
    action(edit, tr("選択の前に挿入(&I)"), QKeySequence(Qt::Key_Insert), [this] {
        if (!editor_.insert(insertPoint(), currentPose_)) refused(tr("挿入"));
    });
    action(edit, tr("選択をこのポーズにする(&P)"), QKeySequence(QStringLiteral("Ctrl+P")), [this] {
        if (!editor_.setPose(selectedSpan(), currentPose_)) refused(tr("ポーズの変更"));
    });
    action(edit, tr("削除(&D)"), QKeySequence::Delete, [this] {
        if (!editor_.remove(selectedSpan())) refused(tr("削除"));
    });
    action(edit, tr("複製(&C)"), QKeySequence(QStringLiteral("Ctrl+D")), [this] {
        if (!editor_.duplicate(selectedSpan())) refused(tr("複製"));
    });
    action(edit, tr("左へ移動(&L)"), QKeySequence(QStringLiteral("Ctrl+Left")), [this] {
        if (!editor_.move(selectedSpan(), -1)) refused(tr("移動"));
    });
    action(edit, tr("右へ移動(&G)"), QKeySequence(QStringLiteral("Ctrl+Right")), [this] {
        if (!editor_.move(selectedSpan(), 1)) refused(tr("移動"));
    });
    action(edit, tr("くり返し(&T)..."), QKeySequence(QStringLiteral("Ctrl+T")), [this] {
        const Span span = selectedSpan();
        if (span.count == 0) return refused(tr("くり返し"));
        bool ok = false;
        // Bounds the repeat count by the selection alone: 3 entries allow 1001 / 3 = 333 times,
        // and 600 allow only 1. The other entries of the dance are not counted, so repeat can
        // still refuse a number within this range.
        const int most = std::max(1, kMaxPoses / span.count);
        const int times = QInputDialog::getInt(
            this, editorTitle(), tr("選んだ%1コマを何回くり返しますか。").arg(span.count), 2, 1,
            most, 1, &ok);
        if (ok && !editor_.repeat(span, times)) refused(tr("くり返し"));
    });
    edit->addSeparator();
    action(edit, tr("すべて選択(&S)"), QKeySequence::SelectAll, [this] { strip_->selectAll(); });

    QMenu* playMenu = menuBar()->addMenu(tr("再生(&P)"));
    play_ = action(playMenu, tr("再生(&P)"), QKeySequence(Qt::Key_Space), [this] {
        playing_ = !playing_;
        // Sets the tick mark from playing_, which is the state that counts. setChecked does not
        // emit triggered, so this handler is not entered again.
        play_->setChecked(playing_);
    });
    play_->setCheckable(true);
    action(playMenu, tr("コマ送り(&S)"), QKeySequence(Qt::Key_Period), [this] {
        // Stepping pauses first; otherwise the timer would go on moving the dance after the single
        // step.
        playing_ = false;
        play_->setChecked(false);
        step();
    });
    action(playMenu, tr("最初から(&B)"), QKeySequence(Qt::Key_Home), [this] {
        player_.restart();
        refreshPreview();
    });
    loop_ = action(playMenu, tr("選択をくり返し再生(&L)"), QKeySequence(QStringLiteral("Ctrl+L")),
                   [this] {
                       // A checkable action has already changed its state when triggered arrives,
                       // so isChecked gives the new one. Ticked with nothing selected, it sets no
                       // loop; the strip's selection handler supplies one once entries are chosen.
                       const Span span = selectedSpan();
                       player_.setLoop(loop_->isChecked() && span.count > 0 ? std::optional(span)
                                                                            : std::nullopt);
                   });
    loop_->setCheckable(true);
    playMenu->addSeparator();
    auto* faces = new QActionGroup(this);
    const QString faceNames[] = {tr("丸い時計(&1)"), tr("四角い時計(&2)"), tr("デジタル時計(&3)")};
    // form is the value stored in ClockForm, 0 to 2 in the order of the names, while the shortcuts
    // count from 1: Ctrl+1 picks form 0. Each handler captures its own copy, since the loop
    // variable is gone by the time it runs.
    for (int form = 0; form < 3; ++form) {
        QAction* a = action(playMenu, faceNames[form],
                            QKeySequence(QStringLiteral("Ctrl+%1").arg(form + 1)), [this, form] {
                                ClockForm = int16_t(form);
                                refreshPreview();
                            });
        a->setCheckable(true);
        a->setChecked(form == 0);
        faces->addAction(a);
    }

    QMenu* help = menuBar()->addMenu(tr("ヘルプ(&H)"));
    action(help, tr("ヘルプ(&H)"), QKeySequence::HelpContents, [this] { showHelp(); });
    action(help, tr("バージョン情報(&A)"), QKeySequence(), [this] {
        QMessageBox::about(this, editorTitle(),
                           tr("%1\nバージョン %2\nぴょんぴょん時計のダンスファイルを作ります。")
                               .arg(editorTitle(), QStringLiteral(PYON_VERSION)));
    });
}

QWidget* EditorWindow::buildHeader() {
    auto* box = new QGroupBox(tr("ダンスファイルの見出し"));
    auto* grid = new QGridLayout(box);
    // Makes one header row and stores its widgets through the pointer references, so the members
    // are set on return. Every field takes two grid rows, the edit at row * 2 and its note below:
    // field 2 uses rows 4 and 5, and the picture row follows at 6.
    auto field = [&](int row, const QString& label, QLineEdit*& edit, QLabel*& note,
                     void (DanceEditor::*set)(const QString&)) {
        grid->addWidget(new QLabel(label), row * 2, 0);
        edit = new QLineEdit;
        edit->setMinimumWidth(320);
        grid->addWidget(edit, row * 2, 1);
        note = new QLabel;
        note->setObjectName(QStringLiteral("note"));
        grid->addWidget(note, row * 2 + 1, 1);
        // textEdited comes only from typing, not from setText, so refreshHeader can write the
        // field without sending the text back to the editor.
        connect(edit, &QLineEdit::textEdited, this, [this, set](const QString& text) {
            if (!syncing_) (editor_.*set)(text);
        });
    };
    field(0, tr("作成者氏名"), author_, authorBytes_, &DanceEditor::setAuthor);
    field(1, tr("著作権"), rights_, rightsBytes_, &DanceEditor::setRights);
    field(2, tr("備考"), remarks_, remarksBytes_, &DanceEditor::setRemarks);
    grid->addWidget(new QLabel(tr("絵のファイル")), 6, 0);
    picture_ = new QComboBox;
    picture_->setEditable(false);
    grid->addWidget(picture_, 6, 1);
    pictureNote_ = new QLabel;
    pictureNote_->setObjectName(QStringLiteral("note"));
    grid->addWidget(pictureNote_, 7, 1);
    connect(picture_, &QComboBox::activated, this, [this](int index) {
        // The item's data holds the file name in the file system's own bytes. The shown label is
        // decoded text and may not turn back into the same bytes.
        if (!syncing_) editor_.setPicture(picture_->itemData(index).toByteArray());
    });
    return box;
}

QWidget* EditorWindow::buildPalette() {
    auto* box = new QGroupBox(tr("ポーズ"));
    auto* grid = new QGridLayout(box);
    grid->setSpacing(2);
    palette_ = new QButtonGroup(this);
    palette_->setExclusive(true);
    // Laid out as the frame sheet is: pose n in column n div 5, row n mod 5.
    for (int pose = 0; pose < kPoseCount; ++pose) {
        auto* b = new QToolButton;
        b->setCheckable(true);
        b->setIconSize(QSize(50, 63));
        b->setToolTip(tr("ポーズ %1").arg(pose));
        b->setChecked(pose == currentPose_);
        palette_->addButton(b, pose);
        // Pose 7 lands in row 2, column 1, and pose 19 in row 4, column 3. That fills rows 0 to 4,
        // so the buttons below can take row 5 across all four columns.
        grid->addWidget(b, pose % 5, pose / 5);
    }
    // The button's id in the group is the pose number. Choosing a pose only stores it; the dance
    // changes when an add, insert or replace command uses it.
    connect(palette_, &QButtonGroup::idClicked, this, [this](int pose) { currentPose_ = pose; });
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(tr("末尾に追加"));
    auto* insert = new QPushButton(tr("前に挿入"));
    auto* change = new QPushButton(tr("置き換え"));
    connect(add, &QPushButton::clicked, this, [this] {
        if (!editor_.add(currentPose_)) refused(tr("追加"));
    });
    connect(insert, &QPushButton::clicked, this, [this] {
        if (!editor_.insert(insertPoint(), currentPose_)) refused(tr("挿入"));
    });
    connect(change, &QPushButton::clicked, this, [this] {
        if (!editor_.setPose(selectedSpan(), currentPose_)) refused(tr("ポーズの変更"));
    });
    for (QPushButton* b : {add, insert, change}) {
        // A click then leaves the keyboard focus where it was, for instance in the strip.
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 5, 0, 1, 4);
    return box;
}

QWidget* EditorWindow::buildStrip() {
    auto* box = new QGroupBox(tr("ダンス（1コマ0.5秒）"));
    auto* layout = new QVBoxLayout(box);
    strip_ = new QListWidget;
    strip_->setViewMode(QListView::IconMode);
    strip_->setFlow(QListView::LeftToRight);
    strip_->setWrapping(true);
    strip_->setResizeMode(QListView::Adjust);
    // Entries cannot be dragged about, so row i of the strip stays entry i of the document. Moving
    // goes through the editor's move and can be undone.
    strip_->setMovement(QListView::Static);
    strip_->setIconSize(QSize(50, 63));
    strip_->setGridSize(QSize(58, 86));
    strip_->setUniformItemSizes(true);
    // Selections are one unbroken run, which selectedSpan needs: it keeps only the lowest and
    // highest row.
    strip_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    layout->addWidget(strip_);
    connect(strip_, &QListWidget::itemSelectionChanged, this, [this] {
        if (syncing_) return;
        // loop_ is tested for null because the menus that create it are built after the strip.
        // With looping on, a new selection moves the loop at once, and an empty one ends it.
        if (loop_ && loop_->isChecked()) {
            const Span span = selectedSpan();
            player_.setLoop(span.count > 0 ? std::optional(span) : std::nullopt);
        }
    });
    connect(strip_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // During playback a click only selects; it does not make the dance jump.
        if (playing_) return;
        player_.showEntry(strip_->row(item));
        refreshPreview();
    });
    return box;
}

QWidget* EditorWindow::buildPreview() {
    auto* box = new QGroupBox(tr("試し再生"));
    auto* layout = new QHBoxLayout(box);
    preview_ = new QLabel;
    preview_->setFixedSize(208, 196);
    layout->addWidget(preview_);
    auto* side = new QVBoxLayout;
    auto* faces = new QHBoxLayout;
    auto* faceGroup = new QButtonGroup(this);
    const QString names[] = {tr("丸"), tr("四角"), tr("デジタル")};
    for (int form = 0; form < 3; ++form) {
        auto* r = new QRadioButton(names[form]);
        r->setChecked(form == 0);
        faceGroup->addButton(r, form);
        faces->addWidget(r);
    }
    connect(faceGroup, &QButtonGroup::idClicked, this, [this](int form) {
        ClockForm = int16_t(form);
        refreshPreview();
    });
    side->addLayout(faces);
    hands_ = new QCheckBox(tr("針（いまの時刻）"));
    // Ticked before toggled is connected, so no refreshPreview runs now, while previewNote_ is
    // still to be created.
    hands_->setChecked(true);
    connect(hands_, &QCheckBox::toggled, this, [this] { refreshPreview(); });
    side->addWidget(hands_);
    auto* buttons = new QHBoxLayout;
    auto* play = new QPushButton(tr("再生/一時停止"));
    auto* stepOnce = new QPushButton(tr("コマ送り"));
    auto* start = new QPushButton(tr("最初から"));
    auto* loop = new QCheckBox(tr("選択をくり返す"));
    // The button triggers the menu action instead of changing playing_ itself, so the flag and the
    // tick mark are changed in one place.
    connect(play, &QPushButton::clicked, this, [this] { play_->trigger(); });
    connect(stepOnce, &QPushButton::clicked, this, [this] {
        playing_ = false;
        play_->setChecked(false);
        step();
    });
    connect(start, &QPushButton::clicked, this, [this] {
        player_.restart();
        refreshPreview();
    });
    connect(loop, &QCheckBox::toggled, this, [this](bool on) {
        // trigger flips the action, so it is called only when the two differ. Without the test, an
        // action already in the wanted state would be switched to the opposite one.
        if (loop_->isChecked() != on) loop_->trigger();
    });
    for (QPushButton* b : {play, stepOnce, start}) {
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    side->addLayout(buttons);
    side->addWidget(loop);
    previewNote_ = new QLabel;
    side->addWidget(previewNote_);
    side->addStretch();
    layout->addLayout(side);
    return box;
}

// Replaces the document with the file at path, or with a new dance when path is empty. Unsaved
// changes are not asked about here, so a caller that may hold some calls maySpoilChanges first. A
// missing file keeps its path, so the first save creates it.
void EditorWindow::openPath(const QString& path) {
    playing_ = false;
    if (play_) play_->setChecked(false);
    path_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    DanceDocument document;
    bool modified = false;
    if (!path.isEmpty()) {
        const OpenedDance opened = OpenDance(path);
        switch (opened.status) {
            case OpenedDance::Missing:
                statusBar()->showMessage(tr("新しいファイルです。保存すると作られます。"));
                break;
            case OpenedDance::Unreadable:
                Tell(this, tr("「%1」を読み込めません。新しいダンスを始めます。").arg(path));
                // With no path, a later save asks for a name instead of writing to the file that
                // could not be opened. The wrong version case below does the same.
                path_.clear();
                break;
            case OpenedDance::WrongVersion:
                Tell(this,
                     tr("「%1」はダンスバージョン1.00形式のファイルではありません（形式「%2」）。\n"
                        "開けないので、新しいダンスを始めます。")
                         .arg(path, FromShiftJis(opened.version.left(40))));
                path_.clear();
                break;
            case OpenedDance::Opened:
                document = opened.document;
                if (!opened.problems.isEmpty()) {
                    // The mended document differs from the file on disk, so it starts as modified:
                    // the title shows it, and closing offers to save.
                    modified = true;
                    QString text = tr("「%1」には問題があります。\n\n").arg(path) +
                                   opened.problems.join(u'\n');
                    if (opened.clockWouldRefuse)
                        text += tr("\n\nこのままでは時計はこのダンスを踊れません。");
                    text += tr("\n\n読めたところまでを開きました。保存すると直ります。");
                    Tell(this, text);
                }
                break;
        }
    }
    editor_.reset(document, modified);
    player_.restart();
    // Has to follow both the new path_ and the reset: it lists the bitmaps beside the dance and
    // picks the one the document names.
    refreshSheetChoices();
    refreshTitle();
    // The strip takes the keys, so the editing shortcuts work at once.
    strip_->setFocus();
}

void EditorWindow::refreshTitle() {
    const QString name = path_.isEmpty() ? tr("新しいダンス") : QFileInfo(path_).fileName();
    // Qt shows an asterisk in place of [*] while the window is marked modified, and nothing
    // otherwise.
    setWindowTitle(name + QStringLiteral("[*] - ") + editorTitle());
    setWindowModified(!editor_.undoStack().isClean());
}

QString EditorWindow::danceFolder() const {
    // A dance without a file belongs to the current directory, so its pictures are looked for
    // there and the file dialogs start there.
    return path_.isEmpty() ? QDir::currentPath() : QFileInfo(path_).absolutePath();
}

// Fills the picture list with the bitmaps in the dance's folder, then loads the chosen one. It is
// needed whenever that folder may have changed.
void EditorWindow::refreshSheetChoices() {
    syncing_ = true;
    picture_->clear();
    QStringList names =
        QDir(danceFolder())
            .entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    const QString current = QFile::decodeName(editor_.document().picture);
    for (const QString& n : names) picture_->addItem(n, QFile::encodeName(n));
    // A picture named by the document but absent from the folder still gets an entry, or the list
    // could not show what the dance holds. The empty name is left out here because the last entry
    // stands for it.
    if (!editor_.document().picture.isEmpty() && picture_->findData(editor_.document().picture) < 0)
        picture_->addItem(current, editor_.document().picture);
    picture_->addItem(tr("（絵なし）"), QByteArray());
    picture_->setCurrentIndex(picture_->findData(editor_.document().picture));
    syncing_ = false;
    loadSheet();
}

void EditorWindow::loadSheet() {
    const QByteArray name = editor_.document().picture;
    // Recorded even when loading fails, so that later text edits do not try the same missing file
    // again.
    sheetName_ = name;
    QString note;
    if (name.isEmpty()) {
        PyonData = QImage();
        note = tr("絵がないと時計はうさぎを描きません。");
    } else {
        PyonData = LoadPicture(danceFolder() + u'/' + QFile::decodeName(name));
        if (PyonData.isNull()) {
            note = tr("このフォルダに見つかりません。時計はこのダンスを踊れません。");
            // The clock's own sheet is shown meanwhile, so the poses can still be told apart.
            if (name.compare("PYONDATA.BMP", Qt::CaseInsensitive) == 0) {
                // Tried for this one name only, in any letter case: first the program folder, then
                // the built-in bitmap. The note set above stays, since the dance's own folder
                // still lacks the file.
                PyonData = LoadPicture(programFolder_ + QStringLiteral("/PYONDATA.BMP"));
                if (PyonData.isNull())
                    PyonData =
                        pyon::shippedBitmap(QStringLiteral("PYONDATA.BMP")).value_or(QImage());
            }
        } else if (PyonData.size() != QSize(520, 325)) {
            note = tr("大きさが520×325ではありません。");
        }
    }
    pictureNote_->setText(note);
    // The palette, the strip and the preview are all drawn from PyonData, so each is redone after
    // it changes.
    for (int pose = 0; pose < kPoseCount; ++pose)
        palette_->button(pose)->setIcon(PosePicture(PyonData, pose));
    refreshStrip();
    refreshPreview();
}

void EditorWindow::refreshHeader() {
    const DanceDocument& d = editor_.document();
    syncing_ = true;
    const std::pair<QLineEdit*, const QString*> fields[] = {
        {author_, &d.author}, {rights_, &d.rights}, {remarks_, &d.remarks}};
    for (auto [edit, text] : fields) {
        // setText would put the cursor at the end, so it is skipped when the field already holds
        // the text, as it does after the user has typed there.
        if (edit->text() != *text) edit->setText(*text);
    }
    authorBytes_->setText(ByteNote(d.author));
    rightsBytes_->setText(ByteNote(d.rights));
    remarksBytes_->setText(ByteNote(d.remarks));
    const int index = picture_->findData(d.picture);
    if (index >= 0) {
        picture_->setCurrentIndex(index);
    } else {
        // The document can name a picture that is not in the list; it is added so that the
        // selection matches the document.
        picture_->insertItem(0, QFile::decodeName(d.picture), d.picture);
        picture_->setCurrentIndex(0);
    }
    syncing_ = false;
}

void EditorWindow::refreshStrip() {
    const QList<int16_t>& poses = editor_.document().poses;
    syncing_ = true;
    // Each pose is drawn once and shared by its entries: at most 20 drawings even for a dance of
    // 1001 entries. Below, existing items are reused and only the difference in number is added or
    // removed. takeItem gives up ownership, hence the delete.
    QPixmap pictures[kPoseCount];
    for (int pose = 0; pose < kPoseCount; ++pose) pictures[pose] = PosePicture(PyonData, pose);
    while (strip_->count() > poses.size()) delete strip_->takeItem(strip_->count() - 1);
    while (strip_->count() < poses.size()) strip_->addItem(new QListWidgetItem);
    for (int i = 0; i < poses.size(); ++i) {
        QListWidgetItem* item = strip_->item(i);
        // The pose is used as an array index without a check, so it relies on the document holding
        // only 0 to 19.
        item->setIcon(pictures[poses[i]]);
        item->setText(QString::number(poses[i]));
        item->setToolTip(tr("%1番目：ポーズ %2").arg(i).arg(poses[i]));
        item->setBackground(QBrush());
        item->setForeground(QBrush());
    }
    syncing_ = false;
    // syncing_ is a plain flag, not a counter, and showSelection lowers it at its end. It is
    // therefore called only after this method's own guarded part is over.
    showSelection(editor_.selection());
    // At half a second an entry, a full dance of 1001 entries shows as 500.5 seconds.
    count_->setText(
        tr("%1 / %2 コマ（%3秒）").arg(poses.size()).arg(kMaxPoses).arg(poses.size() * 0.5));
}

void EditorWindow::showSelection(Span s) {
    syncing_ = true;
    strip_->clearSelection();
    // A span that reaches past the strip's end selects nothing. One with first 4 and count 3 needs
    // at least 7 items and selects rows 4 to 6.
    if (s.count > 0 && s.first + s.count <= strip_->count()) {
        // NoUpdate moves the current row without touching the selection, which the next call sets
        // as a whole.
        strip_->setCurrentRow(s.first, QItemSelectionModel::NoUpdate);
        strip_->selectionModel()->select(
            QItemSelection(strip_->model()->index(s.first, 0),
                           strip_->model()->index(s.first + s.count - 1, 0)),
            QItemSelectionModel::Select);
        strip_->scrollToItem(strip_->item(s.first));
    }
    syncing_ = false;
}

void EditorWindow::refreshPreview() {
    // Left empty when the hands are switched off, so the frame is drawn without a time.
    std::optional<pyon::TimeOfDay> time;
    if (hands_->isChecked()) {
        const QTime now = QTime::currentTime();
        time = pyon::TimeOfDay{now.hour(), now.minute(), now.second()};
    }
    // Round: what lies behind the clock is the editor's own green here.
    frame_ = ClockFrame(Watch, PyonData, ClockForm, player_.pose(), LookGreen().rgb(), time,
                        ReadoutFont());
    // Doubled with Qt's default fast scaling, which repeats pixels and does not blur them.
    preview_->setPixmap(QPixmap::fromImage(frame_.scaled(frame_.size() * 2)));
    const QList<int16_t>& poses = editor_.document().poses;
    previewNote_->setText(poses.isEmpty() ? tr("ポーズがありません。")
                                          : tr("%1番目（0〜%2）　ポーズ %3")
                                                .arg(player_.position())
                                                .arg(poses.size() - 1)
                                                .arg(player_.pose()));
    // The entry on show is marked in the strip while the dance plays.
    const int playing = playing_ ? int(player_.position()) : -1;
    // Touches the strip only when the marked entry changes, though this method runs at each tick.
    // -1 stands for no mark, as when paused.
    if (playing != highlighted_) {
        // item returns null for -1 and for a row that has since been removed, so neither case
        // needs a test of its own.
        if (QListWidgetItem* item = strip_->item(highlighted_)) {
            item->setBackground(QBrush());
            item->setForeground(QBrush());
        }
        if (QListWidgetItem* item = strip_->item(playing)) {
            item->setBackground(Qt::yellow);
            item->setForeground(Qt::black);
        }
        highlighted_ = playing;
    }
}

void EditorWindow::tick() {
    // Paused, the hands and the read-out still follow the time, as on the clock.
    if (playing_) player_.tick();
    refreshPreview();
}

void EditorWindow::step() {
    player_.tick();
    refreshPreview();
}

// Gives the selection as first entry and count: rows 3, 4 and 5 become first 3, count 3. Nothing
// selected gives an empty span, which callers recognise by its count of 0.
Span EditorWindow::selectedSpan() const {
    const QModelIndexList rows = strip_->selectionModel()->selectedIndexes();
    if (rows.isEmpty()) return {};
    int lo = INT_MAX, hi = -1;
    for (const QModelIndex& i : rows) lo = std::min(lo, i.row()), hi = std::max(hi, i.row());
    return {lo, hi - lo + 1};
}

int EditorWindow::insertPoint() const {
    const Span s = selectedSpan();
    // With nothing selected the place is past the last entry, so inserting then works like adding.
    return s.count > 0 ? s.first : int(editor_.document().poses.size());
}

// Works out the reason from the command's name and the selection, as the editor answers only yes
// or no. Adding and inserting need no selection, so for them the reason is the length limit; a
// move with a selection has reached an end of the dance. The names are compared as translated
// text, so callers must pass the same tr strings.
void EditorWindow::refused(const QString& what) {
    const Span s = selectedSpan();
    QString why = s.count == 0 && what != tr("追加") && what != tr("挿入")
                      ? tr("コマを選んでください。")
                      : tr("ダンスは%1コマまでです。").arg(kMaxPoses);
    if (what == tr("移動") && s.count > 0) why = tr("端です。");
    statusBar()->showMessage(tr("%1できません：%2").arg(what, why), 5000);
}

// Answers whether the caller may go on and drop the document. Cancelling, or closing the box
// without a choice, answers no.
bool EditorWindow::maySpoilChanges() {
    if (editor_.undoStack().isClean()) return true;
    QMessageBox box(QMessageBox::Question, editorTitle(),
                    tr("変更が保存されていません。保存しますか？"), QMessageBox::NoButton, this);
    QPushButton* yes = box.addButton(tr("保存する(&S)"), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(tr("保存しない(&N)"), QMessageBox::DestructiveRole);
    box.addButton(tr("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.exec();
    // A save that fails, or whose file dialog is cancelled, also answers no, so the changes stay
    // in the editor.
    if (box.clickedButton() == yes) return save();
    return box.clickedButton() == no;
}

bool EditorWindow::save() { return path_.isEmpty() ? saveAs() : saveTo(path_); }

bool EditorWindow::saveAs() {
    const QString start = path_.isEmpty() ? danceFolder() + QStringLiteral("/NEW.DNC") : path_;
    QString path = QFileDialog::getSaveFileName(this, editorTitle(), start,
                                                tr("ダンスファイル (*.DNC *.dnc)"));
    if (path.isEmpty()) return false;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".DNC");
    return saveTo(path);
}

// Writes the document and makes path the dance's file. On failure path_ and the modified state
// stay as they were, so the user can try again or choose another name.
bool EditorWindow::saveTo(const QString& path) {
    const QString problem = SaveDance(path, editor_.document());
    if (!problem.isEmpty()) {
        Tell(this, tr("保存できません。\n") + problem);
        return false;
    }
    // Must be worked out before path_ is overwritten. A different path may mean a different
    // folder, whose bitmaps then have to be listed and loaded anew.
    const bool moved = QFileInfo(path).absoluteFilePath() != path_;
    path_ = QFileInfo(path).absoluteFilePath();
    editor_.markSaved();
    if (moved) refreshSheetChoices();
    // Called directly because cleanChanged comes only when the clean state changes; saving an
    // unchanged dance under a new name alters just the title.
    refreshTitle();
    statusBar()->showMessage(tr("保存しました。"), 3000);
    return true;
}

void EditorWindow::openDialog() {
    if (!maySpoilChanges()) return;
    const QString path = QFileDialog::getOpenFileName(this, editorTitle(), danceFolder(),
                                                      tr("ダンスファイル (*.DNC *.dnc)"));
    if (!path.isEmpty()) openPath(path);
}

void EditorWindow::newDance() {
    if (!maySpoilChanges()) return;
    // Taken before openPath clears path_, after which danceFolder would give the current directory
    // instead.
    const QString folder = danceFolder();
    openPath({});
    // Makes the old dance's folder the current directory, so the new dance finds its pictures
    // there. openPath has already listed the former directory, so the choices are read once more.
    QDir::setCurrent(folder);
    refreshSheetChoices();
}

// The help opens in the family's help window, beside the editor and not owned by it.
void EditorWindow::showHelp() {
    const QString file = pyon::helpFileFor(programFolder_, QStringLiteral("PYONEDIT.HLP"));
    if (!pyon::HelpWindow::showFile(file, tr("ダンスエディタのヘルプ")))
        Tell(this, tr("ヘルプファイルが読めません。\n%1").arg(file));
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    // An ignored close event keeps the window open, and the help window is left alone as well.
    if (!maySpoilChanges()) return event->ignore();
    // The help stands on its own, so it would keep the program running after the editor.
    if (pyon::HelpWindow* help = pyon::HelpWindow::current()) help->close();
    event->accept();
}

}  // namespace pyonedit
