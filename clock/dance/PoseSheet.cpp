#include "dance/PoseSheet.h"

#include <QRect>
#include <algorithm>
#include <atomic>
#include <cstring>

namespace pyon {
namespace {

constexpr QSize kCell(50, 63);
constexpr uint32_t kOpaque = 0xff000000u;

// A run of one colour shorter than this is copied with its neighbours instead.
constexpr int kShortestFill = 8;

// Four pixels at a time where the compiler has vector instructions (plain words elsewhere).
typedef uint32_t Quad __attribute__((vector_size(16)));

void fillRun(uint32_t* to, int n, uint32_t value) {
    const Quad v = {value, value, value, value};
    int x = 0;
    for (; x + 4 <= n; x += 4) std::memcpy(to + x, &v, sizeof v);
    for (; x < n; ++x) to[x] = value;
}

void copyRun(uint32_t* to, const uint32_t* from, int n) {
    int x = 0;
    for (; x + 4 <= n; x += 4) std::memcpy(to + x, from + x, sizeof(Quad));
    for (; x < n; ++x) to[x] = from[x];
}

qint64 nextKey() {
    static std::atomic<qint64> last{0};
    return ++last;
}

}  // namespace

PoseSheet::PoseSheet(const QImage& picture) {
    if (picture.isNull()) return;
    const QImage sheet =
        picture.depth() == 32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    size_ = sheet.size();
    key_ = nextKey();
    // Room for the most any sheet can need, so that the lists never grow piecemeal: that
    // much is given pages of its own (the allocator maps blocks of 128 kB and more apart),
    // of which only what is written is ever touched, and the lists are then copied into
    // blocks of their size (see shrink_to_fit below).
    constexpr size_t kMostPixels = size_t(kCells) * kCell.width() * kCell.height();
    constexpr size_t kOwnPages = 128 * 1024;
    runs_.reserve(std::max(kMostPixels, kOwnPages));
    pixels_.reserve(kMostPixels);
    pairs_.reserve(2 * kMostPixels);
    const QRect whole = sheet.rect();
    for (int n = 0; n < kPoses; ++n) {
        const int column = n / 5;
        const int y = 65 * (n % 5) + 1;
        const QPoint pose(52 * column + 1, y), mask(209 + 52 * column, y);
        if (whole.contains(QRect(pose, kCell)) && whole.contains(QRect(mask, kCell)))
            addCell(n, sheet, pose, mask, kCell);
    }
    for (int phase = 0; phase < 2; ++phase) {
        const QPoint bell(52 * 8 + 1, 1 + 65 * phase), mask(52 * 9 + 1, bell.y());
        const QSize part(std::min(kCell.width(), size_.width() - mask.x()),
                         std::min(kCell.height(), size_.height() - mask.y()));
        if (part.width() > 0 && part.height() > 0) addCell(kBell + phase, sheet, bell, mask, part);
    }
    runs_.shrink_to_fit();
    pixels_.shrink_to_fit();
    pairs_.shrink_to_fit();
}

void PoseSheet::addCell(int cell, const QImage& sheet, QPoint picture, QPoint mask, QSize size) {
    cells_[cell] = {uint8_t(size.width()), uint8_t(size.height()), uint32_t(runs_.size()),
                    uint32_t(pixels_.size()), uint32_t(pairs_.size())};
    for (int row = 0; row < size.height(); ++row) {
        const size_t rowStart = runs_.size();
        const auto* p =
            reinterpret_cast<const uint32_t*>(sheet.constScanLine(picture.y() + row)) + picture.x();
        const auto* m =
            reinterpret_cast<const uint32_t*>(sheet.constScanLine(mask.y() + row)) + mask.x();
        auto kindAt = [&](int x) {
            if ((m[x] & ~p[x]) == 0) return Fill;  // the result is the picture's pixel
            if (m[x] == 0xffffffffu && p[x] == kOpaque) return Keep;
            return General;
        };
        // Makes the last run of the row one pixel longer when it is of `kind`, else starts
        // one of a pixel. A row is never longer than a run can be.
        auto extend = [&](Kind kind) {
            if (runs_.size() > rowStart && runs_.back() >> kKindShift == kind)
                ++runs_.back();
            else
                runs_.push_back(uint8_t(kind << kKindShift | 1));
        };
        for (int x = 0; x < size.width();) {
            const Kind kind = kindAt(x);
            if (kind == Fill) {
                int end = x + 1;
                while (end < size.width() && kindAt(end) == Fill && p[end] == p[x]) ++end;
                if (end - x >= kShortestFill) {
                    runs_.push_back(uint8_t(Fill << kKindShift | (end - x)));
                    pixels_.push_back(p[x]);
                } else {
                    for (; x < end; ++x) {
                        extend(Copy);
                        pixels_.push_back(p[x]);
                    }
                }
                x = end;
            } else if (kind == Keep) {
                extend(Keep);
                ++x;
            } else {
                extend(General);
                pairs_.push_back(m[x]);
                pairs_.push_back(p[x]);
                ++x;
            }
        }
    }
}

void PoseSheet::drawPose(QImage& surface, int n, QPoint at) const {
    if (n < 0 || n >= kPoses) return;
    draw(surface, n, at);
}

void PoseSheet::drawBell(QImage& surface, int phase, QPoint at) const {
    if (phase < 0 || phase > 1) return;
    draw(surface, kBell + phase, at);
}

void PoseSheet::draw(QImage& surface, int n, QPoint at) const {
    const Cell& cell = cells_[n];
    if (cell.width == 0) return;
    const QRect target = QRect(at, QSize(cell.width, cell.height)) & surface.rect();
    if (target.isEmpty()) return;
    if (surface.depth() != 32) surface.convertTo(QImage::Format_RGB32);
    // A Format_RGB32 pixel is opaque already, so OR-ing in the picture's black changes nothing.
    const bool keepIsNothing = surface.format() == QImage::Format_RGB32;

    const qsizetype stride = surface.bytesPerLine();
    // (An empty list has no data to point into.)
    const uint8_t* run = runs_.data() + cell.firstRun;
    const uint32_t* pixel = pixels_.empty() ? nullptr : pixels_.data() + cell.firstPixel;
    const uint32_t* pair = pairs_.empty() ? nullptr : pairs_.data() + cell.firstPair;
    if (target.size() == QSize(cell.width, cell.height)) {
        // The whole cell lies on the surface, as it always does in the clock. (The cell's
        // sizes are read once: the pixels written could, for all the compiler knows, be
        // their bytes.)
        const int width = cell.width, height = cell.height;
        uchar* line = surface.bits() + target.top() * stride + at.x() * 4;
        for (int row = 0; row < height; ++row, line += stride) {
            uint32_t* to = reinterpret_cast<uint32_t*>(line);
            const uint32_t* const rowEnd = to + width;
            do {
                const unsigned r = *run++;
                const int n = int(r & kLengthBits);
                switch (r >> kKindShift) {
                    case Fill:
                        fillRun(to, n, *pixel++);
                        break;
                    case Copy:
                        copyRun(to, pixel, n);
                        pixel += n;
                        break;
                    case Keep:
                        if (!keepIsNothing)
                            for (int x = 0; x < n; ++x) to[x] |= kOpaque;
                        break;
                    default:
                        for (int x = 0; x < n; ++x, pair += 2) to[x] = (to[x] & pair[0]) | pair[1];
                        break;
                }
                to += n;
            } while (to != rowEnd);
        }
        return;
    }

    // Every run is read, in order, to know where the next one starts and what it takes;
    // only the part of a row that lies on the surface is drawn.
    const int firstRow = target.top() - at.y(), lastRow = target.bottom() - at.y();
    const int from = target.left() - at.x(), to = target.right() + 1 - at.x();
    for (int row = 0; row <= lastRow; ++row) {
        const bool shown = row >= firstRow;
        uint32_t* d =
            shown ? reinterpret_cast<uint32_t*>(surface.scanLine(at.y() + row)) + at.x() : nullptr;
        for (int x = 0; x < cell.width;) {
            const int n = *run & kLengthBits;
            const int kind = *run++ >> kKindShift;
            const int a = std::max(x, from), b = std::min(x + n, to);
            const int skip = a - x;
            if (shown && a < b) {
                switch (kind) {
                    case Fill:
                        std::fill(d + a, d + b, *pixel);
                        break;
                    case Copy:
                        std::memcpy(d + a, pixel + skip, size_t(b - a) * 4);
                        break;
                    case Keep:
                        if (!keepIsNothing)
                            for (int i = a; i < b; ++i) d[i] |= kOpaque;
                        break;
                    default: {
                        const uint32_t* mp = pair + 2 * skip;
                        for (int i = a; i < b; ++i, mp += 2) d[i] = (d[i] & mp[0]) | mp[1];
                        break;
                    }
                }
            }
            if (kind == Fill) ++pixel;
            if (kind == Copy) pixel += n;
            if (kind == General) pair += 2 * n;
            x += n;
        }
    }
}

qsizetype PoseSheet::memoryBytes() const {
    return qsizetype(sizeof *this + runs_.capacity() +
                     (pixels_.capacity() + pairs_.capacity()) * 4);
}

}  // namespace pyon
