#pragma once

#include <QByteArray>
#include <QDialog>
#include <optional>

#include "platform/Services.h"
#include "settings/Settings.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace pyon {

// The wave file chooser WAVESEL: drives, the folder tree and the "*.wav" files of the
// chosen folder, a name box, a try-out button and the confirmation. It writes
// AlarmWaveFile in memory, never the profile.
class Form3 : public QDialog {
    Q_OBJECT
  public:
    Form3(Settings& settings, SoundPlayer& sound, QWidget* parent = nullptr);
    ~Form3() override;

    // The text confirmed with "決定" (also put into AlarmWaveFile); nothing after "戻る".
    const std::optional<QByteArray>& chosen() const { return chosen_; }

    QComboBox* Drive1 = nullptr;
    QListWidget* File1 = nullptr;
    QListWidget* Dir1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;  // "鳴らしてみる"
    QPushButton* Command2 = nullptr;  // "戻る"
    QPushButton* Command3 = nullptr;  // "決定"

  private:
    void Drive1Change();
    void Dir1Change(const QByteArray& folder);
    void File1Click(QListWidgetItem* item);
    void Command1Click();
    void Command3Click();
    QByteArray text1Bytes() const;

    Settings& settings_;
    SoundPlayer& sound_;
    QByteArray folder_;       // Dir1's folder, as the file system's bytes
    QByteArray clickedPath_;  // the bytes behind Text1 after a click, for names that are not UTF-8
    std::optional<QByteArray> chosen_;
};

// Opens the chooser modally over `parent` (the settings dialog). Answers the confirmed text,
// which the caller shows in its WaveFile label; AlarmWaveFile is already set then.
std::optional<QByteArray> chooseWaveFile(Settings& settings, SoundPlayer& sound, QWidget* parent);

}  // namespace pyon
