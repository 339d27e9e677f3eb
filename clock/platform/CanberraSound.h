#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "platform/Services.h"

namespace pyon {

// SndPlaySound with flags 1 through libcanberra's PulseAudio driver. Plays and returns
// at once, but for a helper that must be ended first and does not end when told (then
// up to 2 s, see end()); a new sound cancels the one still playing. An empty file name, or a file
// libcanberra cannot play (missing, unreadable, or a format it does not read such as
// float samples), plays the default sound instead: the sound theme's "message" event,
// since the theme's "bell" is silent on Debian.
//
// The sounds are played by the program's helper `pyon-sound` (clock/sound/), started at
// the first sound with no shell and no arguments and handed each file name on its
// standard input: the sound server's client library, once loaded, stays in a process
// for good, and the clock does not carry it. Once nothing has been asked for
// `idleCloseMs`, the helper's input is closed: it lets its sound end, lets the sound
// server go and ends, since a connection left open wakes its process whenever the server
// has news. A sound asked while a helper still finishes an old one ends that helper.
// Starting the helper makes a first sound about 20 ms later than libcanberra loaded into
// the clock itself did; `prepare`, called shortly before a strike, takes that back.
class CanberraSound : public SoundPlayer {
  public:
    // `helper`: the path of pyon-sound; `findProgramFolder() + "/pyon-sound"` by default.
    explicit CanberraSound(int idleCloseMs = 10000, QString helper = {});
    ~CanberraSound() override;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    void SndPlaySound(const QByteArray& file) override;
    // Starts the helper (it connects to the sound server) ahead of a sound.
    void prepare() override;

    static constexpr const char* kDefaultEvent = "message";

  private:
    struct Helper;
    bool start();
    void letGo();
    void ended(Helper* helper);
    static void end(std::unique_ptr<Helper>& helper);

    QString helper_;
    std::unique_ptr<Helper> playing_;  // the helper taking the sounds
    std::unique_ptr<Helper> ending_;   // a helper whose input is closed, finishing its sound
    QObject owner_;                    // receiver of the timer's and the helpers' notifications
    QTimer idle_;  // closes the helper's input once nothing has played for a while
};

}  // namespace pyon
