#pragma once

#include <QByteArray>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "platform/Services.h"

struct ca_context;

namespace pyon {

struct Canberra;

// SndPlaySound with flags 1 through libcanberra's PulseAudio driver. Plays and returns
// at once: libcanberra is called on a thread of its own, in the order of the calls; a
// new sound cancels the one still playing. An empty file name, or a file
// libcanberra cannot play (missing, unreadable, or a format it does not read such as
// float samples), plays the default sound instead: the sound theme's "message" event,
// since the theme's "bell" is silent on Debian.
//
// The connection to the sound server is made at the first sound and closed again once
// nothing has played for `idleCloseMs`: a connection left open wakes the clock whenever
// the server has news, which other programs' sounds give it.
class CanberraSound : public SoundPlayer {
  public:
    explicit CanberraSound(int idleCloseMs = 10000);
    ~CanberraSound() override;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    void SndPlaySound(const QByteArray& file) override;

    static constexpr const char* kDefaultEvent = "message";

  private:
    static void finished(ca_context* context, uint32_t id, int error, void* self);
    // These run on the sound thread, and only they touch what follows them.
    void play(const QByteArray& file);
    bool open();
    void playDefault();
    void closeWhenQuiet();

    const Canberra* ca_ = nullptr;  // the library, loaded at the first sound
    ca_context* context_ = nullptr;
    uint32_t lastId_ = 0;  // the sound started last; only its failure brings the default
    bool lastIsDefault_ = false;
    int idleCloseMs_;
    // Closes the connection once nothing has played for a while; made on the sound thread.
    std::unique_ptr<QTimer> idle_;
    QThread thread_;
    QObject onThread_;  // lives on the sound thread: the calls and libcanberra's reports go to it
};

}  // namespace pyon
