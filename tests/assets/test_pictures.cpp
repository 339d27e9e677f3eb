// The pictures the clock ships: their bitmap headers and palette, the cell layout of the
// frame sheets, every mask against its picture, the round mask against the round face, and
// the icons.
#include <QtTest>
#include <set>

#include "Bmp4File.h"

namespace {

QString Asset(const QString& name) {
    return QStringLiteral(PYON_SOURCE_DIR "/clock/assets/") + name;
}

// The display's standard 16 colours in their stored order.
const QRgb kStandard[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                            0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                            0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

constexpr int kBlack = 0, kBlue = 12, kWhite = 15;
constexpr int kCellW = 52, kCellH = 65, kPicW = 50, kPicH = 63;

// Picture n (0 to 19 the poses, 20 and 21 the ringing pictures): top-left of the picture
// and of its mask.
QPoint PictureAt(int n) {
    if (n >= 20) return {8 * kCellW + 1, (n - 20) * kCellH + 1};
    return {(n / 5) * kCellW + 1, (n % 5) * kCellH + 1};
}
QPoint MaskAt(int n) { return PictureAt(n) + QPoint(n >= 20 ? kCellW : 4 * kCellW, 0); }

QSet<int> Colours(std::initializer_list<int> list) { return QSet<int>(list); }

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT
  private slots:
    void headerAndPalette_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("clock faces") << "WATCH.BMP" << 208 << 196;
        QTest::newRow("white rabbit") << "PYONDATA.BMP" << 520 << 325;
        QTest::newRow("blue rabbit") << "PYONBLUE.BMP" << 520 << 325;
    }
    void headerAndPalette() {
        QFETCH(QString, file);
        QFETCH(int, width);
        QFETCH(int, height);
        Bmp4File bmp;
        QVERIFY(bmp.load(Asset(file)));
        QCOMPARE(bmp.fileSizeField, quint32(bmp.bytes.size()));
        QCOMPARE(bmp.infoSize, 40u);
        QCOMPARE(bmp.width, width);
        QCOMPARE(bmp.height, height);  // positive: bottom-up rows
        QCOMPARE(bmp.planes, quint16(1));
        QCOMPARE(bmp.bitCount, quint16(4));
        QCOMPARE(bmp.compression, 0u);
        QVERIFY(bmp.coloursUsed == 0 || bmp.coloursUsed == 16);
        QCOMPARE(bmp.dataOffset, 14u + 40u + 16u * 4u);
        QCOMPARE(qsizetype(bmp.dataOffset) + qsizetype(bmp.rowBytes()) * height, bmp.bytes.size());
        for (int i = 0; i < 16; ++i) QCOMPARE(bmp.palette[i] & 0xFFFFFF, kStandard[i]);

        // An ordinary decoder must see the same pixels, rows and nibbles in the same order.
        const QImage decoded(Asset(file));
        QCOMPARE(decoded.size(), QSize(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((decoded.pixel(x, y) & 0xFFFFFF) != kStandard[bmp.at(x, y)])
                    QFAIL(qPrintable(
                        QStringLiteral("pixel (%1, %2) decodes differently").arg(x).arg(y)));
    }

    void frameSheetCells_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("white rabbit") << "PYONDATA.BMP";
        QTest::newRow("blue rabbit") << "PYONBLUE.BMP";
    }
    void frameSheetCells() {
        QFETCH(QString, file);
        Bmp4File s;
        QVERIFY(s.load(Asset(file)));
        for (int col = 0; col < 10; ++col)
            for (int row = 0; row < 5; ++row) {
                const int x0 = col * kCellW, y0 = row * kCellH;
                const bool used = col < 8 || row < 2;
                for (int y = y0; y < y0 + kCellH; ++y)
                    for (int x = x0; x < x0 + kCellW; ++x) {
                        const bool border =
                            x == x0 || y == y0 || x == x0 + kCellW - 1 || y == y0 + kCellH - 1;
                        const int want = used ? (border ? kBlue : -1) : kWhite;
                        if (want >= 0 && s.at(x, y) != want)
                            QFAIL(qPrintable(QStringLiteral("cell (%1, %2) pixel (%3, %4) is %5")
                                                 .arg(col)
                                                 .arg(row)
                                                 .arg(x)
                                                 .arg(y)
                                                 .arg(s.at(x, y))));
                        if (used && !border && s.at(x, y) == kBlue)
                            QFAIL(qPrintable(QStringLiteral("blue inside cell (%1, %2) at (%3, %4)")
                                                 .arg(col)
                                                 .arg(row)
                                                 .arg(x)
                                                 .arg(y)));
                    }
            }
    }

    // The clock ANDs the mask and ORs the picture: a mask pixel that is white where the
    // picture has colour mixes the face into the rabbit, one that is black where the picture
    // is background punches a black hole next to it.
    void masksMatchTheirPictures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSet<int>>("coat");  // the colours the rabbit is drawn in
        QTest::newRow("white rabbit") << "PYONDATA.BMP" << Colours({0, 7, 9, 13, 15});
        QTest::newRow("blue rabbit") << "PYONBLUE.BMP" << Colours({0, 6, 9, 13, 14});
    }
    void masksMatchTheirPictures() {
        QFETCH(QString, file);
        QFETCH(QSet<int>, coat);
        Bmp4File s;
        QVERIFY(s.load(Asset(file)));
        int lowestRow = -1;
        for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20, 21}) {
            const QPoint p = PictureAt(n), m = MaskAt(n);
            int rabbit = 0, ownBlack = 0, bottom = -1;
            for (int y = 0; y < kPicH; ++y)
                for (int x = 0; x < kPicW; ++x) {
                    const int pic = s.at(p.x() + x, p.y() + y);
                    const int mask = s.at(m.x() + x, m.y() + y);
                    const QString where =
                        QStringLiteral("picture %1 at (%2, %3)").arg(n).arg(x).arg(y);
                    if (mask != kBlack && mask != kWhite)
                        QFAIL(qPrintable(where + " mask not black or white"));
                    if (mask == kWhite && pic != kBlack)
                        QFAIL(qPrintable(where + " colour under a white mask"));
                    if (!coat.contains(pic)) QFAIL(qPrintable(where + " colour outside the coat"));
                    if (mask == kBlack) {
                        ++rabbit;
                        bottom = y;
                        if (pic == kBlack) ++ownBlack;
                    }
                }
            // A rabbit of some size, with its black eyes and outline inside its silhouette.
            QVERIFY2(rabbit > 600, qPrintable(QStringLiteral("picture %1 is nearly empty").arg(n)));
            QVERIFY2(ownBlack > 80,
                     qPrintable(QStringLiteral("picture %1 lacks an outline").arg(n)));
            // Every picture stands on the same ground, so the dance does not jump.
            if (lowestRow < 0) lowestRow = bottom;
            QVERIFY2(std::abs(bottom - lowestRow) <= 1,
                     qPrintable(QStringLiteral("picture %1 stands at row %2, not %3")
                                    .arg(n)
                                    .arg(bottom)
                                    .arg(lowestRow)));
        }
    }

    void emptyPosesAreWhiteWithTwoDots() {
        Bmp4File s;
        QVERIFY(s.load(Asset(QStringLiteral("PYONDATA.BMP"))));
        for (int n = 12; n < 20; ++n) {
            const QPoint p = PictureAt(n), m = MaskAt(n);
            std::vector<std::vector<bool>> black(kPicH, std::vector<bool>(kPicW, false));
            for (int y = 0; y < kPicH; ++y)
                for (int x = 0; x < kPicW; ++x) {
                    const int pic = s.at(p.x() + x, p.y() + y);
                    QVERIFY(pic == kBlack || pic == kWhite);
                    QCOMPARE(s.at(m.x() + x, m.y() + y), pic);
                    black[y][x] = pic == kBlack;
                }
            // Count the black dots as connected groups of pixels.
            int dots = 0;
            for (int y = 0; y < kPicH; ++y)
                for (int x = 0; x < kPicW; ++x) {
                    if (!black[y][x]) continue;
                    ++dots;
                    std::vector<QPoint> todo{{x, y}};
                    black[y][x] = false;
                    while (!todo.empty()) {
                        const QPoint q = todo.back();
                        todo.pop_back();
                        for (QPoint d :
                             {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                            const QPoint r = q + d;
                            if (r.x() >= 0 && r.y() >= 0 && r.x() < kPicW && r.y() < kPicH &&
                                black[r.y()][r.x()]) {
                                black[r.y()][r.x()] = false;
                                todo.push_back(r);
                            }
                        }
                    }
                }
            QVERIFY2(dots == 2, qPrintable(QStringLiteral("pose %1 has %2 dots").arg(n).arg(dots)));
        }
    }

    // The round face is laid over the desktop through its mask: the mask must be a disc
    // about the hands' pivot (50, 49), black exactly where the face is not the black outside.
    void roundMaskMatchesRoundFace() {
        Bmp4File w;
        QVERIFY(w.load(Asset(QStringLiteral("WATCH.BMP"))));
        int discPixels = 0;
        for (int y = 0; y < 98; ++y) {
            int runs = 0;
            bool inside = false;
            for (int x = 0; x < 104; ++x) {
                const int face = w.at(x, y), mask = w.at(x, y + 98);
                QVERIFY(mask == kBlack || mask == kWhite);
                if (face != kBlack) QCOMPARE(mask, kBlack);
                if (mask == kWhite) QCOMPARE(face, kBlack);
                const bool in = mask == kBlack;
                if (in && !inside) ++runs;
                inside = in;
                if (in) {
                    ++discPixels;
                    // Mirrored about the pivot, the disc covers itself.
                    QCOMPARE(w.at(100 - x, y + 98), kBlack);
                    if (98 - y < 98) QCOMPARE(w.at(x, 98 - y + 98), kBlack);
                }
            }
            QVERIFY2(runs <= 1,
                     qPrintable(QStringLiteral("row %1 of the mask is not one run").arg(y)));
        }
        // Nearly the whole cell: a disc of radius 48 or so covers about 7200 pixels.
        QVERIFY2(discPixels > 6800 && discPixels < 7700, qPrintable(QString::number(discPixels)));
        QCOMPARE(w.at(50, 49), 11);  // yellow at the centre
        QCOMPARE(w.at(0, 0), kBlack);
    }

    // The read-out is written in black at (22, 70), 20 pixels high and some 64 wide: all of
    // that must lie on the band's one colour, which is not the panel's.
    void readoutBandUnderTheText() {
        Bmp4File w;
        QVERIFY(w.load(Asset(QStringLiteral("WATCH.BMP"))));
        const int band = w.at(104 + 22, 98 + 70);
        for (int y = 70; y < 90; ++y)
            for (int x = 20; x < 88; ++x) QCOMPARE(w.at(104 + x, 98 + y), band);
        QVERIFY(band != kBlack);
        QVERIFY(band != w.at(104 + 50, 98 + 40));
    }

    void icons_data() {
        QTest::addColumn<int>("size");
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void icons() {
        QFETCH(int, size);
        const QString name = QStringLiteral("icons/pyonclock-%1.png").arg(size);
        const QImage icon(Asset(name));
        QCOMPARE(icon.size(), QSize(size, size));
        QSet<QRgb> seen;
        const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb p = argb.pixel(x, y);
                if (qAlpha(p) == 0) continue;
                QCOMPARE(qAlpha(p), 255);
                QVERIFY2(
                    std::find(std::begin(kStandard), std::end(kStandard), p & 0xFFFFFF) !=
                        std::end(kStandard),
                    qPrintable(
                        QStringLiteral("(%1, %2) is not one of the 16 colours").arg(x).arg(y)));
                seen.insert(p & 0xFFFFFF);
            }
        // The corners lie outside the disc; the centre is the rabbit's white face.
        QCOMPARE(qAlpha(argb.pixel(0, 0)), 0);
        for (QRgb c : {0xFFFF00u, 0xFF0000u, 0xFFFFFFu, 0xFF00FFu, 0x000000u})
            QVERIFY(seen.contains(c));
    }

    // The program carries its faces, rabbit and icons, for a folder that lost the files.
    void embeddedInTheProgram_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("faces") << "WATCH.BMP";
        QTest::newRow("rabbit") << "PYONDATA.BMP";
        QTest::newRow("blue rabbit") << "PYONBLUE.BMP";
        QTest::newRow("icon") << "icons/pyonclock-32.BMP";
        QTest::newRow("largest icon") << "icons/pyonclock-48.BMP";
    }
    void embeddedInTheProgram() {
        QFETCH(QString, name);
        QFile embedded(QStringLiteral(":/assets/") + name), shipped(Asset(name));
        QVERIFY2(embedded.open(QIODevice::ReadOnly), qPrintable(embedded.fileName()));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QVERIFY(embedded.readAll() == shipped.readAll());
    }
};

QTEST_MAIN(PicturesTest)
#include "test_pictures.moc"
