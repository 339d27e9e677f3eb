#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "settings/Settings.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace pyon {

class ProfileStore;

// What the dance file dialog works with, all owned by the program.
struct DanceDialogContext {
    Settings& settings;
    ProfileStore& profile;
    // Load dance: reads the file named by settings.DncFile into the running clock's dance;
    // false only for a file of another format version.
    std::function<bool()> loadDance;
    int16_t& EditorLaunched;
};

// The dance file dialog FRMDANCE: the "*.dnc" files of the current folder, the header of
// the selected one, saving the choice and starting the dance editor.
class Form4 : public QDialog {
    Q_OBJECT
  public:
    Form4(DanceDialogContext context, QWidget* parent = nullptr);
    ~Form4() override;

    QGroupBox* Frame1 = nullptr;
    QListWidget* FileList = nullptr;
    QPushButton* Command1 = nullptr;  // "設定を保存"
    QPushButton* Command2 = nullptr;  // "取消"
    QPushButton* Command3 = nullptr;  // "ダンスエディタを起動"
    QLabel* bt1 = nullptr;            // the picture button, raised
    QLabel* bt2 = nullptr;            // the same, pressed
    QGroupBox* Frame2 = nullptr;
    QLabel* DncName = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLabel* DncCopyright = nullptr;
    QGroupBox* Frame4 = nullptr;
    QLabel* DncMemo = nullptr;
    QGroupBox* Frame5 = nullptr;
    QLabel* DncVersion = nullptr;
    QGroupBox* Frame6 = nullptr;
    QLabel* NowDncFile = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowDanceInfo(const QByteArray& fileName);
    void FileListClick();
    void Command1Click();
    void Command3Click();
    QByteArray selectedName() const;

    QWidget* pressArea_ = nullptr;  // takes the picture button's press and release
    DanceDialogContext context_;
    QByteArray keptDncFile_;
};

// The dance editor in `folder`: a regular, readable file named pyonedit or pyonedit.exe in
// any mix of case; empty when there is none.
QString findDanceEditor(const QString& folder);

// Opens the dance file dialog modally over `parent` (the settings dialog). Afterwards
// context.EditorLaunched tells whether the editor was started, and then the settings
// dialog closes too.
void openDanceDialog(DanceDialogContext context, QWidget* parent);

}  // namespace pyon
