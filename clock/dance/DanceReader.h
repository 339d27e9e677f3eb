#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace pyon {

// A dance file is read whole; anything bigger than this is "cannot be read". The largest
// honest file (five header items and 1001 numbers) is a few kilobytes.
constexpr qsizetype kMaxDanceFileBytes = 4 * 1024 * 1024;

// The bytes of a regular file of at most `maxBytes`, or nothing when the name is not a
// regular file (a folder, a device, a FIFO), is too big or cannot be read. Never blocks
// on a FIFO or a device.
std::optional<QByteArray> readRegularFile(const QByteArray& fileName, qsizetype maxBytes);

// Sequential reading of comma-separated items, as the old toolkit's Input # did it:
// - blanks (space, tab) before an item are skipped;
// - an item ends at a comma or at the end of a line (CR LF, a bare LF or a bare CR), and
//   that delimiter is used up with it; blanks at the end of an unquoted item are dropped;
// - an item that begins with a double quote runs to the next double quote, across commas
//   and line ends, without the quotes; whatever follows the closing quote up to the next
//   comma or line end is skipped; a quote never closed runs to the end of the data.
// Items are bytes; nothing is decoded.
class DanceReader {
  public:
    explicit DanceReader(QByteArray data);

    // True when no bytes are left: reading on would be reading past the end of the file.
    bool atEnd() const { return pos_ >= data_.size(); }

    // The next item; empty at the end of the data.
    QByteArray next();

  private:
    void skipLineEnd();

    QByteArray data_;
    qsizetype pos_ = 0;
};

// A pose number as the loader reads it: optional sign, digits, optional fraction (".5",
// "2." and "-0.50" count; exponents, inner blanks and hex do not), rounded to the nearest
// whole number with halves to the even neighbour. Values too large for 32 bits come back
// clamped, so the caller's range check still refuses them.
std::optional<int32_t> parseRoundedDecimal(const QByteArray& item);

}  // namespace pyon
