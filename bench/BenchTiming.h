#pragma once

// Timing shared by the benchmark programs: a call's cost beside a reference measured in
// the same run.
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace bench {

// The best of five rounds, in nanoseconds per call, so a stray scheduler pause does not
// count.
inline double nsPerCall(int calls, const std::function<void()>& work) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < calls; ++i) work();
        best = std::min(best, double(timer.nsecsElapsed()) / calls);
    }
    return best;
}

inline void report(const char* what, double ns, double referenceNs, const char* reference) {
    std::printf("%-42s %10.0f ns   (%-34s %10.0f ns, ratio %.2f)\n", what, ns, reference,
                referenceNs, ns / referenceNs);
}

}  // namespace bench
