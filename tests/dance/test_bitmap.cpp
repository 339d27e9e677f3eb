// The clock's bitmap reader: honest files of every accepted kind decode to the pixels
// that are in them; hostile ones and other formats are refused whole.
#include <QBuffer>
#include <QtTest>

#include "BitmapFiles.h"
#include "dance/Bitmap.h"

using namespace pyon;
using namespace bitmapfiles;

namespace {

// A picture from rows of colours, top row first.
QImage Picture(const QList<QList<QRgb>>& rows) {
    // The width comes from the first row alone, so `rows` must not be empty and its rows must be
    // of one length.
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x) image.setPixel(x, y, rows[y][x]);
    return image;
}

// Encodes through an in-memory buffer, so no file is needed. A failure ends the program with
// qFatal because QVERIFY returns without a value, which a function returning bytes cannot do.
QByteArray Saved(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) qFatal("cannot save as %s", format);
    return bytes;
}

// 24 bits of a colour, blue first, as a bitmap row holds it.
QByteArray Bgr(QRgb c) { return QByteArray() + char(qBlue(c)) + char(qGreen(c)) + char(qRed(c)); }

const QRgb K = 0xff000000, R = 0xffff0000, G = 0xff00ff00, B = 0xff0000ff;

}  // namespace

class BitmapTest : public QObject {
    Q_OBJECT
  private slots:
    // Each row pairs the bytes of a file with the picture written out by hand. One layout is
    // changed step by step from row to row, so a field set for one row still holds in the next
    // unless it is set again.
    void decodes_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QImage>("expected");
        const QImage twoRows = Picture({{R, G, B}, {K, B, R}});  // 3 x 2, top row first

        BmpLayout s;
        s.width = 3;
        s.height = 2;
        // A positive height stores the bottom row first, so K B R comes before R G B. Three pixels
        // take 9 bytes, which Rows pads to 12.
        s.pixels = Rows({Bgr(K) + Bgr(B) + Bgr(R), Bgr(R) + Bgr(G) + Bgr(B)});
        QTest::newRow("24 bits, bottom-up") << Make(s) << twoRows;
        s.height = -2;
        s.pixels = Rows({Bgr(R) + Bgr(G) + Bgr(B), Bgr(K) + Bgr(B) + Bgr(R)});
        QTest::newRow("24 bits, top-down") << Make(s) << twoRows;

        BmpLayout p;
        p.width = 3;
        p.height = 2;
        p.palette = kFour;  // K R G B
        p.bitCount = 4;
        p.coloursUsed = 4;
        // Two pixels share a byte, the left one in the high half: 0x03 0x10 reads as 0, 3, 1,
        // which is K B R, and the last half byte is unused.
        p.pixels = Rows({QByteArray("\x03\x10", 2), QByteArray("\x12\x30", 2)});
        QTest::newRow("4 bits, four colours") << Make(p) << twoRows;
        p.bitCount = 8;
        p.pixels = Rows({QByteArray("\x00\x03\x01", 3), QByteArray("\x01\x02\x03", 3)});
        QTest::newRow("8 bits") << Make(p) << twoRows;
        // Only the header grows: the colour table now starts at byte 14 + 124 = 138, and a reader
        // that assumed 40 bytes would take header zeros for colours.
        p.infoSize = 124;
        QTest::newRow("8 bits, 124-byte header") << Make(p) << twoRows;
        // The 12-byte header has 16-bit sizes, three-byte colours and no field for the number of
        // colours. The table must therefore hold all 256 entries that 8 bits can name, hence 4 +
        // 252.
        p.infoSize = 12;
        p.coloursUsed = 0;
        p.palette = kFour + QList<QRgb>(252, K);
        QTest::newRow("8 bits, OS/2 header") << Make(p) << twoRows;

        BmpLayout m;
        m.width = 10;
        m.height = 1;
        m.bitCount = 1;
        m.palette = {K, 0xffffffff};
        // The highest bit is the leftmost pixel. 0xa5 is 10100101, giving W K W K K W K W, and the
        // top two bits of 0x40 give the last K W.
        m.pixels = Rows({QByteArray("\xa5\x40", 2)});
        const QRgb W = 0xffffffff;
        QTest::newRow("1 bit, across a byte")
            << Make(m) << Picture({{W, K, W, K, K, W, K, W, K, W}});

