#include "startup/ScreenScale.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdio>

#include "platform/PixelScale.h"

namespace pyon {
namespace {

// Logical DPI at which Qt's logical pixel is the X server's pixel.
constexpr double kBaseDpi = 96.0;

void sayRounded(const char* what, double asked, int scale) {
    std::fprintf(stderr, "pyonclock: %s %g is not a whole number; the clock is drawn at %d x%s\n",
                 what, asked, scale,
                 scale > 1 ? " (QT_ENABLE_HIGHDPI_SCALING=0 draws it at 1 x)" : "");
}

}  // namespace

void roundScaleRequests(bool say) {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    bool ok = false;
    const double factor = qgetenv("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok || !(factor > 0) || factor == std::round(factor)) return;
    const int whole = pictureScaleFor(factor);
    qputenv("QT_SCALE_FACTOR", QByteArray::number(whole));
    if (say) sayRounded("QT_SCALE_FACTOR", factor, whole);
}

int readPictureScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return 1;
    const double ratio = screen->devicePixelRatio();
    const int scale = pictureScaleFor(ratio);
    // Qt tells of the screen's own rounded scale only through the logical DPI, which it
    // moves off 96 by the asked over the rounded factor to keep text at its size.
    const bool scaling = qgetenv("QT_ENABLE_HIGHDPI_SCALING") != "0";
    const double asked = scaling ? ratio * screen->logicalDotsPerInchX() / kBaseDpi : ratio;
    if (std::abs(asked - scale) > 0.01) sayRounded("the screen's scale", asked, scale);
    return scale;
}

}  // namespace pyon
