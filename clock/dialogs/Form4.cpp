#include "dialogs/Form4.h"

namespace pyon {

Form4::Form4(DanceDialogContext context, QWidget* parent) : QDialog(parent), context_(context) {}
Form4::~Form4() = default;
bool Form4::eventFilter(QObject* watched, QEvent* event) {
    return QDialog::eventFilter(watched, event);
}
void Form4::ShowDanceInfo(const QByteArray&) {}
void Form4::FileListClick() {}
void Form4::Command1Click() {}
void Form4::Command3Click() {}
QByteArray Form4::selectedName() const { return {}; }
QString FindDanceEditor(const QString&) { return {}; }

void OpenDanceDialog(DanceDialogContext context, QWidget* parent) {
    Form4 dialog(context, parent);
    dialog.exec();
}

}  // namespace pyon
