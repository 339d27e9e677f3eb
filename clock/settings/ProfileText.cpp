#include "settings/ProfileText.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pyon {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Case is folded for ASCII letters only: bytes of Shift-JIS characters stay as they are.
char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool sameName(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    }
    return true;
}

QByteArrayView trimBlanks(QByteArrayView text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from])) ++from;
    while (to > from && isBlank(text[to - 1])) --to;
    return text.sliced(from, to - from);
}

// One line of the file: its text without the line end, and where the next line starts.
// Lines end at LF; a CR right before it (or at the very end of the file) belongs to the
// line end, so CRLF and bare LF files read alike.
struct Line {
    qsizetype begin = 0;
    qsizetype next = 0;
    bool terminated = false;  // ends in LF (the file's last line may not)
    QByteArrayView text;
};

class Lines {
  public:
    explicit Lines(QByteArrayView file) : file_(file) {}

    bool nextLine(Line& line) {
        if (pos_ >= file_.size()) return false;
        const char* start = file_.data() + pos_;
        const void* lf = std::memchr(start, '\n', size_t(file_.size() - pos_));
        qsizetype end = lf ? static_cast<const char*>(lf) - file_.data() : file_.size();
        line.begin = pos_;
        line.terminated = lf != nullptr;
        line.next = lf ? end + 1 : end;
        qsizetype textEnd = end;
        if (textEnd > pos_ && file_[textEnd - 1] == '\r') --textEnd;
        line.text = file_.sliced(pos_, textEnd - pos_);
        pos_ = line.next;
        return true;
    }

  private:
    QByteArrayView file_;
    qsizetype pos_ = 0;
};

// The name of a section line ("[name]", blanks around allowed), or nothing.
std::optional<QByteArrayView> sectionName(QByteArrayView text) {
    QByteArrayView trimmed = trimBlanks(text);
    if (trimmed.isEmpty() || trimmed[0] != '[') return std::nullopt;
    QByteArrayView rest = trimmed.sliced(1);
    qsizetype close = rest.indexOf(']');
    return trimBlanks(close < 0 ? rest : rest.first(close));
}

// A key line is "key=value" that is not a comment; lines without "=" are left alone.
struct KeyLine {
    QByteArrayView name;
    QByteArrayView value;
};

std::optional<KeyLine> parseKeyLine(QByteArrayView text) {
    qsizetype eq = text.indexOf('=');
    if (eq < 0) return std::nullopt;
    QByteArrayView name = trimBlanks(text.first(eq));
    if (!name.isEmpty() && name[0] == ';') return std::nullopt;
    return KeyLine{name, text.sliced(eq + 1)};
}

constexpr QByteArrayView kCrLf = "\r\n";

// Closes a last line that has no LF. A CR already there is that line's end as the
// reader sees it, so only the LF is added; a CR LF after it would put the CR into
// the line's value.
void endLastLine(QByteArray& out) {
    if (out.isEmpty() || out.endsWith('\n')) return;
    if (out.endsWith('\r'))
        out.append('\n');
    else
        out.append(kCrLf);
}

void appendKeyLine(QByteArray& out, QByteArrayView key, QByteArrayView value) {
    out.append(key).append('=').append(value).append(kCrLf);
}

}  // namespace

std::optional<QByteArray> findProfileValue(QByteArrayView file, QByteArrayView section,
                                           QByteArrayView key) {
    Lines lines(file);
    Line line;
    bool inSection = false;
    while (lines.nextLine(line)) {
        std::optional<QByteArrayView> name = sectionName(line.text);
        if (name) {
            // Only the first matching section counts: its end is the end of the search.
            if (inSection) return std::nullopt;
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection) continue;
        std::optional<KeyLine> entry = parseKeyLine(line.text);
        if (entry && sameName(entry->name, key)) {
            QByteArrayView value = entry->value;
            qsizetype nul = value.indexOf('\0');
            return (nul < 0 ? value : value.first(nul)).toByteArray();
        }
    }
    return std::nullopt;
}

QByteArray setProfileValue(QByteArrayView file, QByteArrayView section, QByteArrayView key,
                           QByteArrayView value) {
    Lines lines(file);
    Line line;
    bool inSection = false;
    // Where a new key line goes: after the section's last key line, or after the
    // section line itself; blank lines and comments below the last key stay below it.
    std::optional<Line> insertAfter;
    while (lines.nextLine(line)) {
        std::optional<QByteArrayView> name = sectionName(line.text);
        if (name) {
            if (inSection) break;
            inSection = sameName(*name, section);
            if (inSection) insertAfter = line;
            continue;
        }
        if (!inSection) continue;
        std::optional<KeyLine> entry = parseKeyLine(line.text);
        if (!entry) continue;
        if (sameName(entry->name, key)) {
            QByteArray out;
            out.reserve(file.size() + key.size() + value.size() + 3);
            out.append(file.first(line.begin));
            appendKeyLine(out, key, value);
            out.append(file.sliced(line.next));
            return out;
        }
        insertAfter = line;
    }

    QByteArray out;
    out.reserve(file.size() + section.size() + key.size() + value.size() + 8);
    if (insertAfter) {
        out.append(file.first(insertAfter->next));
        if (!insertAfter->terminated) endLastLine(out);
        appendKeyLine(out, key, value);
        out.append(file.sliced(insertAfter->next));
        return out;
    }
    out.append(file);
    endLastLine(out);
    out.append('[').append(section).append(']').append(kCrLf);
    appendKeyLine(out, key, value);
    return out;
}

bool isWritableProfileKey(QByteArrayView key) {
    if (key.isEmpty() || trimBlanks(key).size() != key.size()) return false;
    if (key[0] == '[' || key[0] == ';') return false;
    for (char c : key) {
        if (c == '=' || c == '\r' || c == '\n' || c == '\0') return false;
    }
    return true;
}

bool isWritableProfileValue(QByteArrayView value) {
    // A line end inside a value would start new lines (even a new section) in the
    // file, and a NUL would cut the value short for every reader.
    for (char c : value) {
        if (c == '\r' || c == '\n' || c == '\0') return false;
    }
    return true;
}

int16_t parseProfileInt(QByteArrayView text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    // Unsigned arithmetic wraps, so however many digits there are the low 16 bits
    // come out as those of the true value.
    uint32_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10u + uint32_t(text[i] - '0');
        ++i;
    }
    if (negative) value = 0u - value;
    return int16_t(uint16_t(value & 0xFFFFu));
}

int32_t parseRoundedPosition(QByteArrayView text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    auto isDigit = [&](qsizetype at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };

    // Far beyond any screen the whole part only needs to stay beyond it.
    constexpr int64_t kCap = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t whole = 0;
    while (isDigit(i)) {
        whole = std::min(kCap, whole * 10 + (text[i] - '0'));
        ++i;
    }
    // The fraction is rounded on its digits, so no binary fraction gets in the way
    // of a half: the first digit decides, the rest only tells a half from more.
    int firstFraction = 0;
    bool moreThanFirst = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (isDigit(i)) firstFraction = text[i++] - '0';
        while (isDigit(i)) moreThanFirst |= text[i++] != '0';
    }
    bool up = firstFraction > 5 || (firstFraction == 5 && (moreThanFirst || whole % 2 == 1));
    if (up) whole = std::min(kCap, whole + 1);

    int64_t result = negative ? -whole : whole;
    result = std::clamp<int64_t>(result, std::numeric_limits<int32_t>::min(),
                                 std::numeric_limits<int32_t>::max());
    return int32_t(result);
}

}  // namespace pyon
