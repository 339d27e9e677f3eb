#pragma once

#include <QByteArray>
#include <QImage>

#include "IndexImage.h"

namespace artgen {

// A Windows device-independent bitmap of 4 bits per pixel with the 16-colour palette:
// file header, 40-byte info header, 16 palette entries, rows bottom-up padded to 4 bytes.
QByteArray EncodeBmp4(const IndexImage& image);

// A bitmap of 8 bits per pixel whose 256 palette entries are the greys from black to white:
// each pixel's index is `levels`' value there (Format_Grayscale8 or Format_Alpha8).
QByteArray EncodeBmp8Grey(const QImage& levels);

}  // namespace artgen
