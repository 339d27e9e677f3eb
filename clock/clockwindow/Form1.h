#pragma once

#include <QWidget>

#include "startup/Program.h"

namespace pyon {

// The clock window. (Skeleton: the tick, the face and the mouse come next.)
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(Program& program, QWidget* parent = nullptr);
    // Runs the load handler, shows the window and returns when it has been closed.
    void showModally();

private:
    Program& program_;
};

}  // namespace pyon
