#pragma once

#include <QByteArray>
#include <QDialog>
#include <memory>

#include "platform/Services.h"
#include "settings/Settings.h"

class QListWidget;
class QPushButton;

namespace pyon {

class ProfileStore;
class PatternListing;

// The companion link dialog FRMFUWA: the companion's motion patterns, a try-out and
// saving the choice as MousePattern. The patterns are listed on a thread of the dialog's
// own, so a companion that is slow, hangs or never ends its list holds neither the dialog
// nor the clock.
class Form5 : public QDialog {
    Q_OBJECT
  public:
    Form5(Settings& settings, ProfileStore& profile, CompanionLink& companions,
          QWidget* parent = nullptr);
    ~Form5() override;

    // True once the listing has ended (the end mark, no reply, the bound, or no companion).
    bool listingDone() const { return listingDone_; }

    QListWidget* ListPattern = nullptr;
    QPushButton* Action = nullptr;  // "動作テスト"
    QPushButton* Setup = nullptr;   // "設定を保存"
    QPushButton* exit = nullptr;    // "キャンセル"

  signals:
    void listingFinished();

  private:
    void addPattern(const QByteArray& name);
    void ActionClick();
    void SetupClick();

    Settings& settings_;
    ProfileStore& profile_;
    CompanionLink& companions_;
    std::unique_ptr<PatternListing> listing_;
    bool listingDone_ = false;
    bool userSelected_ = false;
};

// Opens the companion link dialog modally over `parent` (the settings dialog, which has
// checked that the companion runs).
void openCompanionDialog(Settings& settings, ProfileStore& profile, CompanionLink& companions,
                         QWidget* parent);

}  // namespace pyon
