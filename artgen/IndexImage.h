#pragma once

#include <QRgb>
#include <array>
#include <cstdint>
#include <vector>

namespace artgen {

// The display's standard 16 colours, in the order the bitmaps store them.
enum Colour : uint8_t {
    Black = 0,
    DarkRed = 1,
    DarkGreen = 2,
    Olive = 3,
    DarkBlue = 4,
    Purple = 5,
    Teal = 6,
    LightGrey = 7,
    DarkGrey = 8,
    Red = 9,
    Green = 10,
    Yellow = 11,
    Blue = 12,
    Magenta = 13,
    Cyan = 14,
    White = 15,
};
extern const std::array<QRgb, 16> kPalette;

// Marks a pixel nothing has been drawn on yet; never reaches a written file.
constexpr uint8_t kClear = 0xFF;

// A picture as palette indices, rows top to bottom.
class IndexImage {
  public:
    IndexImage() = default;
    IndexImage(int width, int height, uint8_t fill);

    int width() const { return w_; }
    int height() const { return h_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    uint8_t at(int x, int y) const { return px_[size_t(y) * w_ + x]; }
    void set(int x, int y, uint8_t c) {
        if (contains(x, y)) px_[size_t(y) * w_ + x] = c;
    }
    void fillRect(int x, int y, int width, int height, uint8_t c);
    // Copies `src` with its top-left corner at (x, y); kClear pixels of `src` become `clearAs`.
    void paste(const IndexImage& src, int x, int y, uint8_t clearAs = kClear);

  private:
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> px_;
};

}  // namespace artgen
