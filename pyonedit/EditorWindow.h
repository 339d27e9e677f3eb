#pragma once

#include <QImage>
#include <QMainWindow>
#include <QTimer>

#include "DanceEditor.h"
#include "Preview.h"

class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace pyonedit {

// The editor's one window: the header texts, the frame sheet and its palette of poses,
// the strip of entries, and the preview that plays the dance as the clock would.
class EditorWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit EditorWindow(const QString& programFolder);

    // Opens `path` (a name relative to the current folder), or starts a new dance for
    // an empty path. A file that is not there yet becomes the name of the first save.
    void openPath(const QString& path);

    DanceEditor& editor() { return editor_; }
    QString filePath() const { return path_; }
    QImage currentFrame() const { return frame_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    QWidget* buildHeader();
    QWidget* buildPalette();
    QWidget* buildStrip();
    QWidget* buildPreview();

    bool maySpoilChanges();
    bool save();
    bool saveAs();
    bool saveTo(const QString& path);
    void openDialog();
    void newDance();
    void showHelp();

    Span selectedSpan() const;
    int insertPoint() const;
    void refused(const QString& what);

    void loadSheet();
    void refreshHeader();
    void refreshStrip();
    void refreshTitle();
    void refreshPreview();
    void showSelection(Span span);
    void refreshSheetChoices();
    QString danceFolder() const;
    void tick();
    void step();

    QString programFolder_;
    QString path_;
    DanceEditor editor_;
    QImage PyonData;
    QByteArray sheetName_;  // the picture name PyonData was loaded for
    QImage Watch;
    QImage frame_;
    PreviewPlayer player_;
    QTimer Timer1;
    int16_t ClockForm = 0;
    int currentPose_ = 2;
    bool syncing_ = false;
    bool playing_ = false;
    int highlighted_ = -1;  // the strip entry marked as playing

    QLineEdit* author_ = nullptr;
    QLineEdit* rights_ = nullptr;
    QLineEdit* remarks_ = nullptr;
    QLabel* authorBytes_ = nullptr;
    QLabel* rightsBytes_ = nullptr;
    QLabel* remarksBytes_ = nullptr;
    QComboBox* picture_ = nullptr;
    QLabel* pictureNote_ = nullptr;
    QButtonGroup* palette_ = nullptr;
    QListWidget* strip_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* previewNote_ = nullptr;
    QCheckBox* hands_ = nullptr;
    QAction* play_ = nullptr;
    QAction* loop_ = nullptr;
    QLabel* count_ = nullptr;
};

}  // namespace pyonedit
