// How soon a stroke's sound is heard: from the SndPlaySound call to the first audible
// 5 ms on the session's null sink (recorded from its monitor, so the recorder's own
// latency is in every figure alike), for the first sound of a fresh player and for a
// sound on a player that has already played one. Beside it, as a reference, libcanberra
// driven inside this process as the clock drove it before its sounds moved to the helper.
// Runs inside scripts/with-session (the sink is PYON_SINK).
#include <canberra.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "SoundRecording.h"
#include "platform/CanberraSound.h"

using namespace pyon;
using namespace soundrecording;

namespace {

// libcanberra in this process: the context made at the first sound, as before.
struct InProcess : SoundPlayer {
    ca_context* context = nullptr;
    uint32_t id = 0;
    ~InProcess() override {
        if (context != nullptr) ca_context_destroy(context);
    }
    void SndPlaySound(const QByteArray& file) override {
        if (context == nullptr) {
            ca_context_create(&context);
            ca_context_set_driver(context, "pulse");
            ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "PYONCLOCK", nullptr);
            ca_context_open(context);
        }
        if (id != 0) ca_context_cancel(context, id);
        ca_context_play(context, ++id, CA_PROP_MEDIA_FILENAME, file.constData(), CA_PROP_MEDIA_ROLE,
                        "event", nullptr);
    }
};

// Milliseconds from the call to the first 5 ms whose RMS is audible, less the recorder's
// latency (the same for every figure); -1000 if nothing was heard. The call comes 200 ms
// into the recording, so a sound heard sooner than the recorder's latency still counts.
// `callMs` gets how long the call itself held the calling thread.
double heardAfter(SoundPlayer& sound, const QByteArray& file, double& callMs) {
    constexpr int kLeadMs = 200;
    const QList<int16_t> heard = record(
        [&] {
            QTest::qWait(kLeadMs);
            QElapsedTimer call;
            call.start();
            sound.SndPlaySound(file);
            callMs = double(call.nsecsElapsed()) / 1e6;
        },
        1200);
    const qsizetype window = kRate / 200;
    for (qsizetype start = 0; start + window <= heard.size(); start += window) {
        double sum = 0;
        for (qsizetype i = start; i < start + window; ++i) sum += double(heard[i]) * heard[i];
        if (std::sqrt(sum / double(window)) > kAudible)
            return 1000.0 * double(start) / kRate - kLeadMs;
    }
    return -1000;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("PYON_SINK")) {
        std::printf("needs a session with a null sink (scripts/with-session)\n");
        return 0;
    }
    QTemporaryDir dir;
    const QString toneFile = dir.filePath(QStringLiteral("tone.wav"));
    writeTone(toneFile, 1000, 0.3, false);
    const QByteArray tone = toneFile.toLocal8Bit();
    const QString helper = QStringLiteral(PYON_PROGRAM_DIR "/pyon-sound");

    constexpr int kRounds = 15;
    // heard first, heard again, call first, call again: through the helper, through the
    // helper made ready a second ahead (as the clock does before a strike), in the process
    std::vector<double> figures[3][4];
    for (int round = 0; round < kRounds; ++round) {
        for (int way = 0; way < 3; ++way) {
            std::unique_ptr<SoundPlayer> sound;
            if (way < 2)
                sound = std::make_unique<CanberraSound>(10000, helper);
            else
                sound = std::make_unique<InProcess>();
            if (way == 1) {
                sound->prepare();
                QTest::qWait(1000);
            }
            double callFirst = 0, callAgain = 0;
            figures[way][0].push_back(heardAfter(*sound, tone, callFirst));
            figures[way][1].push_back(heardAfter(*sound, tone, callAgain));
            figures[way][2].push_back(callFirst);
            figures[way][3].push_back(callAgain);
        }
    }
    std::printf(
        "sound heard after the call less the recorder's latency, and the call's own time;\n"
        "medians of %d (ms):\n",
        kRounds);
    const char* names[3] = {"through the helper pyon-sound", "the helper made ready 1 s ahead",
                            "libcanberra in the process (before)"};
    for (int way = 0; way < 3; ++way) {
        std::printf("  %-38s heard: first %6.1f again %6.1f   call: first %6.2f again %6.2f\n",
                    names[way], median(figures[way][0]), median(figures[way][1]),
                    median(figures[way][2]), median(figures[way][3]));
    }
    return 0;
}
