/*
 * Turns a list of rectangles into the window's SHAPE regions on the server and into a row-by-row
 * table of spans kept here for clearing pixels. The constructor settles once whether transparent
 * corners are wanted; set() combines that with the depth prepare() stored, so prepare() has to
 * come first for clearing to turn on. clearOutside() then only reads the table the last set()
 * built.
 */
#include "x11/FaceOutline.h"

#include <xcb/shape.h>

#include <algorithm>

#include "x11/Xwayland.h"

namespace pyon::x11 {

FaceOutline::FaceOutline(xcb_connection_t* c) : c_(c) {
    if (c_ == nullptr) return;
    alphaCorners_ =
        runsOnXwayland(c_) || qEnvironmentVariableIntValue("PYONCLOCK_ALPHA_CORNERS") != 0;
}

void FaceOutline::prepare(xcb_window_t window, uint8_t depth) {
    window_ = window;
    depth_ = depth;
}

void FaceOutline::set(xcb_window_t window, const std::vector<Rect>* outline) {
    window_ = window;
    static const std::vector<Rect> kNone;
    const std::vector<Rect>& rectangles = outline ? *outline : kNone;
    // The spans of each row, left to right, from the rectangles.
    int rowCount = 0;
    for (const Rect& r : rectangles) rowCount = std::max(rowCount, r.y + r.height);
    std::vector<std::vector<Span>> rows(size_t(std::max(0, rowCount)));
    // Parts above or left of the origin are cut off: x -2 with width 5 becomes the span [0, 3).
    // Rectangles without width add nothing.
    for (const Rect& r : rectangles)
        for (int y = std::max(0, r.y); y < r.y + r.height; ++y)
            if (r.width > 0) rows[size_t(y)].push_back({std::max(0, r.x), r.x + r.width});
    spans_.clear();
    rowStart_.clear();
    for (auto& row : rows) {
        std::sort(row.begin(), row.end(),
                  [](const Span& a, const Span& b) { return a.first < b.first; });
        rowStart_.push_back(int(spans_.size()));
        spans_.insert(spans_.end(), row.begin(), row.end());
    }
    // The closing entry lets the last row find its end at rowStart_[y + 1] like the others.
    rowStart_.push_back(int(spans_.size()));
    // The table is already rebuilt here; only the server's requests and the clearing_ update need
    // a connection and a window.
    if (c_ == nullptr || window_ == 0) return;
    clearing_ = outline != nullptr && alphaCorners_ && depth_ == 32;
    std::vector<xcb_rectangle_t> rects;
    for (const Rect& r : rectangles)
        rects.push_back({int16_t(r.x), int16_t(r.y), uint16_t(r.width), uint16_t(r.height)});
    if (outline == nullptr) {
        xcb_shape_mask(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window_, 0, 0, XCB_NONE);
        xcb_shape_mask(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window_, 0, 0, XCB_NONE);
    } else if (clearing_) {
        // The compositor shows the transparent corners; the clicks there go through.
        xcb_shape_mask(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window_, 0, 0, XCB_NONE);
        xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_YX_BANDED,
                             window_, 0, 0, uint32_t(rects.size()), rects.data());
    } else {
        // The input shape follows the bounding one.
        xcb_shape_mask(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window_, 0, 0, XCB_NONE);
        xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                             XCB_CLIP_ORDERING_YX_BANDED, window_, 0, 0, uint32_t(rects.size()),
                             rects.data());
    }
    xcb_flush(c_);
}

void FaceOutline::clearOutside(uchar* rows, qsizetype stride, int from, int to, int width) const {
    // Without an outline no row is known and whole rows would be zeroed, so callers have to ask
    // clearsCorners() first.
    const int known = int(rowStart_.size()) - 1;
    for (int y = from; y < to; ++y, rows += stride) {
        auto* row = reinterpret_cast<uint32_t*>(rows);
        int x = 0;
        if (y < known) {
            for (int i = rowStart_[size_t(y)]; i < rowStart_[size_t(y) + 1]; ++i) {
                const Span& s = spans_[size_t(i)];
                const int first = std::min(s.first, width);
                if (first > x) std::fill(row + x, row + first, 0u);
                // x never moves back, so overlapping spans are harmless: with width 10, [2, 5) and
                // [4, 8) clear pixels 0-1 and 8-9.
                x = std::max(x, std::min(s.end, width));
            }
        }
        if (width > x) std::fill(row + x, row + width, 0u);
    }
}

}  // namespace pyon::x11
