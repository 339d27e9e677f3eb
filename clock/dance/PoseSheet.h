#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <vector>

namespace pyon {

// What the clock draws from a frame sheet, and nothing more: the 20 poses and the bell's
// two pictures, each with its mask. A cell is drawn as (surface AND mask) OR picture; here
// it is kept as runs along its rows, made once when the sheet is read:
//   - a run of pixels whose result does not depend on the surface (mask black, or picture
//     white: every bit the mask keeps is set by the picture) is a fill of one colour, or
//     a copy of its pixels where the colour changes from pixel to pixel;
//   - a run where the mask is white and the picture black leaves the surface as it is;
//   - any other pixel keeps its mask and picture and is drawn with AND and OR.
// So any sheet draws exactly as (d AND m) OR p on its whole 32-bit pixels, in a small part
// of the memory of the decoded picture (the shipped sheets: about 45 kB against 660).
class PoseSheet {
  public:
    static constexpr int kPoses = 20;
    static constexpr int kBell = kPoses;  // the bell's phases 0 and 1 follow the poses
    static constexpr int kCells = kPoses + 2;

    PoseSheet() = default;  // no picture: nothing is drawn
    // The sheet's picture in any format; as the raster operations did, the pixels are taken
    // as 32-bit words (a picture of another depth as Format_RGB32).
    explicit PoseSheet(const QImage& picture);

    bool isNull() const { return size_.isEmpty(); }
    QSize size() const { return size_; }
    // Tells one made sheet from another: every sheet made from a picture has its own key,
    // and a copy keeps it (a sheet is never changed once made).
    qint64 cacheKey() const { return key_; }

    // Pose n (0..19) at `at`, or nothing for any other n and for a pose that does not
    // lie wholly inside the sheet with its mask. A surface of another depth is made
    // Format_RGB32 first; the drawing is clipped to the surface.
    void drawPose(QImage& surface, int n, QPoint at) const;
    // The bell of phase 0 or 1 at `at` (its picture in column 8, its mask in column 9, one
    // row of cells per phase): the part of it the sheet holds (the mask, to the right of
    // the picture, decides how much).
    void drawBell(QImage& surface, int phase, QPoint at) const;

    // Bytes held, for the benchmarks.
    qsizetype memoryBytes() const;

  private:
    enum Kind : uint8_t { Fill, Copy, Keep, General };
    // A run is one byte, its kind above its length. The runs of a row follow each other
    // from its left edge to its right, and a cell's rows each other from the top, so a run's
    // place is where the one before it ended; what a run takes from pixels_ and pairs_ (a
    // fill its colour, a copy its pixels, the other pixels their masks and pictures) follows
    // what the runs before it took, in the same order.
    static constexpr int kKindShift = 6;
    static constexpr uint8_t kLengthBits = (1u << kKindShift) - 1;
    static_assert(kLengthBits >= 50, "a run as long as a cell's row");
    struct Cell {
        uint8_t width = 0, height = 0;  // 0: not on the sheet
        uint32_t firstRun = 0, firstPixel = 0, firstPair = 0;
    };

    void addCell(int cell, const QImage& sheet, QPoint picture, QPoint mask, QSize size);
    void draw(QImage& surface, int cell, QPoint at) const;

    QSize size_;
    qint64 key_ = 0;
    Cell cells_[kCells];
    std::vector<uint8_t> runs_;
    std::vector<uint32_t> pixels_;  // the fills' colours and the copied runs' pixels
    std::vector<uint32_t> pairs_;   // mask and picture, for the other pixels
};

}  // namespace pyon
