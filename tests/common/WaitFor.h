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
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < ms) {
        if (!condition()) return false;
        QTest::qWait(10);
    }
    return condition();
}
