// Loads the library named by its argument, starts the watcher and ends the program
// without WEP, the way `mode` says: "return" from main, or "exit" from another thread.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// In the sanitizer build: the leak check that runs at exit stops every thread to scan it,
// and its tracer crashes on a program that exits from a thread of its own while another
// is running; this program is about exactly that, and leaks nothing worth a check.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return 3;
    auto start = reinterpret_cast<uint32_t (*)(uint32_t)>(dlsym(library, "PYONHOOKSTART"));
    auto setTopMost = reinterpret_cast<int16_t (*)(int16_t)>(dlsym(library, "PYONSETTOPMOST"));
    if (start == nullptr || setTopMost == nullptr) return 4;
    setTopMost(-1);
    if (start(0) == 0) return 5;
    std::puts("watching");
    std::fflush(stdout);
    if (std::strcmp(argv[2], "exit") == 0) {
        std::thread([] { std::exit(0); }).join();
    }
    return 0;
}
