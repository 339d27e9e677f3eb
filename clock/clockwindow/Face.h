#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <cstdint>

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

// One face cell of the clock-face sheet over `Buff`: the round face through its mask,
// the square face and the digital panel copied; any other form lays nothing.
void layFace(QImage& Buff, const QImage& Watch, int16_t ClockForm);

// The round face's region in its cell: the pixels where the mask (the sheet's lower left
// cell) is not white, which are the ones the face is laid on.
QRegion maskRegion(const QImage& Watch);

// Raster copies between RGB32 surfaces, clipped to both surfaces.
enum class Rop { Copy, And, Or };
void BitBlt(QImage& dst, int dx, int dy, int width, int height, const QImage& src, int sx, int sy,
            Rop rop);

}  // namespace pyon
