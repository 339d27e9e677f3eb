// The profile's reading and its read-modify-write. Input: a key length byte (its top bit
// puts the file beyond the store's size limit), a value length byte, the key, the value,
// then the file. Checks: the written value reads back, every other key of every section
// reads as before, a second write of the same changes nothing, and the store reads what
// the rules find, or defaults for a file over the limit.
#include <QList>

#include "FuzzCheck.h"
#include "settings/ProfileStore.h"
#include "settings/ProfileText.h"

using namespace pyon;

namespace {

constexpr QByteArrayView kSection = "PYON PYON CLOCK";

bool isBlank(char c) { return c == ' ' || c == '\t'; }
QByteArray Trimmed(QByteArrayView v) {
    qsizetype a = 0, b = v.size();
    while (a < b && isBlank(v[a])) ++a;
    while (b > a && isBlank(v[b - 1])) --b;
    return v.sliced(a, b - a).toByteArray();
}
bool SameFolded(const QByteArray& a, QByteArrayView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// Every section name and key name the file shows, roughly as the rules read them.
void Names(QByteArrayView file, QList<QByteArray>& sections, QList<QByteArray>& keys) {
    for (QByteArrayView line : QByteArray(file.data(), file.size()).split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QByteArray t = Trimmed(line);
        if (t.startsWith('[')) {
            qsizetype close = t.indexOf(']');
            const QByteArray name =
                Trimmed(QByteArrayView(t).sliced(1, (close < 0 ? t.size() : close) - 1));
            if (!sections.contains(name) && sections.size() < 8) sections << name;
        } else if (qsizetype eq = line.indexOf('='); eq >= 0) {
            const QByteArray name = Trimmed(line.first(eq));
            if (!keys.contains(name) && keys.size() < 24) keys << name;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool overLimit = (data[0] & 0x80) != 0;
    const size_t keyLength = data[0] % 32, valueLength = data[1] % 64;
    if (size < 2 + keyLength + valueLength) return 0;
    const char* p = reinterpret_cast<const char*>(data) + 2;
    const QByteArray key(p, qsizetype(keyLength));
    const QByteArray value(p + keyLength, qsizetype(valueLength));
    const QByteArrayView file(p + keyLength + valueLength,
                              qsizetype(size - 2 - keyLength - valueLength));

    const std::optional<QByteArray> found = findProfileValue(file, kSection, key);
    if (found) {
        FUZZ_CHECK(!found->contains('\0') && !found->contains('\n'),
                   "a value is one line, up to a NUL");
        (void)parseProfileInt(*found);
        (void)parseRoundedPosition(*found);
    }

    // The store reads the same through a file, or nothing beyond its size limit.
    static MemoryFile memory;
    memory.set(file.data(), size_t(file.size()), overLimit ? (1 << 20) + 1 : 0);
    ProfileStore store(QString::fromLatin1(memory.name()));
    const QByteArray text = store.readText(key, "<default>", 1000);
    if (overLimit)
        FUZZ_CHECK(text == "<default>", "a profile over the size limit reads as defaults");
    else
        FUZZ_CHECK(text == (found ? found->left(999) : QByteArray("<default>")),
                   "the store reads by the rules");

    if (!isWritableProfileKey(key) || !isWritableProfileValue(value)) return 0;
    const QByteArray after = setProfileValue(file, kSection, key, value);
    FUZZ_CHECK(findProfileValue(after, kSection, key) == value, "the written value reads back");
    FUZZ_CHECK(setProfileValue(after, kSection, key, value) == after,
               "writing it again changes nothing");

    QList<QByteArray> sections{kSection.toByteArray()}, keys;
    Names(file, sections, keys);
    for (const QByteArray& section : sections) {
        for (const QByteArray& other : keys) {
            if (SameFolded(section, kSection) && SameFolded(other, key)) continue;
            FUZZ_CHECK(
                findProfileValue(after, section, other) == findProfileValue(file, section, other),
                "a write changes no other key");
        }
    }
    return 0;
}
