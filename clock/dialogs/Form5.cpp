#include "dialogs/Form5.h"

namespace pyon {

class PatternListing {};

Form5::Form5(Settings& settings, ProfileStore& profile, CompanionLink& companions, QWidget* parent)
    : QDialog(parent), settings_(settings), profile_(profile), companions_(companions) {}
Form5::~Form5() = default;
void Form5::addPattern(const QByteArray&) {}
void Form5::ActionClick() {}
void Form5::SetupClick() {}

void OpenCompanionDialog(Settings& settings, ProfileStore& profile, CompanionLink& companions,
                         QWidget* parent) {
    Form5 dialog(settings, profile, companions, parent);
    dialog.exec();
}

}  // namespace pyon