        BmpLayout d;
        d.width = 2;
        d.height = 1;
        d.bitCount = 16;
        // Samples are little-endian: 00 7c is 0x7c00, the five red bits, and 1f 00 is 0x001f, the
        // five blue ones. Five set bits have to widen to a full 255.
        d.pixels = Rows({QByteArray("\x00\x7c\x1f\x00", 4)});  // 5-5-5 red, blue
        QTest::newRow("16 bits, 5-5-5") << Make(d) << Picture({{R, B}});
        d.compression = 3;
        // With a 40-byte header Make puts these masks between header and pixels, at byte 54. Green
        // now has six bits: e0 07 is 0x07e0, and 00 f8 is 0xf800, pure red.
        d.masks = {0xf800, 0x07e0, 0x001f};
        d.pixels = Rows({QByteArray("\xe0\x07\x00\xf8", 4)});  // 5-6-5 green, red
        QTest::newRow("16 bits, 5-6-5 bit fields") << Make(d) << Picture({{G, R}});
        // The masks stay at byte 54, but that now lies inside the header, so the file gets no
        // extra 12 bytes and the pixels start right after byte 122.
        d.infoSize = 108;
        QTest::newRow("16 bits, bit fields in a 108-byte header") << Make(d) << Picture({{G, R}});
        // Starts afresh, since the bit-field compression and masks of the rows above would
        // otherwise carry over into the 32-bit picture.
        d = BmpLayout();
        d.width = 2;
        d.height = 1;
        d.bitCount = 32;
        d.pixels = QByteArray("\x00\x00\xff\x00\xff\x00\x00\x00", 8);
        QTest::newRow("32 bits") << Make(d) << Picture({{R, B}});

