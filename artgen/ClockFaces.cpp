#include "ClockFaces.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace artgen {
namespace {

constexpr int kW = 104, kH = 98;
// The hands turn about (50, 49), so the face is laid out around that pixel.
constexpr int kCx = 50, kCy = 49;

// Hand-made numerals, 4 pixels wide ("1" is 3) and 7 high: drawn pixel by pixel, so they
// stay crisp at a size no scaled font survives.
const std::array<std::array<const char*, 7>, 10> kDigits = {{
    {".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."},
    {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"},
    {".##.", "#..#", "...#", "..#.", ".#..", "#...", "####"},
    {"###.", "...#", "...#", ".##.", "...#", "...#", "###."},
    {"..#.", ".##.", "#.#.", "#.#.", "####", "..#.", "..#."},
    {"####", "#...", "###.", "...#", "...#", "#..#", ".##."},
    {".##.", "#...", "#...", "###.", "#..#", "#..#", ".##."},
    {"####", "...#", "..#.", "..#.", ".#..", ".#..", ".#.."},
    {".##.", "#..#", "#..#", ".##.", "#..#", "#..#", ".##."},
    {".##.", "#..#", "#..#", ".###", "...#", "...#", ".##."},
}};

int GlyphWidth(char d) { return int(std::string(kDigits[d - '0'][0]).size()); }

int NumeralWidth(const std::string& text) {
    int w = -1;
    for (char d : text) w += GlyphWidth(d) + 1;
    return w;
}

// Writes `number` centred on (cx, cy) in the face at `origin`.
void DrawNumeral(IndexImage& sheet, int ox, int oy, double cx, double cy, int number) {
    const std::string text = std::to_string(number);
    int x = ox + int(std::lround(cx - (NumeralWidth(text) - 1) / 2.0));
    const int y = oy + int(std::lround(cy - 3));
    for (char d : text) {
        const auto& glyph = kDigits[d - '0'];
        for (int j = 0; j < 7; ++j)
            for (int i = 0; glyph[j][i]; ++i)
                if (glyph[j][i] == '#') sheet.set(x + i, y + j, Black);
        x += GlyphWidth(d) + 1;
    }
}

// Screen angle of numeral n (clockwise from 3 o'clock, 12 at the top).
double NumeralAngle(int n) { return (n * 30 - 90) * std::numbers::pi / 180; }

constexpr double kDiscRadius = 48.5;

bool InDisc(int x, int y) {
    const double dx = x - kCx, dy = y - kCy;
    return dx * dx + dy * dy <= kDiscRadius * kDiscRadius;
}

void DrawRoundFace(IndexImage& sheet) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double dx = x - kCx, dy = y - kCy;
            const double d = std::sqrt(dx * dx + dy * dy);
            uint8_t c = Yellow;
            if (!InDisc(x, y))
                c = Black;
            else if (d > 47.5 || (d > 41.5 && d <= 42.5))
                c = DarkRed;
            else if (d > 42.5)
                c = Red;
            // A gloss on the rim where the light falls, upper left.
            const double a = std::atan2(dy, dx) * 180 / std::numbers::pi;  // -180..180
            if (d > 44.5 && d <= 46 && a > -160 && a < -110) c = White;
            if (d > 37 && d <= 39.5 && a > -143 && a < -127) c = White;
            sheet.set(x, y, c);
            sheet.set(x, y + kH, InDisc(x, y) ? Black : White);
        }
    for (int n = 1; n <= 12; ++n)
        DrawNumeral(sheet, 0, 0, kCx + 36 * std::cos(NumeralAngle(n)),
                    kCy + 36 * std::sin(NumeralAngle(n)), n);
}

// A bevel ring `e` pixels in from the edge of a w x h box: `lit` on the top and left
// sides, `shaded` on the bottom and right.
uint8_t Bevel(int x, int y, int w, int h, uint8_t lit, uint8_t shaded) {
    const int toLit = std::min(x, y), toShaded = std::min(w - 1 - x, h - 1 - y);
    return toLit <= toShaded ? lit : shaded;
}

int EdgeDistance(int x, int y, int w, int h) { return std::min({x, y, w - 1 - x, h - 1 - y}); }

void DrawSquareFace(IndexImage& sheet) {
    const int ox = kW;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t c = Yellow;
            switch (EdgeDistance(x, y, kW, kH)) {
                case 0:
                    c = Black;
                    break;
                case 1:
                    c = Bevel(x, y, kW, kH, White, DarkRed);
                    break;
                case 2:
                    c = Bevel(x, y, kW, kH, Red, DarkRed);
                    break;
                case 3:
                case 4:
                case 5:
                    c = Red;
                    break;
                case 6:
                    c = Bevel(x, y, kW, kH, DarkRed, Red);
                    break;
                case 7:
                    c = Bevel(x, y, kW, kH, Black, Olive);
                    break;
                default:
                    break;
            }
            sheet.set(ox + x, y, c);
        }
    // The numerals stand on a rectangle, where the rays from the centre meet it.
    for (int n = 1; n <= 12; ++n) {
        const double dx = std::cos(NumeralAngle(n)), dy = std::sin(NumeralAngle(n));
        const double t = std::min(std::abs(dx) > 1e-9 ? 37.5 / std::abs(dx) : 1e9,
                                  std::abs(dy) > 1e-9 ? 35.5 / std::abs(dy) : 1e9);
        DrawNumeral(sheet, ox, 0, kCx + t * dx, kCy + t * dy, n);
    }
}

// The read-out's text lies at (22, 70), a 20-pixel cell high and up to 73 wide (eight
// half-width Mincho characters with a synthesised bold); the band's white field holds it
// with a few pixels to spare.
constexpr int kBandLeft = 18, kBandTop = 68, kBandRight = 95, kBandBottom = 92;

void DrawDigitalPanel(IndexImage& sheet) {
    const int ox = kW, oy = kH;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t c = LightGrey;
            switch (EdgeDistance(x, y, kW, kH)) {
                case 0:
                    c = Bevel(x, y, kW, kH, White, Black);
                    break;
                case 1:
                    c = Bevel(x, y, kW, kH, White, DarkGrey);
                    break;
                default:
                    break;
            }
            // The band is sunk into the panel: dark above and left, light below and right.
            const int bx = x - (kBandLeft - 2), by = y - (kBandTop - 2);
            const int bw = kBandRight - kBandLeft + 5, bh = kBandBottom - kBandTop + 5;
            if (bx >= 0 && by >= 0 && bx < bw && by < bh) {
                switch (EdgeDistance(bx, by, bw, bh)) {
                    case 0:
                        c = Bevel(bx, by, bw, bh, DarkGrey, White);
                        break;
                    case 1:
                        c = Bevel(bx, by, bw, bh, Black, LightGrey);
                        break;
                    default:
                        c = White;
                        break;
                }
            }
            sheet.set(ox + x, oy + y, c);
        }
    // Four rivets in the corners hold the panel together.
    for (auto [rx, ry] : {std::pair{3, 3}, {99, 3}, {3, 93}, {99, 93}}) {
        sheet.set(ox + rx, oy + ry, White);
        sheet.set(ox + rx + 1, oy + ry, DarkGrey);
        sheet.set(ox + rx, oy + ry + 1, DarkGrey);
        sheet.set(ox + rx + 1, oy + ry + 1, Black);
    }
}

}  // namespace

IndexImage BuildClockFaces() {
    IndexImage sheet(2 * kW, 2 * kH, Black);
    DrawRoundFace(sheet);
    DrawSquareFace(sheet);
    DrawDigitalPanel(sheet);
    return sheet;
}

}  // namespace artgen
