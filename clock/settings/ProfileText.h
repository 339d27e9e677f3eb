#pragma once

// The rules of the Windows profile layout, on the file's bytes in memory:
// finding a value, setting one, and reading integers and positions out of text.
// ProfileStore adds the file around them.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

namespace pyon {

// The value of the first matching key in the first matching section, or nothing
// when the section or the key is missing. Names match without regard to (ASCII) case.
// The value is everything after the first "=" up to the line end, blanks kept; a
// NUL byte ends it, as it ends the string the Windows functions hand back.
std::optional<QByteArray> findProfileValue(QByteArrayView file, QByteArrayView section,
                                           QByteArrayView key);

// The file with the key set to the value: an existing key line is replaced where it
// stands; otherwise the line goes after the last key line of the section, or a new
// section is added at the end of the file. Every other byte is kept.
QByteArray setProfileValue(QByteArrayView file, QByteArrayView section, QByteArrayView key,
                           QByteArrayView value);

// Whether a key and a value can be written without changing the file's structure.
bool isWritableProfileKey(QByteArrayView key);
bool isWritableProfileValue(QByteArrayView value);

// Leading blanks, an optional minus sign and the digits that follow, cut to 16 bits;
// no digits give 0.
int16_t parseProfileInt(QByteArrayView text);

// The leading decimal number of a text (blanks, sign, digits, fraction), rounded to
// the nearest whole number with halves going to the even one; nothing numeric gives 0.
int32_t parseRoundedPosition(QByteArrayView text);

}  // namespace pyon
