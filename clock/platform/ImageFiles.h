#pragma once

#include <QImage>
#include <QString>

namespace pyon {

// A PNG file (or resource) read by Qt's own PNG reader. A reader left to find the
// format itself first loads every image format plugin installed (JPEG, GIF, ICO, ...)
// to ask each whether it reads the file, and they stay mapped; this one asks none.
// A null image when the file is missing or not a PNG.
QImage readPng(const QString& path);

}  // namespace pyon
