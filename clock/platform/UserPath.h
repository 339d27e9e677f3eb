#pragma once

#include <QString>

namespace pyon {

// A path the user gave (on the command line, in the environment), made absolute against
// the folder that was current when it was called, by plain string work on what getcwd
// answers. Qt's file classes are no use here: they take a leading ":" for their resource
// prefix and leave ":x" as it is, while open() would find it in whatever folder is
// current later. Empty when the current folder cannot be told.
QString absoluteUserPath(const QString& path);

}  // namespace pyon
