// For each dance file of a program folder, a time of day (in seconds, the first from START
// on) at which the clock's random dance change picks that file, through the picker the
// clock's library uses. With PYONHOOK_TEST_TIME set to one of them, every clock started
// from that folder changes to the same dance.
//
//   bench-dance-times PROGRAM_FOLDER START      prints "NAME TIME" lines, by name
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "DancePicker.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench-dance-times PROGRAM_FOLDER START\n");
        return 2;
    }
    // The picker looks in the folder of the library's path.
    const std::string library = std::string(argv[1]) + "/libpyonhook.so";
    const int64_t start = std::strtoll(argv[2], nullptr, 10);
    std::map<std::string, int64_t> first;
    // The generator is seeded from the time's low 16 bits: 65,536 seconds try every seed.
    // With every file found, a long run of picks that find nothing new ends the search.
    int64_t sinceNew = 0;
    for (int64_t t = start; t < start + 65536 && sinceNew < 2000; ++t, ++sinceNew) {
        char buffer[256];
        std::memset(buffer, ' ', 255);
        buffer[255] = '\0';
        const int16_t length = pyonhook::pickDanceFile(library.c_str(), t, buffer);
        if (length <= 0) break;
        std::string path(buffer, size_t(length));
        const std::string name = path.substr(path.rfind('/') + 1);
        if (first.emplace(name, t).second) sinceNew = 0;
    }
    if (first.empty()) {
        std::fprintf(stderr, "bench-dance-times: no dance file in %s\n", argv[1]);
        return 1;
    }
    for (const auto& [name, t] : first) std::printf("%s %lld\n", name.c_str(), (long long)t);
    return 0;
}
