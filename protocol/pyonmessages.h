#pragma once

// The window messages of the clock's family, and the classes and titles by which their
// windows are found. These numbers are fixed: the companions are other people's
// programs and answer exactly these.
#include <cstdint>

namespace pyonproto {

// The atoms the messages travel by.
inline constexpr const char* kMessageAtom = "_PYON_MESSAGE";
inline constexpr const char* kReplyAtom = "_PYON_REPLY";
inline constexpr const char* kBufferAtom = "_PYON_BUFFER";

// The clock's own window.
namespace pyonclock {
inline constexpr const char* kInstance = "pyonclock";  // WM_CLASS is (kInstance, kClass)
inline constexpr const char* kClass = "PyonClock";
inline constexpr const char* kTitle = "ぴょんぴょん時計";
// From the window-change watcher: "repaint yourself" (wParam 0, lParam 0).
inline constexpr uint32_t kRepaint = 0x000F;
}  // namespace pyonclock

// The きらきら companion, found by its class alone.
namespace kira {
inline constexpr const char* kClass = "TEMARI_ChildPyonPyon";
inline constexpr uint32_t kStart = 0x0C00;  // wParam: the clock's window (hourly) or 0
inline constexpr uint32_t kEnd = 0x0C01;
inline constexpr uint32_t kTick = 0x0C02;  // wParam: kStroke or kOtherTick
inline constexpr int32_t kStroke = 0;
inline constexpr int32_t kOtherTick = 2;
}  // namespace kira

// The ふわっふわりん companion, found by its class and title.
namespace fuwa {
inline constexpr const char* kClass = "TEMARI'S_FUWAFUWA";
inline constexpr const char* kTitle = "ぴょんぴょん";
inline constexpr uint32_t kPlay = 0x0464;         // the first user message plus 100
inline constexpr uint32_t kListRestart = 0x0FB8;  // start the listing from the first pattern
inline constexpr uint32_t kListNext = 0x0FB9;     // the next name, in _PYON_BUFFER
inline constexpr int32_t kListEnd = -1;           // kListNext's answer after the last name
inline constexpr int kNameBytes = 29;             // the most a companion writes of one name
inline constexpr int kNameReadBytes = 30;         // the most the clock reads of it
inline constexpr int kMostListed = 256;  // a listing stops here, whatever the companion says
}  // namespace fuwa

}  // namespace pyonproto
