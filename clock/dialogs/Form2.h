#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/Services.h"
#include "settings/Settings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace pyon {

class ProfileStore;

// What the settings dialog works on and whom it tells, all owned by the program.
struct SettingsDialogLinks {
    Settings& settings;
    ProfileStore& profile;
    int16_t& EditorLaunched;
    CompanionLink& companions;
    SoundPlayer& sound;               // for trying out wave files in the chooser
    std::function<bool()> loadDance;  // loads DncFile into the running clock's dance
    QString helpFile;                 // PYONCLOCK.HLP in the program's folder
    int twipsPerPixel = 15;
    // The clock window's top-left in pixels, counted from the primary monitor's corner.
    std::function<QPoint()> clockPlace;
    std::function<void(int16_t)> PyonSetTopMost;
    // Step 13 of a save: true keeps the clock above ordinary windows and raises it without
    // activating it; false makes it an ordinary window again.
    std::function<void(bool)> keepInFront;
    std::function<void()> settingsStored;  // the running clock takes up the new values
    std::function<void()> endProgram;      // ends the program at once, writing nothing
    std::function<void()> repaintClock;
};

// The settings dialog FRMSET: fills its controls from the in-memory settings, and only on
// "設定を保存(&S)" checks them, stores them and writes them to the profile.
class Form2 : public QDialog {
    Q_OBJECT
  public:
    explicit Form2(SettingsDialogLinks links, QWidget* parent = nullptr);
    ~Form2() override;

    // The dialog's place and size in pixels, as the twips of its design give them.
    QRect designGeometry() const;

    QGroupBox* Frame2 = nullptr;
    QLabel* WaveFile = nullptr;
    QCheckBox* AlarmCheck = nullptr;
    QPushButton* Command3 = nullptr;
    QCheckBox* TimeCheck = nullptr;
    QCheckBox* TimeBeepCheck = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* SetHH = nullptr;
    QLabel* hourLabel = nullptr;  // "時"; `static` in the design, a word C++ keeps for itself
    QLineEdit* SetMM = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QScrollBar* RingCountScroll = nullptr;
    QLabel* RingCount = nullptr;
    QGroupBox* Frame5 = nullptr;
    QCheckBox* DanceRndCheck = nullptr;
    QLabel* Label3 = nullptr;
    QScrollBar* DanceCountScroll = nullptr;
    QLabel* DanceCount = nullptr;
    QLabel* Label5 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QRadioButton* OptionForm1 = nullptr;
    QRadioButton* OptionForm2 = nullptr;
    QRadioButton* OptionForm3 = nullptr;
    QCheckBox* KiraCheck = nullptr;
    QCheckBox* MouseLinkCheck = nullptr;
    QPushButton* Command8 = nullptr;
    QCheckBox* DegitalCheck = nullptr;
    QCheckBox* SerialCheck = nullptr;
    QCheckBox* TopToWindowCheck = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command4 = nullptr;

  public slots:
    void done(int result) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void makeControls();
    void Form_Load();
    void AlarmCheckClick();
    void TimeCheckClick();
    void RingCountScrollChange(int value);
    void DanceCountScrollChange(int value);
    void Command1Click();
    void Command4Click();
    void Command5Click();
    void Command6Click();
    void Command7Click();
    void Command8Click();
    void Command3Click();

    // The three dialogs opened from here, each modal over this one.
    void openWaveChooser();
    void openDanceDialog();
    void openCompanionDialog();

    void tellWriteFailed();

    SettingsDialogLinks links_;
    QByteArray waveFileBytes_;  // what WaveFile shows, as the profile keeps it
    double ringCountShown_ = 0;
    int danceCountShown_ = 0;
};

// Opens the settings dialog modally over the clock window; returns when it has closed.
void openSettingsDialog(SettingsDialogLinks links, QWidget* clockWindow);

}  // namespace pyon
