/*
 * Reads one image with the format fixed to PNG, detection off.
 */
#include "platform/ImageFiles.h"

#include <QImageReader>

namespace pyon {

QImage readPng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace pyon
