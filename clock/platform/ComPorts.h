#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <array>
#include <chrono>
#include <cstdint>

#include "platform/Services.h"

namespace pyon {

// The serial ports COM1..COM9 as Linux devices: COMn is /dev/ttyS(n-1). A port is held
// when a UUCP lock file names a live process, when /proc/locks holds a lock on the
// device, or when another process has the device open. The device itself is never
// opened or locked; a port the system cannot report on (no such device, /proc not
// readable) counts as free.
//
// PYON_COM_DEVICES="COM2=/dev/pts/5,COM3=/dev/ttyUSB0" replaces the mapping: only the
// ports named there exist. PYON_COM_LOCK_DIR replaces the lock folder /var/lock.
//
// Which processes have a device open is found by reading the links of every open file
// of every process in /proc, which is slow on a busy machine; inotify tells when a
// port's device is opened or closed, so that scan is made again only after that happened
// (and every time for a device that cannot be watched).
class ComPorts : public SerialPorts {
  public:
    // One look at the system answers all nine ports; it is reused for `snapshotLife`,
    // so the nine questions of one ComPortsFree cost a single look.
    explicit ComPorts(std::chrono::milliseconds snapshotLife = std::chrono::milliseconds(100));
    ~ComPorts() override;
    ComPorts(const ComPorts&) = delete;
    ComPorts& operator=(const ComPorts&) = delete;
    bool isHeldOpen(int n) override;

    QByteArray devicePath(int n) const { return devices_[size_t(n - 1)]; }

  private:
    void takeSnapshot();
    // Whether a port's device may have been opened or closed since the last scan.
    bool openFilesMayHaveChanged(const std::array<QByteArray, 9>& canonical);

    std::array<QByteArray, 9> devices_;
    QByteArray lockDir_;
    std::chrono::milliseconds snapshotLife_;
    std::chrono::steady_clock::time_point snapshotTime_{};
    bool haveSnapshot_ = false;
    std::array<bool, 9> held_{};
    std::array<bool, 9> openElsewhere_{};  // what the last scan of /proc found
    int inotify_ = -1;
    std::array<int, 9> watches_;         // -1: not watched
    std::array<QByteArray, 9> watched_;  // the device each watch was set on
};

// The device mapping PYON_COM_DEVICES describes (see above); empty paths are no port.
std::array<QByteArray, 9> comDeviceMapping(const QByteArray& environment, bool isSet);

// Whether a UUCP lock file's contents (ten-character ASCII pid, or a 4-byte binary pid
// of the old style) name a live process other than this one.
bool lockFileNamesLiveProcess(const QByteArray& contents);

// Whether the text of /proc/locks holds a lock on the file with this device and inode.
bool procLocksHold(const QByteArray& procLocks, dev_t device, ino_t inode);

}  // namespace pyon
