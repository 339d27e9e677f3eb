/*
 * Loads a shared library on first use and forwards three calls to functions looked up in it by
 * name. Each forwarding method asks bind for its address and, when there is none, does nothing or
 * answers 0. The handle, the failure flag and the three Export entries remember every outcome, so
 * no load or lookup is made twice.
 */
#include "platform/HookLibrary.h"

#include <dlfcn.h>

#include <QByteArray>
#include <cstdio>
#include <utility>

namespace pyon {

HookLibrary::HookLibrary(QString path) : path_(std::move(path)) {}

HookLibrary::~HookLibrary() {
    // The library's own destructor removes the watcher when it is unloaded.
    if (handle_ != nullptr) dlclose(handle_);
}

void* HookLibrary::bind(Export& entry) {
    if (entry.tried) return entry.function;
    // Set before the attempt, so a failure is remembered too: later calls get null without another
    // lookup or message.
    entry.tried = true;
    if (failed_) return nullptr;
    if (handle_ == nullptr) {
        handle_ = dlopen(path_.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            // Counts for all three exports: once the load has failed, binding the others neither
            // retries nor prints.
            failed_ = true;
            // dlerror mostly begins with the path itself: name it once.
            QByteArray reason = dlerror();
            const QByteArray path = path_.toLocal8Bit();
            if (reason.startsWith(path + ": ")) reason.remove(0, path.size() + 2);
            std::fprintf(stderr, "pyonclock: cannot load %s: %s\n", path.constData(),
                         reason.constData());
            return nullptr;
        }
    }
    entry.function = dlsym(handle_, entry.name);
    if (entry.function == nullptr) {
        std::fprintf(stderr, "pyonclock: %s has no export %s\n", qPrintable(path_), entry.name);
    }
    return entry.function;
}

void HookLibrary::PyonSetTopMost(int16_t flag) {
    using Fn = int16_t (*)(int16_t);
    if (auto fn = reinterpret_cast<Fn>(bind(setTopMost_))) fn(flag);
}

void HookLibrary::PyonHookStart(WindowId clockWindow) {
    using Fn = uint32_t (*)(uint32_t);
    if (auto fn = reinterpret_cast<Fn>(bind(hookStart_))) fn(clockWindow);
}

int16_t HookLibrary::GetDanceFileName(WindowId window, char* buffer255) {
    using Fn = int16_t (*)(uint32_t, char*);
    if (auto fn = reinterpret_cast<Fn>(bind(danceFileName_))) return fn(window, buffer255);
    return 0;
}

}  // namespace pyon
