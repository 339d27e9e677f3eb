#pragma once

// The clock's pictures are Windows bitmaps (BMP). They are decoded here rather than by
// Qt's image readers, so that a picture is either made entirely of pixels that are really
// in the file or refused: a short file, a run-length stream that skips pixels, a header
// of an unknown size, pixel data that overlaps the header or the colour table, a colour
// index past the colour table, and every other format are "cannot be loaded".
#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <optional>

namespace pyon {

// A picture file bigger than this, or wider or higher than kMaxBitmapSide pixels, is
// refused. The frame sheet is 520 x 325 pixels, a 4-bit file of about 85 KB.
constexpr qsizetype kMaxBitmapFileBytes = 16 * 1024 * 1024;
constexpr int kMaxBitmapSide = 2048;

// The picture of a BMP file's bytes as Format_RGB32, or nothing when it cannot be loaded.
// Accepted: the 12-byte OS/2 header and the 40-, 52-, 56-, 64-, 108- and 124-byte Windows
// headers; 1, 4 and 8 bits per pixel with a colour table, 16, 24 and 32 without;
// uncompressed, bit fields (16 and 32 bits) and run-length RLE8 and RLE4.
std::optional<QImage> decodeBitmap(QByteArrayView file);

// The same for a file, named as open() takes it (relative names from the current folder).
// Only regular files up to kMaxBitmapFileBytes are read.
std::optional<QImage> loadBitmapFile(const QByteArray& name);

// The copy built into the program of a picture it ships (its resource ":/assets/NAME"),
// decoded as above; nothing when the program carries no such copy.
std::optional<QImage> shippedBitmap(const QString& name);

}  // namespace pyon
