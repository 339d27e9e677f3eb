#include "dance/Dance.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <utility>

#include "dance/DanceReader.h"

namespace pyon {
namespace {

// A frame sheet is 520 x 325 pixels; these limits leave room for larger art while keeping
// a file that lies about its picture's size from making us allocate gigabytes.
constexpr qsizetype kMaxPictureFileBytes = 16 * 1024 * 1024;
constexpr int kMaxPictureSide = 2048;

// Qt reads an uncompressed BMP that is shorter than its header promises and hands back
// a picture whose missing rows are whatever memory held; such a file is refused instead.
bool bmpShorterThanItsHeader(const QByteArray& file) {
    if (file.size() < 26 || !file.startsWith("BM")) return false;
    const auto* b = reinterpret_cast<const uchar*>(file.constData());
    const quint32 offset = qFromLittleEndian<quint32>(b + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(b + 14);
    qint64 width, height, bitCount, compression = 0;
    if (infoSize == 12) {  // the old OS/2 header: 16-bit sizes, never compressed
        width = qFromLittleEndian<quint16>(b + 18);
        height = qFromLittleEndian<quint16>(b + 20);
        bitCount = qFromLittleEndian<quint16>(b + 24);
    } else {
        if (file.size() < 34) return true;
        width = qFromLittleEndian<qint32>(b + 18);
        height = std::abs(qint64(qFromLittleEndian<qint32>(b + 22)));
        bitCount = qFromLittleEndian<quint16>(b + 28);
        compression = qFromLittleEndian<quint32>(b + 30);
    }
    // Run-length compressed pictures (1, 2) have no fixed length to check against.
    if (compression != 0 && compression != 3) return false;
    if (width <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
    const qint64 stride = (width * bitCount + 31) / 32 * 4;
    return qint64(offset) + stride * height > file.size();
}

// The picture named by a dance file's fifth item, or nothing when it cannot be loaded.
// An empty name means "no picture", which is a null image.
std::optional<QImage> loadSheetPicture(const QByteArray& name) {
    if (name.isEmpty()) return QImage();
    std::optional<QByteArray> bytes = readRegularFile(name, kMaxPictureFileBytes);
    if (!bytes || bmpShorterThanItsHeader(*bytes)) return std::nullopt;
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) {
        return std::nullopt;
    }
    QImage picture = reader.read();
    if (picture.isNull()) return std::nullopt;
    return picture.convertToFormat(QImage::Format_RGB32);
}

// A file's times advance in coarse steps (a few milliseconds, two seconds on FAT), so a
// write within the same step as the one before could leave the same stamp: only a file
// last modified longer ago than this is known by its stamp.
constexpr qint64 kSettledNs = 2'500'000'000;

// The file a picture name stands for, as it is now; nothing for anything but a regular
// file, and for a file changed too recently to be told apart by its stamp.
std::optional<SheetStamp> settledStampOf(const QByteArray& name) {
    struct stat st {};
    if (name.isEmpty() || name.contains('\0') || ::stat(name.constData(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return std::nullopt;
    auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (ns(now) - ns(st.st_mtim) < kSettledNs) return std::nullopt;
    return SheetStamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                      ns(st.st_mtim),     ns(st.st_ctim),     0};
}

// Items 1 to 4; nothing when the data ends before the fourth.
std::optional<DanceHeader> readHeaderItems(DanceReader& reader) {
    DanceHeader header;
    for (QByteArray* item : {&header.version, &header.author, &header.rights, &header.remarks}) {
        if (reader.atEnd()) return std::nullopt;
        *item = reader.next();
    }
    return header;
}

}  // namespace

bool LoadDance(const Settings& settings, DanceState& dance, QImage& PyonData) {
    // Every failure below but the wrong version answers true: the caller keeps the dance
    // it had, and DanceLast still bounds what the player reads.
    std::optional<QByteArray> bytes = readRegularFile(settings.DncFile, kMaxDanceFileBytes);
    if (!bytes) return true;
    DanceReader reader(std::move(*bytes));

    std::optional<DanceHeader> header = readHeaderItems(reader);
    if (!header) return true;
    if (header->version != "100") return false;

    if (reader.atEnd()) return true;
    const QByteArray pictureName = reader.next();

    int count = 0;
    while (!reader.atEnd()) {
        // Empty items (",," or a blank line) are not numbers and are skipped like "x".
        std::optional<int32_t> pose = ParseRoundedDecimal(reader.next());
        if (!pose) continue;
        if (*pose < INT16_MIN || *pose > INT16_MAX) return true;
        if (count == kDanceEntries) return true;
        dance.DanceData[count++] = int16_t(*pose);
    }

    dance.DanceLoaded = kTrue;
    // Taken before the file is read: a file changed while it is read differs next time.
    std::optional<SheetStamp> stamp = settledStampOf(pictureName);
    if (stamp && dance.sheet) {
        stamp->image = PyonData.cacheKey();
        if (*stamp == *dance.sheet) {
            dance.DanceLast = int16_t(count - 1);
            return true;
        }
    }
    std::optional<QImage> picture = loadSheetPicture(pictureName);
    if (!picture) return true;
    PyonData = std::move(*picture);
    dance.DanceLast = int16_t(count - 1);
    if (stamp) stamp->image = PyonData.cacheKey();
    dance.sheet = stamp;
    return true;
}

void installBuiltInDance(DanceState& dance) {
    constexpr int16_t kBuiltIn[] = {10, 2, 11, 2, 10, 2, 11, 10, 11, 10, 11, 10, 2,
                                    0,  3, 1,  2, 4,  5, 4,  5,  2,  6,  7,  6,  7,
                                    2,  8, 2,  8, 2,  9, 2,  9,  2,  1,  3,  0,  2};
    static_assert(std::size(kBuiltIn) == 39);
    std::copy(std::begin(kBuiltIn), std::end(kBuiltIn), dance.DanceData.begin());
    dance.DanceLast = int16_t(std::size(kBuiltIn) - 1);
}

std::optional<DanceHeader> readDanceHeader(const QByteArray& fileName) {
    std::optional<QByteArray> bytes = readRegularFile(fileName, kMaxDanceFileBytes);
    if (!bytes) return std::nullopt;
    DanceReader reader(std::move(*bytes));
    return readHeaderItems(reader);
}

}  // namespace pyon
