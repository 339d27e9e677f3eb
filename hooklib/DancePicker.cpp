#include "DancePicker.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace pyonhook {
namespace {

// A folder listing of the dance files only, in the order the folder gives its entries.
// Hidden files (a leading dot) and anything but regular files are left out, as the old
// search by attribute left out hidden files and folders; ".DNC" matches in any case.
class DanceListing {
  public:
    explicit DanceListing(const std::string& folder) : dir_(opendir(folder.c_str())) {}
    ~DanceListing() {
        if (dir_ != nullptr) closedir(dir_);
    }
    DanceListing(const DanceListing&) = delete;
    DanceListing& operator=(const DanceListing&) = delete;

    // The next dance file's name, or nullptr at the end.
    const char* next() {
        if (dir_ == nullptr) return nullptr;
        while (dirent* entry = readdir(dir_)) {
            if (isDanceFile(*entry)) return entry->d_name;
        }
        return nullptr;
    }

  private:
    bool isDanceFile(const dirent& entry) const {
        const char* name = entry.d_name;
        size_t length = std::strlen(name);
        if (name[0] == '.' || length < 4 || strcasecmp(name + length - 4, ".DNC") != 0) {
            return false;
        }
        if (entry.d_type == DT_REG) return true;
        if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
        // A link counts as what it leads to.
        struct stat target;
        return fstatat(dirfd(dir_), name, &target, 0) == 0 && S_ISREG(target.st_mode);
    }

    DIR* dir_;
};

std::string folderOf(const char* libraryPath) {
    std::string path(libraryPath);
    if (path.empty()) return path;
    size_t position = path.size() - 1;
    while (position > 0 && path[position] != '/') --position;
    path.resize(position + 1);
    return path;
}

}  // namespace

int16_t pickDanceFile(const char* libraryPath, int64_t now, char* buffer) {
    if (libraryPath == nullptr || buffer == nullptr) return 0;
    const std::string folder = folderOf(libraryPath);
    if (folder.empty()) return 0;

    // Counted wide: a 16-bit count would turn negative in a folder of 32,768 files.
    long count = 0;
    {
        DanceListing listing(folder);
        while (listing.next() != nullptr) ++count;
    }
    if (count == 0) return 0;

    DanceRandom random(uint16_t(now & 0xffff));
    const long chosen = random.next() % count;

    // The second pass walks to the chosen position; a folder that lost files meanwhile
    // gives its last dance file instead, and one that lost them all gives nothing.
    std::string name;
    {
        DanceListing listing(folder);
        long position = 0;
        while (const char* entry = listing.next()) {
            name = entry;
            if (position == chosen) break;
            ++position;
        }
    }
    if (name.empty()) return 0;

    const std::string result = folder + name;
    if (result.size() + 1 > size_t(kDanceBufferSize)) return 0;
    std::memcpy(buffer, result.c_str(), result.size() + 1);
    return int16_t(result.size());
}

}  // namespace pyonhook
