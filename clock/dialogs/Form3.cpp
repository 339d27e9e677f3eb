#include "dialogs/Form3.h"

namespace pyon {

Form3::Form3(Settings& settings, SoundPlayer& sound, QWidget* parent)
    : QDialog(parent), settings_(settings), sound_(sound) {}

Form3::~Form3() = default;

void Form3::Drive1Change() {}
void Form3::Dir1Change(const QByteArray&) {}
void Form3::File1Click(QListWidgetItem*) {}
void Form3::Command1Click() {}
void Form3::Command3Click() {}
QByteArray Form3::text1Bytes() const { return {}; }

std::optional<QByteArray> ChooseWaveFile(Settings& settings, SoundPlayer& sound, QWidget* parent) {
    Form3 dialog(settings, sound, parent);
    dialog.exec();
    return dialog.chosen();
}

}  // namespace pyon
