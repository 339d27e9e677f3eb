#pragma once

#include <QByteArray>
#include <QObject>
#include <cstdint>

#include "platform/Services.h"

struct ca_context;

namespace pyon {

// SndPlaySound with flags 1 through libcanberra's PulseAudio driver. Plays and returns
// at once; a new sound cancels the one still playing. An empty file name, or a file
// libcanberra cannot play (missing, unreadable, or a format it does not read such as
// float samples), plays the default sound instead: the sound theme's "message" event,
// since the theme's "bell" is silent on Debian.
class CanberraSound : public SoundPlayer {
  public:
    CanberraSound();
    ~CanberraSound() override;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    void SndPlaySound(const QByteArray& file) override;

    static constexpr const char* kDefaultEvent = "message";

  private:
    static void finished(ca_context* context, uint32_t id, int error, void* self);
    bool open();
    void playDefault();

    ca_context* context_ = nullptr;
    uint32_t lastId_ = 0;  // the sound started last; only its failure brings the default
    bool lastIsDefault_ = false;
    QObject mainThread_;  // failures reported on libcanberra's thread are handled here
};

}  // namespace pyon
