#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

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
// Reading never creates anything; a write replaces the file atomically under a lock.
class ProfileStore : public ProfileReader, public ProfileWriter {
  public:
    explicit ProfileStore(QString path);

    // $XDG_CONFIG_HOME/pyonclock/PYONCLOCK.INI, or ~/.config/pyonclock/PYONCLOCK.INI.
    static QString defaultPath();

    QByteArray readText(const QByteArray& key, const QByteArray& def, int capacity) override;
    int16_t readInt(const QByteArray& key, int16_t def) override;
    // Sets the key to the value; answers false when the file could not be written,
    // in which case the old file is left whole. A key or value that would add lines of
    // its own (a line end or a NUL in it) is refused the same way.
    bool write(const QByteArray& key, const QByteArray& value) override;

    const QString& path() const { return path_; }

  private:
    QString path_;
};

// The integer form the profile keeps: a leading blank when not negative (" 20", "-1").
QByteArray ProfileInteger(int32_t value);

}  // namespace pyon

// The load and the print-out were declared here before the settings had their table;
// start-up still finds them through this header.
#include "settings/SettingsTable.h"
