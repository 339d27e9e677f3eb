#pragma once

#include <QImage>
#include <QRect>

namespace pyon {

// The clock's pixel art is drawn at 1x and shown at a whole number of device pixels per
// pixel, so that every pixel of it stays a sharp square on a high-DPI screen.

// The whole scale for a device pixel ratio: the nearest whole number, at least 1.
int pictureScaleFor(double devicePixelRatio);

// Writes `part` of an RGB32 image, each pixel as an n x n block, into RGB32 pixels at `to`
// (rows `toStride` bytes apart); `to` holds `part`'s top left block first.
void scaleNearest(const QImage& from, QRect part, int n, uchar* to, qsizetype toStride);
// `part` of an RGB32 image scaled n times the same way, as a new image.
QImage scaledNearest(const QImage& from, QRect part, int n);
// Every n-th pixel of an RGB32 image, from its top left: a picture taken of the screen at
// n device pixels per pixel, back at 1x.
QImage sampledDown(const QImage& from, int n);

}  // namespace pyon
