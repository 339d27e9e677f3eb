#pragma once

#include <QString>

namespace pyon {

// The folder of the running executable (/proc/self/exe), without a trailing "/".
QString findProgramFolder();

}  // namespace pyon
