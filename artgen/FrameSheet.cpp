#include "FrameSheet.h"

#include "Rabbit.h"

namespace artgen {
namespace {

constexpr int kCellW = 52, kCellH = 65;

void Border(IndexImage& sheet, int col, int row) {
    const int x0 = col * kCellW, y0 = row * kCellH;
    for (int x = x0; x < x0 + kCellW; ++x) {
        sheet.set(x, y0, Blue);
        sheet.set(x, y0 + kCellH - 1, Blue);
    }
    for (int y = y0; y < y0 + kCellH; ++y) {
        sheet.set(x0, y, Blue);
        sheet.set(x0 + kCellW - 1, y, Blue);
    }
}

// A picture and its mask: the mask is black over every pixel the rabbit covers, its own
// black eyes and outline included, and white only where the picture is background.
void PlaceWithMask(IndexImage& sheet, const IndexImage& picture, int col, int row, int maskCol) {
    IndexImage mask(picture.width(), picture.height(), White);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.at(x, y) != kClear) mask.set(x, y, Black);
    sheet.paste(picture, col * kCellW + 1, row * kCellH + 1, Black);
    sheet.paste(mask, maskCol * kCellW + 1, row * kCellH + 1);
}

IndexImage Recoloured(const IndexImage& picture, const Coat& coat) {
    IndexImage out = picture;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.at(x, y) != kClear) out.set(x, y, coat[out.at(x, y)]);
    return out;
}

// The cells without a rabbit: white with two black dots, and the mask alike, so that the
// clock paints a plain white block there.
IndexImage EmptyCell() {
    IndexImage cell(kPictureWidth, kPictureHeight, White);
    cell.fillRect(15, 30, 2, 2, Black);
    cell.fillRect(33, 30, 2, 2, Black);
    return cell;
}

}  // namespace

Coat WhiteCoat() {
    Coat c;
    for (int i = 0; i < 16; ++i) c[i] = uint8_t(i);
    return c;
}

Coat BlueCoat() {
    Coat c = WhiteCoat();
    c[White] = Cyan;
    c[LightGrey] = Teal;
    return c;
}

IndexImage BuildFrameSheet(const Coat& coat) {
    IndexImage sheet(10 * kCellW, 5 * kCellH, White);
    for (int col = 0; col < 10; ++col)
        for (int row = 0; row < 5; ++row)
            if (col < 8 || row < 2) Border(sheet, col, row);

    for (int pose = 0; pose < 20; ++pose) {
        const int col = pose / 5, row = pose % 5;
        if (pose < 12) {
            PlaceWithMask(sheet, Recoloured(DrawRabbit(pose), coat), col, row, col + 4);
        } else {
            const IndexImage empty = EmptyCell();
            sheet.paste(empty, col * kCellW + 1, row * kCellH + 1);
            sheet.paste(empty, (col + 4) * kCellW + 1, row * kCellH + 1);
        }
    }
    PlaceWithMask(sheet, Recoloured(DrawRabbit(kRingArmsRaised), coat), 8, 0, 9);
    PlaceWithMask(sheet, Recoloured(DrawRabbit(kRingArmsSpread), coat), 8, 1, 9);
    return sheet;
}

}  // namespace artgen
