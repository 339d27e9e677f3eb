#pragma once

// Waiting on what a test can observe, never for a guessed time.
#include <QElapsedTimer>
#include <QTest>
#include <functional>

// Polls `condition` until it holds or `boundMs` have passed, letting this process's
// events run meanwhile; whether it came to hold.
inline bool waitFor(const std::function<bool()>& condition, int boundMs) {
    return QTest::qWaitFor(condition, boundMs);
}

// Whether `condition` keeps holding for all of `ms`: for the waits whose point is that
// nothing happens. It answers false as soon as the condition fails.
inline bool holdsFor(const std::function<bool()>& condition, int ms) {
    return !waitFor([&] { return !condition(); }, ms) && condition();
}

// The same for a program that must be seen running meanwhile, or a span in which it stood
// still would prove nothing: `running` is asked at each poll and must answer true at least
// once (a tick of the clock seen). A span that saw none is drawn out by up to
// `moreMs`, the condition still holding, until one comes.
inline bool holdsFor(const std::function<bool()>& condition, int ms,
                     const std::function<bool()>& running, int moreMs = 3000) {
    QElapsedTimer held;
    held.start();
    bool seen = false;
    bool failed = false;
    waitFor(
        [&] {
            if (!condition()) return failed = true;
            if (!seen && running()) seen = true;
            return seen && held.elapsed() >= ms;
        },
        ms + moreMs);
    if (!seen) qWarning("holdsFor: nothing was seen running in %lld ms", held.elapsed());
    return !failed && seen && condition();
}
