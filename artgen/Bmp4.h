#pragma once

#include <QByteArray>

#include "IndexImage.h"

namespace artgen {

// A Windows device-independent bitmap of 4 bits per pixel with the 16-colour palette:
// file header, 40-byte info header, 16 palette entries, rows bottom-up padded to 4 bytes.
QByteArray EncodeBmp4(const IndexImage& image);

}  // namespace artgen
