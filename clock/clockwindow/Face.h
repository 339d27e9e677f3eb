#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/TimeSource.h"

namespace pyon {

// Degrees, clockwise from 3 o'clock, -90 pointing to 12.
struct HandAngleSet {
    double HourAngle = 0;
    double MinuteAngle = 0;
    double SecondAngle = 0;
};

HandAngleSet HandAngles(int hour, int minute, int second);

// The hands as drawn: the hour hand advances half a degree per minute.
double drawnHourAngle(const HandAngleSet& angles);

// The second, minute and hour hands, in that order, on top of what `surface` holds.
void drawHands(QImage& surface, const HandAngleSet& angles, QPoint centre);

// "HH:MM:SS" in black, the top of its text cell at (22, 70); the cells stay transparent.
// The digits share one pitch, the widest digit's advance.
void drawReadout(QImage& surface, const QFont& font, const TimeOfDay& now);
int readoutDigitPitch(const QFontMetrics& metrics);
int readoutWidth(const QFontMetrics& metrics);  // of any "HH:MM:SS"

// The read-out's eleven characters (the digits and ':'), each drawn once with the painter
// into a picture of its own; `draw` then lays "HH:MM:SS" from their black pixels, which
// puts the very pixels drawReadout puts, without a painter or a text layout each tick.
// A face that draws any pixel in a shade (antialiased or coloured) cannot be laid that
// way, and then `draw` leaves it to drawReadout.
class ReadoutGlyphs {
  public:
    // For `font` on surfaces of `surface`'s resolution.
    ReadoutGlyphs(const QFont& font, const QImage& surface);

    // Made for this font and a surface of this resolution.
    bool fits(const QFont& font, const QImage& surface) const;
    // Laid from the pictures (true), or left to the painter.
    bool exact() const { return exact_; }
    void draw(QImage& surface, const TimeOfDay& now) const;

  private:
    struct Run {
        int16_t dx, dy, length;  // from the pen's place on the baseline
    };
    struct Glyph {
        int advance = 0;
        std::vector<Run> runs;
    };
    QFont font_;
    int dotsPerMeterX_, dotsPerMeterY_;
    int pitch_ = 0;
    int ascent_ = 0;
    bool exact_ = true;
    std::array<Glyph, 11> glyphs_;  // '0' to '9', then ':'
};

// One face cell of the clock-face sheet over `Buff`: the round face through its mask,
// the square face and the digital panel copied; any other form lays nothing. The sheet is
// a 32-bit picture or one made by compactFaceSheet.
void layFace(QImage& Buff, const QImage& Watch, int16_t ClockForm);

// The clock-face sheet in a quarter of its memory: the same pixels as indices into a table
// of its colours (Format_Indexed8), when it has no more than 256 (the shipped one has 16);
// otherwise the picture as it is.
QImage compactFaceSheet(const QImage& Watch);

// The round face's region in its cell: the pixels where the mask (the sheet's lower left
// cell) is not white, which are the ones the face is laid on.
QRegion maskRegion(const QImage& Watch);

// Raster copies between RGB32 surfaces, clipped to both surfaces.
enum class Rop { Copy, And, Or };
void BitBlt(QImage& dst, int dx, int dy, int width, int height, const QImage& src, int sx, int sy,
            Rop rop);

}  // namespace pyon
