#pragma once

// The random dance file picker: one *.DNC file of a folder, each with equal chance.
#include <cstdint>

namespace pyonhook {

// The library's random generator: linear congruential, 32-bit state, 15-bit results.
class DanceRandom {
  public:
    explicit DanceRandom(uint16_t seed) : state_(seed) {}
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return int((state_ >> 16) & 0x7fff);
    }

  private:
    uint32_t state_;
};

// The caller's buffer: 255 bytes, so a path of at most 254 bytes and its zero byte.
inline constexpr int kDanceBufferSize = 255;

// Picks a dance file from the folder of `libraryPath` (cut back to its last "/", which
// stays) with the generator seeded from the low 16 bits of `now`, and writes the path
// into `buffer`. Answers the path's length; 0, with the buffer untouched, when the folder
// holds no dance file or the path would not fit.
int16_t pickDanceFile(const char* libraryPath, int64_t now, char* buffer);

}  // namespace pyonhook
