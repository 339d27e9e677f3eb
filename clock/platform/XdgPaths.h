#pragma once

#include <QString>

namespace pyon {

// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or relative; only paths from the
// root count, and without any the answer is empty.
QString xdgConfigHome();

}  // namespace pyon
