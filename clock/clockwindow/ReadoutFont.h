#pragma once

#include <QFont>
#include <QString>

namespace pyon {

// The first column right of the white field of the digital panel's sunken band: the
// read-out, written from x = 22, must end before it.
inline constexpr int kReadoutBandEnd = 96;

// The read-out's font: bold, a character cell (ascent plus descent) of 20 pixels, in
// "ＭＳ 明朝" or the installed Japanese face that stands for it, made smaller only when
// "HH:MM:SS" would not otherwise fit the band. `family` empty means the face is chosen here.
QFont readoutFontOf(const QString& family);

// The face chosen for the read-out: "ＭＳ 明朝" when installed, else a Mincho face with a
// real bold weight, else any Mincho, else any Japanese face (one with a bold weight first).
// Empty when no Japanese face is installed.
QString readoutFamily();

}  // namespace pyon
