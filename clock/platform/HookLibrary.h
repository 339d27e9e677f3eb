#pragma once

#include <QString>
#include <cstdint>

#include "platform/Services.h"

namespace pyon {

// The program's side of libpyonhook.so: loaded from the program's folder and its
// exports bound by name at their first call. A missing or broken library is told
// once on standard error; the clock then runs without what the library gives.
class HookLibrary : public HookLink {
  public:
    explicit HookLibrary(QString path);
    ~HookLibrary() override;
    HookLibrary(const HookLibrary&) = delete;
    HookLibrary& operator=(const HookLibrary&) = delete;

    void PyonSetTopMost(int16_t flag) override;
    void PyonHookStart(WindowId clockWindow) override;
    // Answers 0 when the library is missing.
    int16_t GetDanceFileName(WindowId window, char* buffer255) override;

  private:
    // One export, bound at its first call; a missing one is told once and then skipped.
    struct Export {
        const char* name;
        void* function = nullptr;
        bool tried = false;
    };
    void* bind(Export& entry);

    QString path_;
    void* handle_ = nullptr;
    bool failed_ = false;
    Export setTopMost_{"PYONSETTOPMOST"};
    Export hookStart_{"PYONHOOKSTART"};
    Export danceFileName_{"GETDANCEFILENAME"};
};

}  // namespace pyon
