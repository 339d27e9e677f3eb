#pragma once

#include <QDialog>

namespace pyonedit {

// The editor's help page: the plain text of PYONEDIT.HLP, read only.
class HelpWindow : public QDialog {
    Q_OBJECT
  public:
    HelpWindow(const QString& helpFile, QWidget* parent);
};

}  // namespace pyonedit
