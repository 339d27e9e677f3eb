// pyonhook-bench [SECONDS]
//
// 1. GETDANCEFILENAME over a folder of 10,000 dance files, side by side with one plain
//    std::filesystem listing of the same folder, alternating in the same run.
// 2. With a display: the watcher's CPU time over SECONDS (default 10) of an idle display,
//    side by side with a thread spinning for the same time.
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 10000;
// Odd, so the median is one measured round: after sorting, index 50 of 0 to 100.
constexpr int kRounds = 101;

// Takes a copy because it sorts, so the caller's rounds keep their order. The list must not be
// empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// User plus system time of one thread of this process, in milliseconds.
double ThreadCpuMs(const std::string& tid) {
    std::ifstream stat("/proc/self/task/" + tid + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the parenthesised name: state is field 3, utime 14, stime 15.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int n = 3; n <= 15 && rest >> field; ++n) {
        if (n == 14) utime = std::atoll(field.c_str());
        if (n == 15) stime = std::atoll(field.c_str());
    }
    // The kernel counts in clock ticks. At 100 ticks a second, 250 ticks are 2500 ms and no
    // difference under 10 ms shows.
    return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The id of the first thread with this name, or an empty string. The kernel keeps 15 characters of
// a thread's name, so a longer one would never match.
std::string ThreadNamed(const std::string& name) {
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string text;
        std::getline(comm, text);
        if (text == name) return task.path().filename().string();
    }
    return {};
}

int BenchPicker() {
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/pyonhook-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const fs::path folder = pattern;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "D%05d.DNC", i);
        std::ofstream(folder / name) << "0,1,2\n";
    }
    // The picker searches the folder its library was loaded from, so a copy has to lie among the
    // dance files and be loaded from there.
    fs::copy_file(PYON_PROGRAM_DIR "/libpyonhook.so", folder / "libpyonhook.so");
    void* library = dlopen((folder / "libpyonhook.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    auto pick =
        library ? reinterpret_cast<int16_t (*)(uint32_t, char*)>(dlsym(library, "GETDANCEFILENAME"))
                : nullptr;
    // Covers both a library that did not load and one without this function.
    if (pick == nullptr) {
        std::fprintf(stderr, "pyonhook-bench: cannot load the library copy\n");
        return 1;
    }

    std::vector<double> picker, listing;
    long long sink = 0;
    // Each round times one pick and then one listing, so a change in the machine's load or in the
    // file cache falls on both alike.
    for (int round = 0; round < kRounds; ++round) {
        char buffer[255];
        auto start = Clock::now();
        sink += pick(0, buffer);
        picker.push_back(MicrosecondsSince(start));

        start = Clock::now();
        // Walks 10,001 entries: the dance files and the library's copy.
        for (const auto& entry : fs::directory_iterator(folder)) {
            sink += entry.path().native().size() & 1;
        }
        listing.push_back(MicrosecondsSince(start));
    }
    std::printf("dance picker over %d files (%d rounds, median)\n", kFiles, kRounds);
    std::printf("  GETDANCEFILENAME                      %9.0f us\n", Median(picker));
    std::printf("  std::filesystem listing, reference    %9.0f us\n", Median(listing));
    std::printf("  ratio                                 %9.2f\n",
                Median(picker) / Median(listing));
    dlclose(library);
    fs::remove_all(folder);
    // Using sink in the result keeps the optimiser from dropping the work that fed it.
    return sink == -1;
}

int BenchIdleWatcher(int seconds) {
    // A missing display counts as success, so the picker's figures can be had on a machine without
    // one.
    if (std::getenv("DISPLAY") == nullptr) {
        std::printf("idle watcher: no display, not measured\n");
        return 0;
    }
    void* library = dlopen(PYON_PROGRAM_DIR "/libpyonhook.so", RTLD_NOW | RTLD_LOCAL);
    auto start = library ? reinterpret_cast<uint32_t (*)(uint32_t)>(dlsym(library, "PYONHOOKSTART"))
                         : nullptr;
    auto setTopMost = library
                          ? reinterpret_cast<int16_t (*)(int16_t)>(dlsym(library, "PYONSETTOPMOST"))
                          : nullptr;
    // The order matters: the watcher is started only when both functions were found, and a start
    // that returns 0 has failed.
    if (start == nullptr || setTopMost == nullptr || start(0) == 0) {
        std::fprintf(stderr, "pyonhook-bench: no watcher\n");
        return 1;
    }
    setTopMost(-1);
    const std::string watcher = ThreadNamed("pyonhook-watch");

    std::atomic<bool> stop{false};
    std::string spinner;
    std::atomic<bool> named{false};
    // The reference thread, which uses as much CPU as one thread can get. It sets its name before
    // raising the flag, and the lookup waits for that flag; otherwise the name might not be there
    // yet. The volatile counter keeps the loop from being optimised away.
    std::thread busy([&] {
        pthread_setname_np(pthread_self(), "bench-busy");
        named = true;
        volatile unsigned long long n = 0;
        while (!stop.load(std::memory_order_relaxed)) n = n + 1;
    });
    while (!named) std::this_thread::yield();
    spinner = ThreadNamed("bench-busy");

    // Differences of two readings, so CPU time spent on starting either thread is left out. The
    // readings are taken in the same order before and after the sleep, so both cover nearly the
    // same span.
    const double watcherBefore = ThreadCpuMs(watcher);
    const double busyBefore = ThreadCpuMs(spinner);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double watcherMs = ThreadCpuMs(watcher) - watcherBefore;
    const double busyMs = ThreadCpuMs(spinner) - busyBefore;
    // Only after the last reading: a thread that has ended has no entry under /proc/self/task to
    // read.
    stop = true;
    busy.join();

    std::printf("idle display for %d s, CPU time of one thread\n", seconds);
    std::printf("  watcher thread                        %9.0f ms\n", watcherMs);
    std::printf("  busy loop, reference                  %9.0f ms\n", busyMs);
    dlclose(library);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0, which becomes 1 second, as does a negative number.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // A picker that fails ends the run here with its code, and the watcher is not measured.
    if (int failed = BenchPicker()) return failed;
    return BenchIdleWatcher(seconds);
}
