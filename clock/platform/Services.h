#pragma once

#include <QByteArray>
#include <cstdint>

namespace pyon {

// A window is a 32-bit X window id (the client window, not the manager's frame).
using WindowId = uint32_t;

// SndPlaySound with flags 1: asynchronous; a new sound cancels the one playing;
// an empty or unplayable file plays the system's default sound.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    virtual void SndPlaySound(const QByteArray& file) = 0;
    // A sound is likely within a few seconds: a player that takes a while to get ready
    // may get ready now, so the sound is not late. Nothing is heard.
    virtual void prepare() {}
};

// Whether serial port COMn (n = 1..9) is held open by another program,
// answered without opening or locking the port.
class SerialPorts {
  public:
    virtual ~SerialPorts() = default;
    virtual bool isHeldOpen(int n) = 0;
};

// The companion programs, reached by window messages on the X display.
class CompanionLink {
  public:
    virtual ~CompanionLink() = default;
    // The first window whose class is `windowClass` (and title `title` when one is given),
    // 0 when there is none.
    virtual WindowId FindWindow(const QByteArray& windowClass, const QByteArray* title) = 0;
    // Sends a message without waiting for a reply, so a hung companion cannot stall the clock.
    virtual void SendMessage(WindowId to, uint32_t message, int32_t wParam, int32_t lParam) = 0;
};

// The hook library's exports as the clock calls them (libpyonhook.so). A missing library
// does nothing and answers 0.
class HookLink {
  public:
    virtual ~HookLink() = default;
    virtual void PyonSetTopMost(int16_t flag) = 0;
    virtual void PyonHookStart(WindowId clockWindow) = 0;
    // Writes a dance file's path into a 255-byte buffer; answers its length, or 0.
    virtual int16_t GetDanceFileName(WindowId window, char* buffer255) = 0;
};

}  // namespace pyon
