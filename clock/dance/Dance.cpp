#include "dance/Dance.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <utility>

#include "dance/Bitmap.h"
#include "dance/DanceReader.h"

namespace pyon {
namespace {

// The frame sheets the program ships and carries a copy of, for a folder that lost them.
std::optional<QImage> shippedPicture(const QByteArray& name) {
    for (const char* shipped : {"PYONDATA.BMP", "PYONBLUE.BMP"}) {
        if (name.compare(shipped, Qt::CaseInsensitive) != 0) continue;
        return shippedBitmap(QLatin1String(shipped));
    }
    return std::nullopt;
}

// The picture named by a dance file's fifth item, or nothing when it cannot be loaded.
// An empty name means "no picture", which is a null image. The format is the Windows
// bitmap the dance files were made with; files of other formats are refused. A shipped
// sheet whose file is missing is the program's own copy.
std::optional<QImage> loadSheetPicture(const QByteArray& name) {
    if (name.isEmpty()) return QImage();
    if (!QFileInfo::exists(QFile::decodeName(name))) {
        if (std::optional<QImage> shipped = shippedPicture(name)) return shipped;
    }
    return loadBitmapFile(name);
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

void replaceSheet(QImage& PyonData, QImage&& picture) { PyonData = std::move(picture); }
void replaceSheet(PoseSheet& PyonData, QImage&& picture) { PyonData = PoseSheet(picture); }

template <class Sheet>
bool loadDanceInto(const Settings& settings, DanceState& dance, Sheet& PyonData) {
    // Every failure below but the wrong version answers true, and every one leaves the
    // dance as it was: the entries are gathered aside and take the dance's place only
    // once the whole file and its picture have been read.
    std::optional<QByteArray> bytes = readRegularFile(settings.DncFile, kMaxDanceFileBytes);
    if (!bytes) return true;
    DanceReader reader(std::move(*bytes));

    std::optional<DanceHeader> header = readHeaderItems(reader);
    if (!header) return true;
    if (header->version != "100") return false;

    if (reader.atEnd()) return true;
    const QByteArray pictureName = reader.next();

    std::array<int16_t, kDanceEntries> entries;
    int count = 0;
    while (!reader.atEnd()) {
        // Empty items (",," or a blank line) are not numbers and are skipped like "x".
        std::optional<int32_t> pose = parseRoundedDecimal(reader.next());
        if (!pose) continue;
        if (*pose < INT16_MIN || *pose > INT16_MAX) return true;
        if (count == kDanceEntries) return true;
        entries[size_t(count++)] = int16_t(*pose);
    }

    // Entries above the new last one keep what an earlier, longer dance left there.
    auto takeEntries = [&] {
        std::copy_n(entries.begin(), count, dance.DanceData.begin());
        dance.DanceLast = int16_t(count - 1);
        dance.DanceLoaded = kTrue;
    };
    // Taken before the file is read: a file changed while it is read differs next time.
    std::optional<SheetStamp> stamp = settledStampOf(pictureName);
    if (stamp && dance.sheet) {
        stamp->image = PyonData.cacheKey();
        if (*stamp == *dance.sheet) {
            takeEntries();
            return true;
        }
    }
    std::optional<QImage> picture = loadSheetPicture(pictureName);
    if (!picture) return true;
    replaceSheet(PyonData, std::move(*picture));
    takeEntries();
    if (stamp) stamp->image = PyonData.cacheKey();
    dance.sheet = stamp;
    return true;
}

}  // namespace

bool LoadDance(const Settings& settings, DanceState& dance, QImage& PyonData) {
    return loadDanceInto(settings, dance, PyonData);
}

bool LoadDance(const Settings& settings, DanceState& dance, PoseSheet& PyonData) {
    return loadDanceInto(settings, dance, PyonData);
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
