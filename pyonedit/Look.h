#pragma once

#include <QColor>

class QWidget;

namespace pyonedit {

// The dialogs' dark green (red 0, green 128, blue 0) with white text.
QColor LookGreen();
// Gives a window and everything in it the family's look.
void ApplyLook(QWidget* window);

}  // namespace pyonedit
