#pragma once

#include <QString>

namespace pyon {

// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or relative.
QString XdgConfigHome();

}  // namespace pyon
