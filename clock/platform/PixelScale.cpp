/*
 * Turns a device pixel ratio into a whole scale, enlarges 32-bit pictures by repeating pixels, and
 * shrinks them again by picking pixels. scaledNearest allocates the target and leaves the writing
 * to scaleNearest. sampledDown undoes such an enlargement, since the top left pixel of each block
 * carries the original colour.
 */
#include "platform/PixelScale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pyon {

int pictureScaleFor(double devicePixelRatio) {
    if (!std::isfinite(devicePixelRatio)) return 1;
    // Capping at 64 first keeps a huge ratio within int; 1.5 rounds to 2 and 1.25 to 1.
    return std::max(1, int(std::lround(std::min(devicePixelRatio, 64.0))));
}

void scaleNearest(const QImage& from, QRect part, int n, uchar* to, qsizetype toStride) {
    part &= from.rect();
    if (part.isEmpty() || n < 1) return;
    const size_t rowBytes = size_t(part.width()) * size_t(n) * 4;
    for (int y = 0; y < part.height(); ++y) {
        const auto* src =
            reinterpret_cast<const quint32*>(from.constScanLine(part.y() + y)) + part.x();
        uchar* first = to + qsizetype(y) * n * toStride;
        auto* out = reinterpret_cast<quint32*>(first);
        if (n == 2) {
            // The common scale, a pixel pair at a time.
            auto* pairs = reinterpret_cast<quint64*>(first);
            // The factor copies the 32 bits into both halves: 0xFF112233 becomes
            // 0xFF112233FF112233.
            for (int x = 0; x < part.width(); ++x) pairs[x] = quint64(src[x]) * 0x100000001ULL;
        } else {
            for (int x = 0; x < part.width(); ++x) out = std::fill_n(out, n, src[x]);
        }
        // The other n - 1 device rows of this row are the same.
        for (int k = 1; k < n; ++k) std::memcpy(first + k * toStride, first, rowBytes);
    }
}

QImage scaledNearest(const QImage& from, QRect part, int n) {
    part &= from.rect();
    QImage out(part.size() * n, QImage::Format_RGB32);
    if (!out.isNull()) scaleNearest(from, part, n, out.bits(), out.bytesPerLine());
    return out;
}

QImage sampledDown(const QImage& from, int n) {
    if (n <= 1) return from;
    const QImage src = from.convertToFormat(QImage::Format_RGB32);
    // Rounded up so that a partial last block counts: 5 pixels at n = 2 give 3, read from columns
    // 0, 2 and 4.
    QImage out((src.width() + n - 1) / n, (src.height() + n - 1) / n, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        const auto* in = reinterpret_cast<const quint32*>(src.constScanLine(y * n));
        auto* row = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) row[x] = in[x * n];
    }
    return out;
}

}  // namespace pyon
