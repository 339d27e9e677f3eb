#include "dance/DancePlayer.h"

#include <QRect>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pyon {
namespace {

// d = (d AND m) OR p over one row, four pixels at a time where the compiler has vector
// instructions (the extension falls back to plain words elsewhere).
void andThenOr(uint32_t* d, const uint32_t* m, const uint32_t* p, int width) {
    typedef uint32_t Quad __attribute__((vector_size(16)));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        Quad dq, mq, pq;
        std::memcpy(&dq, d + x, sizeof dq);
        std::memcpy(&mq, m + x, sizeof mq);
        std::memcpy(&pq, p + x, sizeof pq);
        dq = (dq & mq) | pq;
        std::memcpy(d + x, &dq, sizeof dq);
    }
    for (; x < width; ++x) d[x] = (d[x] & m[x]) | p[x];
}

}  // namespace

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
    const qsizetype sheetStride = sheet.bytesPerLine();
    const qsizetype surfaceStride = surface.bytesPerLine();
    const uchar* maskRow = sheet.constBits() + (mask.y() + dy) * sheetStride + (mask.x() + dx) * 4;
    const uchar* poseRow = sheet.constBits() + (pose.y() + dy) * sheetStride + (pose.x() + dx) * 4;
    uchar* destRow = surface.bits() + target.y() * surfaceStride + target.x() * 4;
    for (int row = 0; row < target.height(); ++row) {
        andThenOr(reinterpret_cast<uint32_t*>(destRow), reinterpret_cast<const uint32_t*>(maskRow),
                  reinterpret_cast<const uint32_t*>(poseRow), target.width());
        maskRow += sheetStride;
        poseRow += sheetStride;
        destRow += surfaceStride;
    }
}

void DrawPose(QImage& surface, const PoseSheet& PyonData, int n, int16_t ClockForm) {
    PyonData.drawPose(surface, n, QPoint(27, ClockForm == 2 ? 5 : 15));
}

namespace {

template <class Sheet>
void randomDanceChange(Settings& settings, DanceState& dance, Sheet& PyonData,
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
        if (LoadDance(settings, dance, PyonData)) {
#if defined(__GLIBC__)
            // Reading a dance and its picture leaves freed memory in the heap that the
            // allocator would keep for the rest of the run; the clock gives it back.
            malloc_trim(0);
#endif
            return;
        }
    }
    // Nothing playable was found: the current dance goes on, and DncFile still names it.
    settings.DncFile = danceBefore;
}

}  // namespace

void RandomDanceChange(Settings& settings, DanceState& dance, QImage& PyonData,
                       uint32_t& LastDanceChange, TimeSource& time,
                       const std::function<int16_t(char* buffer255)>& GetDanceFileName) {
    randomDanceChange(settings, dance, PyonData, LastDanceChange, time, GetDanceFileName);
}

void RandomDanceChange(Settings& settings, DanceState& dance, PoseSheet& PyonData,
                       uint32_t& LastDanceChange, TimeSource& time,
                       const std::function<int16_t(char* buffer255)>& GetDanceFileName) {
    randomDanceChange(settings, dance, PyonData, LastDanceChange, time, GetDanceFileName);
}

}  // namespace pyon
