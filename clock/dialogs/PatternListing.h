#pragma once

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/Services.h"
#include "pyonmessages.h"

class QObject;

namespace pyon {

// How long each 0x0FB9 waits for the companion's reply.
constexpr int kReplyWaitMs = 1000;

// Bytes of a listed name as the protocol hands them over: at most 30, up to a first zero
// byte, an incomplete UTF-8 sequence at the end dropped.
QByteArray patternName(const QByteArray& buffer);

// The listing of the ふわっふわりん companion's patterns: 0x0FB8, then 0x0FB9 until the
// end mark -1, a reply that does not come within kReplyWaitMs, or kMostListed names.
// It runs on a thread and an X connection of its own; `onName` and `onDone` are called on
// `receiver`'s thread, in order. Destroying the listing stops it within a fraction of a
// second.
class PatternListing {
  public:
    PatternListing(WindowId companion, QObject* receiver,
                   std::function<void(const QByteArray&)> onName, std::function<void()> onDone);
    ~PatternListing();
    PatternListing(const PatternListing&) = delete;
    PatternListing& operator=(const PatternListing&) = delete;

  private:
    void run(WindowId companion);

    QObject* receiver_;  // outlives the listing
    std::function<void(const QByteArray&)> onName_;
    std::function<void()> onDone_;
    std::atomic<bool> cancelled_{false};
    std::thread thread_;
};

}  // namespace pyon
