// The frame both presenting references draw, the minimal xcb program and the Qt window: a
// 104 x 98 white picture with a black column that moves by one pixel per frame, so no two
// frames are alike.
#pragma once

#include <cstdint>

constexpr int kWidth = 104, kHeight = 98;

inline void DrawFrame(uint32_t* pixels, int frame) {
    for (int i = 0; i < kWidth * kHeight; ++i) pixels[i] = 0xffffffffu;
    const int column = frame % kWidth;
    for (int y = 0; y < kHeight; ++y) pixels[y * kWidth + column] = 0xff000000u;
}
