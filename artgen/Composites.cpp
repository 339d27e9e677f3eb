/*
 * Composes preview pictures from the bitmaps in the assets folder and saves them as PNG.
 * WriteComposites loads the clock faces once and each rabbit sheet in turn, works out where the
 * poses and their masks lie, and has Frame build one 104 x 98 picture per pose. Frame layers face,
 * rabbit and time in that order, using Blit for the bitmaps and Hands for the two faces with
 * hands. Strip then lays the frames out in rows, and Scaled enlarges them.
 */
#include "Composites.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

namespace artgen {
namespace {

constexpr int kW = 104, kH = 98;

// A busy desktop behind the round face, so a fringe or a hole in the mask would show.
QImage Desktop() {
    QImage d(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            d.setPixel(x, y, ((x / 8 + y / 8) % 2) ? qRgb(0, 128, 128) : qRgb(64, 96, 160));
    return d;
}

// With the raster operations, an AND with a mask keeps the target where the mask is white and
// blackens it where the mask is black; an OR then adds a picture that is black outside its shape.
void Blit(QImage& dst, QPoint at, const QImage& src, QRect from, QPainter::CompositionMode op) {
    QPainter p(&dst);
    p.setCompositionMode(op);
    p.drawImage(at, src, from);
}

void Hands(QImage& img, int hour, int minute, int second) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPointF c(50, 49);
    auto end = [&](double deg, double len) {
        const double a = deg * std::numbers::pi / 180;
        return QPointF(std::round(c.x() + len * std::cos(a)),
                       std::round(c.y() + len * std::sin(a)));
    };
    // Degrees run clockwise from 3 o'clock because y grows downwards, hence the -90 for 12. The
    // hour hand also moves with the minutes: at 10:08, m is -42 and h is -90 + 300 + 4 = 214.
    const double s = -90 + 6 * second, m = -90 + 6 * minute;
    const double h = -90 + 30 * hour + (m + 90) / 12;
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(c, end(s, 40));
    // Each of these hands is a 3-pixel coloured line with a 1-pixel white core. The hour hand is
    // drawn last and so lies on top where they meet.
    for (auto [deg, len, colour] :
         {std::tuple{m, 35.0, qRgb(190, 0, 0)}, {h, 25.0, qRgb(0, 0, 190)}}) {
        p.setPen(QPen(QColor(colour), 3));
        p.drawLine(c, end(deg, len));
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(c, end(deg, len));
    }
}

// One frame as the clock draws it: the face cell, the picture at its place, then the hands
// or the read-out.
QImage Frame(const QImage& watch, const QImage& sheet, int form, QPoint picture, QPoint mask,
             bool withTime = true) {
    QImage f(kW, kH, QImage::Format_RGB32);
    if (form == 0) {
        f = Desktop();
        // The mask cell is black inside the disc, which clears a hole for the face. The face cell
        // is black outside the disc, so the OR leaves the desktop showing there.
        Blit(f, {0, 0}, watch, {0, 98, kW, kH}, QPainter::RasterOp_SourceAndDestination);
        Blit(f, {0, 0}, watch, {0, 0, kW, kH}, QPainter::RasterOp_SourceOrDestination);
    } else {
        Blit(f, {0, 0}, watch, {form == 1 ? 104 : 104, form == 1 ? 0 : 98, kW, kH},
             QPainter::CompositionMode_Source);
    }
    // The picture is 63 rows high. From row 5 it ends at row 67, clear of the read-out's text at
    // row 70; from row 15 it would run into it.
    const QPoint at = form == 2 ? QPoint(27, 5) : QPoint(27, 15);
    // The mask must come first, as an AND afterwards would black out the rabbit. 50 x 63 is a 52 x
    // 65 cell less its one-pixel border.
    Blit(f, at, sheet, {mask, QSize(50, 63)}, QPainter::RasterOp_SourceAndDestination);
    Blit(f, at, sheet, {picture, QSize(50, 63)}, QPainter::RasterOp_SourceOrDestination);
    if (!withTime) return f;
    if (form == 2) {
        QPainter p(&f);
        QFont font(QStringLiteral("IPAGothic"));
        font.setPixelSize(20);
        font.setBold(true);
        font.setStyleStrategy(QFont::NoAntialias);
        // About as wide as the clock's own read-out, which is a little over 60 pixels.
        const int wide = QFontMetrics(font).horizontalAdvance(QStringLiteral("10:08:37"));
        // Stretch is a percentage: a text 80 pixels wide gets 6300 / 80 = 78. The upper limit
        // means a narrow font is not widened, and the max avoids dividing by zero.
        font.setStretch(std::clamp(100 * 63 / std::max(wide, 1), 50, 100));
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(22, 70, 80, 20), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("10:08:37"));
    } else {
        Hands(f, 10, 8, 37);
    }
    return f;
}

QImage Strip(const std::vector<QImage>& frames, int perRow) {
    // Rounds up, so a part-filled last row still gets its space: 15 frames at 7 per row need 3
    // rows.
    const int rows = int((frames.size() + perRow - 1) / perRow);
    QImage s(perRow * (kW + 4), rows * (kH + 4), QImage::Format_RGB32);
    s.fill(qRgb(255, 255, 255));
    QPainter p(&s);
    for (size_t i = 0; i < frames.size(); ++i)
        p.drawImage(int(i % perRow) * (kW + 4) + 2, int(i / perRow) * (kH + 4) + 2, frames[i]);
    return s;
}

QImage Scaled(const QImage& img, int by) {
    // Fast transformation repeats whole pixels, so enlarged pictures keep hard edges and stray
    // pixels stay visible.
    return img.scaled(img.size() * by, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

bool WriteComposites(const QString& assets, const QString& outDir) {
    const QImage watch(assets + QStringLiteral("/WATCH.BMP"));
    if (watch.isNull() || !QDir().mkpath(outDir)) return false;
    // Poses 0 to 11, then the two ringing pictures.
    std::vector<std::pair<QPoint, QPoint>> pictures;
    for (int n = 0; n < 12; ++n) {
        // Pose n is in column n / 5, row n % 5, and the 1 steps over the cell's border. Pose 7 is
        // at (53, 131), with its mask four columns on at (261, 131).
        const QPoint at(52 * (n / 5) + 1, 65 * (n % 5) + 1);
        pictures.push_back({at, at + QPoint(4 * 52, 0)});
    }
    pictures.push_back({{417, 1}, {469, 1}});
    pictures.push_back({{417, 66}, {469, 66}});
    // The numbers are indices into `pictures`, so they must stay below its 14 entries. The same
    // sequence stands in Dances.cpp as `builtIn`; a change to one needs the other.
    const std::vector<int> builtIn = {10, 2, 11, 2, 10, 2, 11, 10, 11, 10, 11, 10, 2,
                                      0,  3, 1,  2, 4,  5, 4,  5,  2,  6,  7,  6,  7,
                                      2,  8, 2,  8, 2,  9, 2,  9,  2,  1,  3,  0,  2};
    const char* faces[] = {"round", "square", "digital"};
    for (const char* sheetName : {"PYONDATA", "PYONBLUE"}) {
        const QImage sheet(assets + u'/' + QLatin1String(sheetName) + QStringLiteral(".BMP"));
        if (sheet.isNull()) return false;
        const QString base = outDir + u'/' + QString::fromLatin1(sheetName).toLower();
        Scaled(sheet, 3).save(base + QStringLiteral("-sheet-3x.png"));
        for (int form = 0; form < 3; ++form) {
            std::vector<QImage> all;
            for (auto [pic, mask] : pictures) all.push_back(Frame(watch, sheet, form, pic, mask));
            const QString name = base + u'-' + QLatin1String(faces[form]);
            Strip(all, 7).save(name + QStringLiteral("-1x.png"));
            // Close-ups without the hands, which would cover the rabbit's face.
            std::vector<QImage> bare;
            for (auto [pic, mask] : pictures)
                bare.push_back(Frame(watch, sheet, form, pic, mask, false));
            // 14 pictures give five files, numbered 0 to 4; the min stops the last one at its two
            // remaining frames.
            for (size_t first = 0; first < bare.size(); first += 3) {
                const std::vector<QImage> three(bare.begin() + first,
                                                bare.begin() + std::min(first + 3, bare.size()));
                Scaled(Strip(three, 3), 4).save(name + QStringLiteral("-4x-%1.png").arg(first / 3));
            }
        }
        std::vector<QImage> dance;
        for (int n : builtIn)
            dance.push_back(Frame(watch, sheet, 0, pictures[n].first, pictures[n].second));
        Strip(dance, 13).save(base + QStringLiteral("-builtin-dance-1x.png"));
        Scaled(Strip(dance, 13), 2).save(base + QStringLiteral("-builtin-dance-2x.png"));
    }
    Scaled(watch, 4).save(outDir + QStringLiteral("/watch-4x.png"));
    // The small icons at 4x and the big ones as they are, on grey to show their edges.
    QImage icons(1100, 260, QImage::Format_RGB32);
    icons.fill(qRgb(160, 160, 160));
    {
        // The block ends the painter before the image is saved. At their named sizes the icons
        // reach x = 1062 and row 258, so a bigger one needs a larger canvas.
        QPainter p(&icons);
        int x = 4;
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QImage icon(assets + QStringLiteral("/icons/pyonclock-%1.png").arg(size));
            const QImage shown = size <= 48 ? Scaled(icon, 4) : icon;
            p.drawImage(x, 2, shown);
            x += shown.width() + 6;
            if (x > 1100) break;
        }
    }
    icons.save(outDir + QStringLiteral("/icons.png"));
    return true;
}

}  // namespace artgen
