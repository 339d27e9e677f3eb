#include "dance/DancePlayer.h"

#include <QRect>
#include <cstring>

namespace pyon {

void DanceStep(int32_t& DancePos, const DanceState& dance) {
    // The same as "add one, then back to 0 past DanceLast", without overflowing.
    if (DancePos >= dance.DanceLast)
        DancePos = 0;
    else
        ++DancePos;
}

void DrawPose(QImage& surface, const QImage& PyonData, int n, int16_t ClockForm) {
    constexpr int kPoses = 20;
    constexpr QSize kCell(50, 63);
    if (n < 0 || n >= kPoses) return;
    const int column = n / 5;
    const int y = 65 * (n % 5) + 1;
    const QRect pose(QPoint(52 * column + 1, y), kCell);
    const QRect mask(QPoint(209 + 52 * column, y), kCell);
    if (!PyonData.rect().contains(pose) || !PyonData.rect().contains(mask)) return;

    // The digital panel's read-out lies lower, so the rabbit stands 10 pixels higher there.
    const QPoint at(27, ClockForm == 2 ? 5 : 15);
    const QRect target = QRect(at, kCell) & surface.rect();
    if (target.isEmpty()) return;

    // The raster AND and OR work on whole 32-bit pixels, as BitBlt did on the old display.
    const QImage sheet =
        PyonData.depth() == 32 ? PyonData : PyonData.convertToFormat(QImage::Format_RGB32);
    if (surface.depth() != 32) surface.convertTo(QImage::Format_RGB32);

    const int dx = target.x() - at.x();
    const int dy = target.y() - at.y();
    for (int row = 0; row < target.height(); ++row) {
        const auto* m =
            reinterpret_cast<const uint32_t*>(sheet.constScanLine(mask.y() + dy + row)) + mask.x() +
            dx;
        const auto* p =
            reinterpret_cast<const uint32_t*>(sheet.constScanLine(pose.y() + dy + row)) + pose.x() +
            dx;
        auto* d = reinterpret_cast<uint32_t*>(surface.scanLine(target.y() + row)) + target.x();
        for (int x = 0; x < target.width(); ++x) d[x] = (d[x] & m[x]) | p[x];
    }
}

void RandomDanceChange(Settings& settings, DanceState& dance, QImage& PyonData,
                       uint32_t& LastDanceChange, TimeSource& time,
                       const std::function<int16_t(char* buffer255)>& GetDanceFileName) {
    if (settings.DanceRndSw == kFalse) return;
    // Unsigned subtraction is the difference modulo 2^32, right across the uptime's wrap.
    const uint32_t sinceLast = time.uptimeMs() - LastDanceChange;
    if (!(sinceLast / 1000.0 > settings.DanceRndInterval)) return;

    const QByteArray danceBefore = settings.DncFile;
    for (int attempt = 0; attempt < kDanceChangeAttempts; ++attempt) {
        LastDanceChange = time.uptimeMs();
        // The old program handed the picker a text of 255 blanks; one more byte keeps a
        // picker that fills all 255 from leaving us without a terminating zero.
        char buffer[256];
        std::memset(buffer, ' ', 255);
        buffer[255] = '\0';
        if (GetDanceFileName(buffer) == 0) {
            // The folder holds no dance file at all: picking again cannot find one.
            break;
        }
        settings.DncFile = QByteArray(buffer, qsizetype(std::strlen(buffer)));
        if (LoadDance(settings, dance, PyonData)) return;
    }
    // Nothing playable was found: the current dance goes on, and DncFile still names it.
    settings.DncFile = danceBefore;
}

}  // namespace pyon
