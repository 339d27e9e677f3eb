/*
 * Tests the dance logic of the clock: stepping through a pose sequence, drawing a pose or bell
 * cell from a sheet bitmap, and swapping in another dance file at random after an interval.
 * Drawing is checked in two ways: pixels are computed from a synthetic sheet that encodes its own
 * coordinates, and two drawing paths are compared word for word on random backgrounds. The random
 * change runs against a clock set by hand and a scripted file picker, so timing and choices are
 * exact. initTestCase must run first, since it changes into a temporary directory and writes the
 * dance files that later tests open by bare name.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include "DanceFixtures.h"
#include "dance/Bitmap.h"
#include "dance/DancePlayer.h"

using namespace pyon;
using namespace dancefixtures;

namespace {

// A clock that moves only when a test assigns uptime, so an interval can be hit to the
// millisecond.
class FakeTime : public TimeSource {
  public:
    uint32_t uptime = 0;
    TimeOfDay now() override { return {}; }
    uint32_t uptimeMs() override { return uptime; }
};

// GETDANCEFILENAME's stand-in: answers its list in turn (the last one for ever), an empty
// entry meaning "no dance file found", and records the buffer it was handed.
struct RecordingPicker {
    // Must hold at least one entry before the first call, because the fallback to the last one is
    // evaluated on each call, even when the index is in range.
    QList<QByteArray> answers;
    QList<QByteArray> buffersSeen;
    // Stays 0 for each call unless time points at the clock the test advances.
    QList<uint32_t> callTimes;
    FakeTime* time = nullptr;

    int16_t operator()(char* buffer255) {
        // The snapshot is taken before anything is written, so it shows what the caller put in the
        // buffer. Its count then doubles as the call number: the first call reads answer 0.
        buffersSeen << QByteArray(buffer255, 255);
        callTimes << (time ? time->uptime : 0);
        const QByteArray path = answers.value(buffersSeen.size() - 1, answers.last());
        // The buffer is left untouched here, and the 0 returned is the whole signal.
        if (path.isEmpty()) return 0;
        // The path ends at its zero byte; what follows in the buffer is not part of it.
        const QByteArray written = path + '\0' + "JUNK";
        // The path, its zero and four more bytes have to fit in the 255 bytes. "A.DNC" writes 10
        // bytes and returns 5, so a caller that ignores both the zero and the length would pick up
        // JUNK in the name.
        std::memcpy(buffer255, written.constData(), size_t(written.size()));
        return int16_t(path.size());
    }
    // Captures this rather than a copy, so the calls are recorded in the picker the test inspects
    // afterwards. The picker must outlive the returned function.
    std::function<int16_t(char*)> function() {
        return [this](char* b) { return (*this)(b); };
    }
};

// Every pixel of the synthetic sheet says where it lies, so a copy from the wrong place or
// with the wrong raster operation shows in the result.
uint32_t code(int x, int y) { return 0xFF000000u | uint32_t(x) << 9 | uint32_t(y); }

// A sheet whose last byte sits just before an inaccessible page: reading past its end
// crashes the test instead of going unnoticed.
class GuardedSheet {
  public:
    // Maps whole pages plus one guard page and pushes the pixels up against the guard. A 520 x 325
    // sheet takes 676000 bytes; with 4096-byte pages that is 166 pages, or 679936 bytes, so the
    // pixels start 3936 bytes in. The byte count is a multiple of 4, which keeps the pixel words
    // aligned.
    explicit GuardedSheet(QSize size) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
        dataPages_ = (bytes + page - 1) / page * page;
        length_ = dataPages_ + page;
        base_ = static_cast<uchar*>(
            mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (base_ == MAP_FAILED) qFatal("mmap failed");
        // From here on a touch of the last page faults. Reads before the first pixel are not
        // caught in the same way, as the slack at the front stays accessible.
        mprotect(base_ + dataPages_, page, PROT_NONE);
        uchar* data = base_ + dataPages_ - bytes;
        // This QImage wraps the mapped memory and does not own it. Copies that still share the
        // pixels must not outlive this object.
        image = QImage(data, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<uint32_t*>(data + size_t(y) * size.width() * 4);
            for (int x = 0; x < size.width(); ++x) line[x] = code(x, y);
        }
    }
    ~GuardedSheet() {
        // The image is dropped before its memory is unmapped, so it never refers to pages that are
        // gone.
        image = QImage();
        munmap(base_, length_);
    }
    QImage image;

  private:
    // Start of the whole mapping, not of the pixels; munmap needs this address together with
    // length_.
    uchar* base_ = nullptr;
    size_t dataPages_ = 0;
    size_t length_ = 0;
};

// Each colour byte mixes set and clear bits, so both a wrong AND and a wrong OR change the result.
// A plain black or white face would hide one of them.
constexpr uint32_t kFace = 0xFF5AA5C3u;

QImage faceSurface(QSize size = QSize(121, 129)) {
    QImage surface(size, QImage::Format_RGB32);
    surface.fill(kFace);
    return surface;
}

// A background of random pixels, so that whatever a pose leaves or changes shows; in an
// ARGB32 surface random alpha too.
QImage randomSurface(QSize size, QImage::Format format, QRandomGenerator& random) {
    // The generator is passed by reference and advances, so successive calls give different
    // backgrounds, while a fixed seed in the caller makes a failure repeatable.
    QImage surface(size, format);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(surface.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = format == QImage::Format_RGB32 ? 0xFF000000u | random.generate()
                                                     : random.generate();
    }
    return surface;
}

// A sheet as a user might draw one: runs of black, white and other colours, in the masks
// too, so that every kind of pixel lies beside every other.
QImage userSheet(QImage::Format format, QRandomGenerator& random) {
    // Built with alpha whatever the target format, then converted at the end, so the same drawing
    // code serves the opaque and the translucent sheets.
    QImage sheet(520, 325, QImage::Format_ARGB32);
    // Black and white are listed twice to make them the commonest runs; the rest brings in grey, a
    // strong colour and partly or fully transparent pixels.
    const uint32_t some[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFFC0C0C0u,
                             0xFFFF00FFu, 0x80FFFFFFu, 0x00000000u, 0x7F102030u};
    for (int y = 0; y < sheet.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(sheet.scanLine(y));
        for (int x = 0; x < sheet.width();) {
            const uint32_t colour = random.bounded(5) == 0
                                        ? random.generate()
                                        : some[random.bounded(int(std::size(some)))];
            // Runs are one to six pixels long and are cut at the end of the line, so they start
            // and stop at irregular places within a cell.
            for (int n = 1 + random.bounded(6); n > 0 && x < sheet.width(); --n) line[x++] = colour;
        }
    }
    return sheet.convertToFormat(format);
}

// The bell as the painter's raster operations draw it, mask then picture.
void paintBell(QImage& surface, const QImage& sheet, int phase, QPoint at) {
    const int y = 1 + 65 * phase;
    // A sheet that is too small gives a cut bell rather than none. At 500 x 100, phase 1 starts at
    // y 66 and is cut to 31 x 34 pixels; a sheet 469 wide or less gives no width and nothing is
    // drawn.
    const int width = std::min(50, sheet.width() - 469), height = std::min(63, sheet.height() - y);
    if (width <= 0 || height <= 0) return;
    QPainter painter(&surface);
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(at, sheet, QRect(469, y, width, height));
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter.drawImage(at, sheet, QRect(417, y, width, height));
}

// Every 32-bit word of two pictures, alpha included, with the first that differs named.
QString differenceOf(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) return QStringLiteral("size or format");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const uint32_t p = reinterpret_cast<const uint32_t*>(a.constScanLine(y))[x];
            const uint32_t q = reinterpret_cast<const uint32_t*>(b.constScanLine(y))[x];
            if (p != q)
                return QStringLiteral("(%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(p, 8, 16, QChar('0'))
                    .arg(q, 8, 16, QChar('0'));
        }
    return {};
}

// One colour fills the sheet held before a change, the other is written into A.BMP, so a single
// pixel tells whether the sheet was replaced.
const QRgb kOldColour = qRgb(1, 2, 3);
const QRgb kPickedColour = qRgb(9, 99, 199);

}  // namespace

class TestDancePlayer : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void builtInSequenceFromStartUp();
    void heldPose();
    void stepAfterNewDance_data();
    void stepAfterNewDance();
    void drawPose_data();
    void drawPose();
    void drawPoseFromOtherSheetFormats();
    void drawNothing_data();
    void drawNothing();
    void runsDrawAsTheSheet_data();
    void runsDrawAsTheSheet();
    void randomChange_data();
    void randomChange();
    void randomChangeTimeline_data();
    void randomChangeTimeline();

  private:
    // Lives as long as the test object, so the files written at the start remain for the later
    // test functions.
    QTemporaryDir dir_;
};

void TestDancePlayer::initTestCase() {
    QVERIFY(dir_.isValid());
    // The dance files name their bitmap without a path, and the tests name the dance files the
    // same way, so both depend on this current directory.
    QVERIFY(QDir::setCurrent(dir_.path()));
    writeSheet("A.BMP", kPickedColour);
    writeFile("A.DNC", danceFile("A.BMP", "1,2,3"));
    // Its first line marks it as a version the random change must pass over, although a bitmap
    // name and poses follow.
    writeFile("OLD.DNC", "200\r\na\r\nb\r\nc\r\nA.BMP\r\n4,4,4\r\n");
    writeFile("HOLD.DNC", danceFile("", "0,0,0,1"));
}

// DanceStep advances before the pose is read, so starting from 0 the first position shown is 1,
// and entry 0 first appears on tick 39. Two full rounds of the 39 entries are run to prove the
// wrap repeats.
void TestDancePlayer::builtInSequenceFromStartUp() {
    DanceState dance;
    installBuiltInDance(dance);
    int32_t DancePos = 0;
    QList<int> shown;
    for (int tick = 0; tick < 78; ++tick) {
        DanceStep(DancePos, dance);
        shown << DancePos;
    }
    QCOMPARE(shown.first(), 1);
    QCOMPARE(dance.DanceData[shown.first()], int16_t(2));
    QCOMPARE(shown[37], 38);
    QCOMPARE(shown[38], 0);
    QCOMPARE(dance.DanceData[shown[38]], int16_t(10));
    for (int tick = 0; tick < 78; ++tick) QCOMPARE(shown[tick], (tick + 1) % 39);
}

void TestDancePlayer::heldPose() {
    Settings settings;
    settings.DncFile = "HOLD.DNC";
    DanceState dance;
    QImage sheet;
    QVERIFY(LoadDance(settings, dance, sheet));
    int32_t DancePos = 0;
    QList<int> poses;
    for (int tick = 0; tick < 8; ++tick) {
        DanceStep(DancePos, dance);
        poses << dance.DanceData[DancePos];
    }
    // Pose 0 for three ticks (1.5 s) and pose 1 for one, once the dance has come round.
    QCOMPARE(poses, (QList<int>{0, 0, 1, 0, 0, 0, 1, 0}));
}

// The position is kept when a new dance is loaded, so it can lie beyond the new end. With 5
// entries DanceLast is 4, and position 20 must go to 0; with 50 entries it simply moves on to 21.
// An empty dance has DanceLast -1 and stays at 0.
void TestDancePlayer::stepAfterNewDance_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("next");
    QTest::newRow("5 entries at 20") << 5 << 20 << 0;
    QTest::newRow("50 entries at 20") << 50 << 20 << 21;
    QTest::newRow("5 entries at its last") << 5 << 4 << 0;
    QTest::newRow("no entries") << 0 << 7 << 0;
    QTest::newRow("no entries at 0") << 0 << 0 << 0;
}

void TestDancePlayer::stepAfterNewDance() {
    QFETCH(int, entries);
    QFETCH(int, position);
    QByteArray poses;
    // The remainder keeps each pose within 0 to 19. The comma after the last pose must not count
    // as a further entry, which the DanceLast check confirms.
    for (int i = 0; i < entries; ++i) poses += QByteArray::number(i % 20) + ",";
    writeFile("new.dnc", danceFile("", poses));

    Settings settings;
    settings.DncFile = "new.dnc";
    DanceState dance;
    // Starts from a longer dance, so a length left over from it would show: DanceLast would still
    // be 38 after loading 5 entries.
    installBuiltInDance(dance);
    QImage sheet;
    QVERIFY(LoadDance(settings, dance, sheet));
    QCOMPARE(int(dance.DanceLast), entries - 1);

    int32_t DancePos = position;
    DanceStep(DancePos, dance);
    QTEST(int(DancePos), "next");
}

// Cells are 50 x 63 at a pitch of 52 x 65, numbered down the columns, five to a column. Pose 11 is
// column 2, row 1, so x is 1 + 2 * 52 = 105 and y is 1 + 65 = 66. Its mask lies 208 further right,
// at 313. On the surface the pose goes to (27, 15), or (27, 5) for ClockForm 2.
void TestDancePlayer::drawPose_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("ClockForm");
    QTest::addColumn<QSize>("sheetSize");
    QTest::addColumn<QSize>("surfaceSize");
    QTest::addColumn<QPoint>("pose");
    QTest::addColumn<QPoint>("mask");
    QTest::addColumn<QPoint>("at");
    const QSize sheet(520, 325), surface(121, 129);
    QTest::newRow("pose 2, round face")
        << 2 << 0 << sheet << surface << QPoint(1, 131) << QPoint(209, 131) << QPoint(27, 15);
    QTest::newRow("pose 11, square face")
        << 11 << 1 << sheet << surface << QPoint(105, 66) << QPoint(313, 66) << QPoint(27, 15);
    QTest::newRow("pose 11, digital panel")
        << 11 << 2 << sheet << surface << QPoint(105, 66) << QPoint(313, 66) << QPoint(27, 5);
    QTest::newRow("pose 0") << 0 << 0 << sheet << surface << QPoint(1, 1) << QPoint(209, 1)
                            << QPoint(27, 15);
    QTest::newRow("pose 19, the sheet's last cell")
        << 19 << 0 << sheet << surface << QPoint(157, 261) << QPoint(365, 261) << QPoint(27, 15);
    // The mask of pose 0 ends at 209 + 50 = 259 and its row at 1 + 63 = 64, so these are the
    // smallest dimensions that still draw. For pose 19 the same sums give 415 x 324.
    QTest::newRow("sheet just big enough for pose 0")
        << 0 << 0 << QSize(259, 64) << surface << QPoint(1, 1) << QPoint(209, 1) << QPoint(27, 15);
    QTest::newRow("sheet just big enough for pose 19")
        << 19 << 0 << QSize(415, 324) << surface << QPoint(157, 261) << QPoint(365, 261)
        << QPoint(27, 15);
    // Only the 33 x 25 pixels from (27, 15) to the corner are visible; the rest of the pose has to
    // be cut off.
    QTest::newRow("surface smaller than the pose")
        << 7 << 0 << sheet << QSize(60, 40) << QPoint(53, 131) << QPoint(261, 131)
        << QPoint(27, 15);
}

void TestDancePlayer::drawPose() {
    QFETCH(int, n);
    QFETCH(int, ClockForm);
    QFETCH(QSize, sheetSize);
    QFETCH(QSize, surfaceSize);
    QFETCH(QPoint, pose);
    QFETCH(QPoint, mask);
    QFETCH(QPoint, at);

    GuardedSheet sheet(sheetSize);
    QImage surface = faceSurface(surfaceSize);
    DrawPose(surface, sheet.image, n, int16_t(ClockForm));

    const QRect target(at, QSize(50, 63));
    for (int y = 0; y < surface.height(); ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(surface.constScanLine(y));
        for (int x = 0; x < surface.width(); ++x) {
            uint32_t expected = kFace;
            if (target.contains(x, y)) {
                const int dx = x - at.x(), dy = y - at.y();
                // For pose 2 at its top left corner, the mask pixel is FF01A283 and the pose pixel
                // FF000283. The face ANDed with the mask gives FF00A083, and ORing in the pose
                // gives FF00A283. Pixels outside the target must keep the face colour.
                expected = (kFace & code(mask.x() + dx, mask.y() + dy)) |
                           code(pose.x() + dx, pose.y() + dy);
            }
            if (line[x] != expected) {
                QFAIL(qPrintable(QString("pixel (%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(line[x], 8, 16)
                                     .arg(expected, 8, 16)));
            }
        }
    }
    // The clock's runs of the same sheet, read without a byte past its end.
    QImage viaRuns = faceSurface(surfaceSize);
    DrawPose(viaRuns, PoseSheet(sheet.image), n, int16_t(ClockForm));
    QCOMPARE(differenceOf(viaRuns, surface), QString());
}

void TestDancePlayer::drawPoseFromOtherSheetFormats() {
    GuardedSheet sheet(QSize(520, 325));
    QImage expected = faceSurface();
    DrawPose(expected, sheet.image, 8, 0);
    // The synthetic colours are opaque with 8 bits per channel, so both conversions are lossless
    // and the result must match exactly.
    for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_ARGB32}) {
        QImage surface = faceSurface();
        DrawPose(surface, sheet.image.convertToFormat(format), 8, 0);
        QCOMPARE(surface, expected);
    }
    // A surface of another depth is drawn on as 32-bit pixels too.
    QImage surface = faceSurface().convertToFormat(QImage::Format_RGB888);
    DrawPose(surface, sheet.image, 8, 0);
    // Converted back first, because images in different formats do not compare equal.
    QCOMPARE(surface.convertToFormat(QImage::Format_RGB32), expected);
}

// Poses outside 0 to 19, up to the 16-bit limits, and sheets that do not hold the whole cell must
// leave the surface untouched. Pose 2 needs 131 + 63 = 194 rows, so 193 is one too few; the mask
// of pose 0 needs 259 columns, so 258 is one too few.
void TestDancePlayer::drawNothing_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QSize>("sheetSize");  // empty: no picture at all
    const QSize sheet(520, 325);
    QTest::newRow("pose -1") << -1 << sheet;
    QTest::newRow("pose 20") << 20 << sheet;
    QTest::newRow("pose 32767") << 32767 << sheet;
    QTest::newRow("pose -32768") << -32768 << sheet;
    QTest::newRow("no picture") << 2 << QSize();
    QTest::newRow("sheet too narrow for the mask") << 0 << QSize(258, 325);
    QTest::newRow("sheet too low for row 2") << 2 << QSize(520, 193);
    QTest::newRow("sheet one pixel short of pose 19") << 19 << QSize(415, 323);
    QTest::newRow("a tiny sheet") << 0 << QSize(1, 1);
}

void TestDancePlayer::drawNothing() {
    QFETCH(int, n);
    QFETCH(QSize, sheetSize);
    std::optional<GuardedSheet> sheet;
    // An invalid size leaves the optional empty, and a null QImage is drawn from instead. emplace
    // builds the sheet in place, so its mapping has a single owner.
    if (sheetSize.isValid()) sheet.emplace(sheetSize);
    QImage surface = faceSurface();
    DrawPose(surface, sheet ? sheet->image : QImage(), n, 0);
    QCOMPARE(surface, faceSurface());
    DrawPose(surface, PoseSheet(sheet ? sheet->image : QImage()), n, 0);
    QCOMPARE(surface, faceSurface());
}

// The runs the clock keeps of a sheet draw every pose and both bells exactly as the sheet
// itself does, word for word, on random backgrounds, whole or cut by the surface's edge.
void TestDancePlayer::runsDrawAsTheSheet_data() {
    QTest::addColumn<QImage>("sheet");
    // One seeded generator feeds the rows in turn, so adding a row in the middle changes the
    // sheets made after it.
    QRandomGenerator random(20);
    for (const char* shipped : {"PYONDATA.BMP", "PYONBLUE.BMP"}) {
        std::optional<QImage> picture =
            loadBitmapFile(QByteArray(PYON_SOURCE_DIR "/clock/assets/") + shipped);
        QVERIFY(picture);
        QTest::newRow(shipped) << *picture;
    }
    QTest::newRow("a user's sheet") << userSheet(QImage::Format_RGB32, random);
    QTest::newRow("a user's sheet with alpha") << userSheet(QImage::Format_ARGB32, random);
    QTest::newRow("a user's 8-bit sheet")
        << userSheet(QImage::Format_RGB32, random).convertToFormat(QImage::Format_Indexed8);
    // At 100 rows just the first row of poses is complete, so this sheet exercises skipped poses
    // as well as cut bells.
    QTest::newRow("a user's small sheet")
        << userSheet(QImage::Format_RGB32, random).copy(0, 0, 500, 100);
}

void TestDancePlayer::runsDrawAsTheSheet() {
    QFETCH(QImage, sheet);
    const PoseSheet runs(sheet);
    const QImage rgb = sheet.convertToFormat(QImage::Format_RGB32);
    QRandomGenerator random(7);
    // The first size holds a whole pose, the second cuts it at the right and bottom, and the third
    // leaves a corner of 3 x 3 pixels, or 3 x 13 with the higher position of form 2.
    for (QSize size : {QSize(121, 129), QSize(60, 40), QSize(30, 18)}) {
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
            for (int n = 0; n < 20; ++n) {
                const int16_t form = int16_t(n % 3);
                const QImage background = randomSurface(size, format, random);
                QImage expected = background, surface = background;
                DrawPose(expected, sheet, n, form);
                DrawPose(surface, runs, n, form);
                QVERIFY2(differenceOf(surface, expected).isEmpty(),
                         qPrintable(QStringLiteral("pose %1 on %2x%3: %4")
                                        .arg(n)
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(differenceOf(surface, expected))));
            }
            // Cut at the left and top too: the same as the whole pose drawn on a larger
            // surface, of which this one is a part.
            for (int n = 0; n < PoseSheet::kPoses; n += 7) {
                const QImage background = randomSurface(size, format, random);
                // The surface stands for the part of the larger one that starts at (20, 30), so a
                // pose at (0, 0) there lies at (-20, -30) here. Of its 50 x 63 pixels, the 30 x 33
                // at the lower right can reach the surface.
                QImage larger(size + QSize(20, 30), format), surface = background;
                larger.fill(0);
                // Copies the background to its place in the larger picture, 20 pixels of 4 bytes
                // in from the left. The border around it is left out of the comparison.
                for (int y = 0; y < size.height(); ++y)
                    std::memcpy(larger.scanLine(30 + y) + 20 * 4, background.constScanLine(y),
                                size_t(size.width()) * 4);
                runs.drawPose(larger, n, QPoint(0, 0));
                runs.drawPose(surface, n, QPoint(-20, -30));
                QVERIFY2(differenceOf(surface, larger.copy(20, 30, size.width(), size.height()))
                             .isEmpty(),
                         qPrintable(QStringLiteral("pose %1 cut on %2x%3")
                                        .arg(n)
                                        .arg(size.width())
                                        .arg(size.height())));
            }
            if (sheet.hasAlphaChannel() || format != QImage::Format_RGB32) continue;
            // The ringer draws the bell on its RGB32 surface from an opaque sheet.
            for (int phase = 0; phase < 2; ++phase) {
                const QImage background = randomSurface(size, format, random);
                QImage expected = background, surface = background;
                paintBell(expected, rgb, phase, QPoint(27, 15));
                runs.drawBell(surface, phase, QPoint(27, 15));
                QVERIFY2(differenceOf(surface, expected).isEmpty(),
                         qPrintable(QStringLiteral("bell %1 on %2x%3: %4")
                                        .arg(phase)
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(differenceOf(surface, expected))));
            }
        }
    }
}

// A change is due when more than 30000 ms have passed: from 1000, an uptime of 31000 is too early
// and 31001 is due. Wrong versions are retried up to kDanceChangeAttempts calls, whereas an empty
// pick or a file that cannot be opened ends the attempt after one call.
void TestDancePlayer::randomChange_data() {
    QTest::addColumn<bool>("switchedOn");
    QTest::addColumn<uint32_t>("last");
    QTest::addColumn<uint32_t>("uptime");
    QTest::addColumn<QList<QByteArray>>("picks");  // an empty pick: the picker answers 0
    QTest::addColumn<int>("calls");
    QTest::addColumn<QByteArray>("dncFile");
    QTest::addColumn<bool>("newDance");

    const QList<QByteArray> a{"A.DNC"};
    // Unsigned subtraction carries the interval over the wrap: an uptime of 30001 - 4096 = 25905
    // less this value gives 30001, which is due, while 25903 gives 29999, which is not.
    const uint32_t nearWrap = 0xFFFFF000u;  // 4096 ms before the uptime wraps
    QTest::newRow("switched off") << false << 0u << 100000u << a << 0 << QByteArray("T_NORMAL.DNC")
                                  << false;
    QTest::newRow("exactly the interval")
        << true << 1000u << 31000u << a << 0 << QByteArray("T_NORMAL.DNC") << false;
    QTest::newRow("just over the interval")
        << true << 1000u << 31001u << a << 1 << QByteArray("A.DNC") << true;
    QTest::newRow("across the wrap, due")
        << true << nearWrap << 30001u - 4096u << a << 1 << QByteArray("A.DNC") << true;
    QTest::newRow("across the wrap, not yet due")
        << true << nearWrap << 29999u - 4096u << a << 0 << QByteArray("T_NORMAL.DNC") << false;
    QTest::newRow("wrong versions skipped")
        << true << 0u << 40000u << QList<QByteArray>{"OLD.DNC", "OLD.DNC", "A.DNC"} << 3
        << QByteArray("A.DNC") << true;
    QTest::newRow("nothing but wrong versions")
        << true << 0u << 40000u << QList<QByteArray>{"OLD.DNC"} << kDanceChangeAttempts
        << QByteArray("T_NORMAL.DNC") << false;
    QTest::newRow("no dance file in the folder") << true << 0u << 40000u << QList<QByteArray>{""}
                                                 << 1 << QByteArray("T_NORMAL.DNC") << false;
    // The name is stored in the settings although the dance and sheet stay as they were, and the
    // second pick is never asked for.
    QTest::newRow("picked file cannot be opened")
        << true << 0u << 40000u << QList<QByteArray>{"GONE.DNC", "A.DNC"} << 1
        << QByteArray("GONE.DNC") << false;
}

void TestDancePlayer::randomChange() {
    QFETCH(bool, switchedOn);
    QFETCH(uint32_t, last);
    QFETCH(uint32_t, uptime);
    QFETCH(QList<QByteArray>, picks);
    QFETCH(int, calls);
    QFETCH(bool, newDance);

    Settings settings;
    settings.DanceRndSw = switchedOn ? kTrue : kFalse;
    DanceState dance;
    // Gives the old dance values unlike those of A.DNC, 38 and 10 against 2 and 1, so the checks
    // below can tell which one is loaded.
    installBuiltInDance(dance);
    QImage sheet(8, 8, QImage::Format_RGB32);
    sheet.fill(kOldColour);
    FakeTime time;
    time.uptime = uptime;
    RecordingPicker picker;
    picker.answers = picks;
    uint32_t LastDanceChange = last;

    RandomDanceChange(settings, dance, sheet, LastDanceChange, time, picker.function());

    QCOMPARE(int(picker.buffersSeen.size()), calls);
    // The buffer has to be filled with spaces again before each call; otherwise the bytes written
    // for a skipped file would show up here on the next one.
    for (const QByteArray& buffer : picker.buffersSeen) QCOMPARE(buffer, QByteArray(255, ' '));
    // The time is moved on by an attempt even when it brings no new dance, so a failed attempt
    // waits a full interval before the next.
    QCOMPARE(LastDanceChange, calls > 0 ? uptime : last);
    QTEST(settings.DncFile, "dncFile");
    if (newDance) {
        QCOMPARE(int(dance.DanceLast), 2);
        QCOMPARE(dance.DanceData[0], int16_t(1));
        QCOMPARE(sheet.pixel(0, 0), kPickedColour);
    } else {
        QCOMPARE(int(dance.DanceLast), 38);
        QCOMPARE(dance.DanceData[0], int16_t(10));
        QCOMPARE(sheet.pixel(0, 0), kOldColour);
    }
}

// On a 300 ms timer, exactly 30000 ms is not yet enough, so changes come 30300 ms apart. The
// interval counts from start-up and not from switching on: at 10 s the first change still comes at
// 30300, while at 45 s it is overdue and comes at once.
void TestDancePlayer::randomChangeTimeline_data() {
    QTest::addColumn<uint32_t>("startUp");    // the uptime at start-up
    QTest::addColumn<int>("switchOnAt");      // ms after start-up; DanceRndSw is off before
    QTest::addColumn<QList<int>>("changes");  // ms after start-up
    QTest::newRow("on from start-up") << 0u << 0 << QList<int>{30300, 60600, 90900};
    QTest::newRow("switched on at 10 s") << 0u << 10000 << QList<int>{30300, 60600, 90900};
    QTest::newRow("switched on at 45 s") << 0u << 45000 << QList<int>{45000, 75300, 105600};
    // The uptime wraps 50001 ms after start-up, between the first and the second change.
    QTest::newRow("uptime wraps meanwhile")
        << uint32_t(0xFFFFFFFFu - 50000u) << 0 << QList<int>{30300, 60600, 90900};
}

void TestDancePlayer::randomChangeTimeline() {
    QFETCH(uint32_t, startUp);
    QFETCH(int, switchOnAt);

    Settings settings;
    settings.DanceRndSw = kFalse;
    DanceState dance;
    QImage sheet;
    FakeTime time;
    RecordingPicker picker;
    picker.answers = {"A.DNC"};
    picker.time = &time;
    uint32_t LastDanceChange = startUp;

    // Timer2 fires every 300 ms.
    for (int t = 300; t <= 110000; t += 300) {
        time.uptime = startUp + uint32_t(t);
        // Set before the call, so the tick at which the switch goes on can already make a change.
        if (t >= switchOnAt) settings.DanceRndSw = kTrue;
        RandomDanceChange(settings, dance, sheet, LastDanceChange, time, picker.function());
    }
    QList<int> changes;
    // Subtracting as unsigned values first gives the offset from start-up even for calls made
    // after the wrap.
    for (uint32_t at : picker.callTimes) changes << int(at - startUp);
    QTEST(changes, "changes");
}

// Runs without a GUI application, which is enough because the drawing here uses QImage and no
// windows or pixmaps. The moc output is included below because the Q_OBJECT class is defined in a
// source file, not a header.
QTEST_GUILESS_MAIN(TestDancePlayer)
#include "test_dance_player.moc"
