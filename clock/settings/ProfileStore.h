#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <utility>

namespace pyon {

// Reading single keys of the section "PYON PYON CLOCK".
class ProfileReader {
  public:
    virtual ~ProfileReader() = default;
    // The key's value cut to capacity - 1 bytes; the default when the file, section or key is
    // missing.
    virtual QByteArray readText(const QByteArray& key, const QByteArray& def, int capacity) = 0;
    // The key's value as a 16-bit integer; the default when the file, section or key is missing.
    virtual int16_t readInt(const QByteArray& key, int16_t def) = 0;
};

// Writing single keys of the same section.
class ProfileWriter {
  public:
    virtual ~ProfileWriter() = default;
    virtual bool write(const QByteArray& key, const QByteArray& value) = 0;
};

// The profile file PYONCLOCK.INI in the Windows profile layout, kept byte for byte.
// Reading never creates anything; a write replaces the file atomically under a lock,
// through the symbolic links the path is made of, so a linked profile stays linked.
// A file of more than a mebibyte reads as no file and is never replaced.
class ProfileStore : public ProfileReader, public ProfileWriter {
  public:
    explicit ProfileStore(QString path);

    // $XDG_CONFIG_HOME/pyonclock/PYONCLOCK.INI, or ~/.config/pyonclock/PYONCLOCK.INI; only
    // paths from the root count, and without any the path is empty (defaults, no writes).
    static QString defaultPath();

    QByteArray readText(const QByteArray& key, const QByteArray& def, int capacity) override;
    int16_t readInt(const QByteArray& key, int16_t def) override;
    // Sets the key to the value; answers false when the file could not be written,
    // in which case the old file is left whole. A key or value that would add lines of
    // its own (a line end or a NUL in it) is refused the same way.
    bool write(const QByteArray& key, const QByteArray& value) override;
    // Sets several keys, in the order given, in one replacement of the file: it comes out
    // as the single writes one after another would leave it, or stays as it was.
    bool write(const QList<std::pair<QByteArray, QByteArray>>& entries);

    const QString& path() const { return path_; }
    // The file a write replaces: path() with its symbolic links followed (the path itself
    // when they cannot be).
    QString writtenPath() const;

  private:
    // The file's bytes, read again only when the file has changed since the last read;
    // nothing when it is missing or unreadable.
    const std::optional<QByteArray>& file();

    QString path_;
    std::optional<struct stat> cached_;
    std::optional<QByteArray> bytes_;
};

// The integer form the profile keeps: a leading blank when not negative (" 20", "-1").
QByteArray profileInteger(int32_t value);

}  // namespace pyon