        BmpLayout r;
        r.width = 4;
        r.height = 2;
        r.bitCount = 8;
        r.compression = 1;
        r.palette = kFour;
        r.coloursUsed = 4;
        // bottom row: run of one 1, absolute 1 2 3 (padded); end of line; top row: run of
        // four 0s; end.
        r.pixels = QByteArray("\x01\x01\x00\x03\x01\x02\x03\x00\x00\x00\x04\x00\x00\x01", 14);
        QTest::newRow("RLE8, every pixel written")
            << Make(r) << Picture({{K, K, K, K}, {R, R, G, B}});
        // The same escapes as RLE8, but counts are in pixels and not bytes: the absolute run of
        // three fills two bytes, 0x12 0x30, and so needs no pad byte to stay even.
        r.bitCount = 4;
        r.compression = 2;
        // bottom row: absolute 1 2 3 (padded), then one 0; top row: run of 3 3 3 3.
        r.pixels = QByteArray("\x00\x03\x12\x30\x01\x00\x00\x00\x04\x33\x00\x01", 12);
        QTest::newRow("RLE4, every pixel written")
            << Make(r) << Picture({{B, B, B, B}, {R, G, B, K}});
    }
    void decodes() {
        QFETCH(QByteArray, file);
        QFETCH(QImage, expected);
        std::optional<QImage> image = decodeBitmap(file);
        QVERIFY(image);
        // Checked apart from the pixels so that a wrong format is reported as such; comparing two
        // images of different formats also fails.
        QCOMPARE(image->format(), QImage::Format_RGB32);
        QCOMPARE(*image, expected);
    }

    // Honest files as Qt writes them, and the pictures the clock ships, decode as Qt reads them.
    void agreesWithQtOnHonestFiles_data() {
        QTest::addColumn<QByteArray>("file");
        // A width of 37 is no multiple of 4 or 8, so rows need padding at each depth: 111 bytes
        // become 112 at 24 bits, 37 become 40 at 8, and 5 become 8 at 1.
        QImage colours(37, 11, QImage::Format_RGB32);
        for (int y = 0; y < colours.height(); ++y)
            for (int x = 0; x < colours.width(); ++x)
                colours.setPixel(x, y, qRgb(x * 7, y * 23, x ^ y));
        QTest::newRow("24 bits from Qt") << Saved(colours, "BMP");
        // Reducing the colours loses some of them, which does not matter: the expected picture is
        // Qt's reading of these same bytes and not the original.
        QTest::newRow("8 bits from Qt")
            << Saved(colours.convertToFormat(QImage::Format_Indexed8), "BMP");
        QTest::newRow("1 bit from Qt")
            << Saved(colours.convertToFormat(QImage::Format_Mono), "BMP");
        for (const char* name : {"PYONDATA.BMP", "WATCH.BMP", "PYONBLUE.BMP"}) {
            QFile f(QStringLiteral(PYON_SOURCE_DIR "/clock/assets/") + QLatin1String(name));
            // A file that cannot be opened ends this function here, and the files after it get no
            // row.
            QVERIFY(f.open(QIODevice::ReadOnly));
            QTest::newRow(name) << f.readAll();
        }
    }
    void agreesWithQtOnHonestFiles() {
        QFETCH(QByteArray, file);
        std::optional<QImage> ours = decodeBitmap(file);
        QVERIFY(ours);
        // Qt may hand back an indexed or mono image, and images of different formats never compare
        // equal, so its result is converted first.
        QCOMPARE(*ours, QImage::fromData(file, "BMP").convertToFormat(QImage::Format_RGB32));
    }

    // Nearly every file here is sound but for one thing, so the row's name tells which check has
    // to refuse it.
    void refuses_data() {
        QTest::addColumn<QByteArray>("file");
        // A row is 520 * 3 = 1560 bytes with no padding, so exactly 100 of the 325 rows are there.
        QTest::newRow("24 bits, rows missing at the end") << Plain24(520, 325, 520 * 3 * 100);
        // Five pixels take 15 bytes, padded to 16, so five rows need 80 bytes and the file has 79.
        QTest::newRow("24 bits, one byte short") << Plain24(5, 5, 16 * 5 - 1);
        QTest::newRow("RLE8 leaving pixels unwritten") << Rle8WithGaps();
        QTest::newRow("RLE4 jumping over pixels") << Rle4WithGaps();
        QTest::newRow("info header of 46 bytes") << Header46();
        QTest::newRow("pixels said to start inside the info header")
            << PixelsInsideTheHeader(false);
        QTest::newRow("pixels said to start inside the colour table")
            << PixelsInsideTheHeader(true);
        QTest::newRow("pixels said to start past the end") << [] {
            BmpLayout s;
            s.width = 1;
            s.height = 1;
            s.pixels = QByteArray(4, '\0');
            // The whole file is 14 + 40 + 4 = 58 bytes, so offset 1000 lies far beyond it.
            s.offBits = 1000;
            return Make(s);
        }();
        QTest::newRow("colour index past the colour table") << [] {
            BmpLayout s;
            s.width = 2;
            s.height = 1;
            s.bitCount = 8;
            s.palette = kFour;
            s.coloursUsed = 4;
            // Index 1 is valid, but a table of four colours ends at index 3, so the second pixel
            // has no colour.
            s.pixels = Rows({QByteArray("\x01\x04", 2)});
            return Make(s);
        }();
        QTest::newRow("more colours than the bit count allows") << [] {
            BmpLayout s;
            s.width = 1;
            s.height = 1;
            s.bitCount = 1;
            // One bit can name two colours. The only pixel uses index 0, so the count itself is
            // what has to be refused.
            s.coloursUsed = 3;
            s.palette = {K, R, G};
            s.pixels = Rows({QByteArray(1, '\0')});
            return Make(s);
        }();
        QTest::newRow("RLE stream cut inside an absolute run") << [] {
            BmpLayout s;
            s.width = 8;
            s.height = 1;
            s.bitCount = 8;
            s.compression = 1;
            s.palette = kFour;
            s.coloursUsed = 4;
            // The escape promises eight literal pixels, but only two bytes follow it.
            s.pixels = QByteArray("\x00\x08\x01\x02", 4);
            return Make(s);
        }();
        // The height of -2049 is a top-down picture of 2049 rows: the limit applies to the size
        // without its sign.
        for (auto [name, width, height] : {std::tuple{"zero width", 0, 5},
                                           {"zero height", 5, 0},
                                           {"wider than 2048", 2049, 1},
                                           {"higher than 2048", 1, -2049}}) {
            BmpLayout s;
            s.width = width;
            s.height = height;
            s.pixels = QByteArray(64, '\0');
            QTest::newRow(name) << Make(s);
        }
        QTest::newRow("two planes") << [] {
            BmpLayout s;
            s.width = 1;
            s.height = 1;
            s.planes = 2;
            s.pixels = QByteArray(4, '\0');
            return Make(s);
        }();
        QTest::newRow("bit fields that are no run of bits") << [] {
            BmpLayout s;
            s.width = 1;
            s.height = 1;
            s.bitCount = 16;
            s.compression = 3;
            // 0x5000 sets bits 14 and 12 but not 13, so the red mask has a hole; the other two are
            // unbroken.
            s.masks = {0x5000, 0x07e0, 0x001f};
            s.pixels = QByteArray(4, '\0');
            return Make(s);
        }();
        QTest::newRow("JPEG compression") << [] {
            BmpLayout s;
            s.width = 1;
            s.height = 1;
            s.compression = 4;
            s.pixels = QByteArray(4, '\0');
            return Make(s);
        }();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("BM alone") << QByteArray("BM");

        // Other formats, however well made, are not bitmaps.
        QImage small(16, 16, QImage::Format_RGB32);
        small.fill(Qt::magenta);
        for (const char* format : {"PNG", "JPEG", "PPM", "XPM", "ICO"})
            QTest::newRow(format) << Saved(small, format);
        // Qt reads GIF but does not write it, so this picture is given as ready-made bytes.
        QTest::newRow("GIF") << QByteArray::fromBase64(
            "R0lGODlhAQABAIAAAP8A/wAAACwAAAAAAQABAAACAkQBADs=");
    }
    void refuses() {
        QFETCH(QByteArray, file);
        QVERIFY(!decodeBitmap(file));
    }

    // The loader reads regular files only, through open(), from the current folder.
    void loadsFiles() {
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        // The absolute path makes Qt write an ordinary file. A bare name beginning with a colon
        // means a built-in resource to Qt, so loading ":x.bmp" below works only if the loader
        // bypasses QFile.
        QFile f(dir.path() + QStringLiteral("/:x.bmp"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Plain24(3, 2));
        // Closing flushes QFile's buffer; the loader opens the file anew and would otherwise find
        // it short.
        f.close();
        std::optional<QImage> image = loadBitmapFile(":x.bmp");
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(3, 2));
        QVERIFY(!loadBitmapFile("missing.bmp"));
        QVERIFY(!loadBitmapFile("."));
        // The device opens without error but never ends, so it has to be turned down by its kind
        // and not by reading it through.
        QVERIFY(!loadBitmapFile("/dev/zero"));
    }
};

QTEST_GUILESS_MAIN(BitmapTest)
#include "test_bitmap.moc"
