#pragma once

// Sound heard through the session's PulseAudio null sink: wave files made at run time,
// a recording of the sink's monitor, and two measures of what was heard.
#include <QtTest>
#include <cmath>
#include <cstring>
#include <functional>

namespace soundrecording {

constexpr int kRate = 44100;

// A mono wave file of a sine tone, 16-bit integer or 32-bit float samples.
inline void writeTone(const QString& path, double hertz, double seconds, bool floatSamples) {
    const int frames = int(seconds * kRate);
    const int bytesPerSample = floatSamples ? 4 : 2;
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        const double v = 0.5 * std::sin(2 * M_PI * hertz * i / kRate);
        if (floatSamples) {
            const float f = float(v);
            data.append(reinterpret_cast<const char*>(&f), 4);
        } else {
            const int16_t s = int16_t(v * 32767);
            data.append(reinterpret_cast<const char*>(&s), 2);
        }
    }
    auto u32 = [](uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    QByteArray wav = "RIFF" + u32(uint32_t(36 + data.size())) + "WAVEfmt " + u32(16) +
                     u16(floatSamples ? 3 : 1) + u16(1) + u32(kRate) +
                     u32(uint32_t(kRate * bytesPerSample)) + u16(uint16_t(bytesPerSample)) +
                     u16(uint16_t(8 * bytesPerSample)) + "data" + u32(uint32_t(data.size())) + data;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(wav);
}

// What the null sink played, as 16-bit mono samples, while `during` ran and for
// `listenMs` after it. A monitor stream now and then delivers nothing at all; such a
// recorder is replaced before anything is played.
inline QList<int16_t> record(const std::function<void()>& during, int listenMs) {
    const QStringList args = {
        QStringLiteral("--device=%1.monitor").arg(qEnvironmentVariable("PYON_SINK")),
        QStringLiteral("--raw"),
        QStringLiteral("--format=s16le"),
        QStringLiteral("--rate=%1").arg(kRate),
        QStringLiteral("--channels=1"),
        QStringLiteral("--latency-msec=20")};
    for (int attempt = 0; attempt < 5; ++attempt) {
        QProcess parec;
        QByteArray raw;
        QObject::connect(&parec, &QProcess::readyReadStandardOutput,
                         [&] { raw += parec.readAllStandardOutput(); });
        parec.start(QStringLiteral("parec"), args);
        if (!parec.waitForStarted()) return {};
        if (!QTest::qWaitFor([&] { return raw.size() >= kRate / 5; }, 4000)) {
            parec.kill();
            parec.waitForFinished();
            continue;
        }
        raw.clear();
        during();
        // The span recorded: the callers measure when, how loud and how long the sink
        // played within it, silence after a sound included.
        QTest::qWait(listenMs);
        parec.terminate();
        parec.waitForFinished();
        raw += parec.readAllStandardOutput();
        QList<int16_t> samples(raw.size() / 2);
        std::memcpy(samples.data(), raw.constData(), size_t(samples.size()) * 2);
        return samples;
    }
    return {};
}

// The loudest 50 ms of the recording from sample `from` on, as an RMS of 16-bit samples.
inline double loudest(const QList<int16_t>& s, qsizetype from = 0) {
    const qsizetype window = kRate / 20;
    double loudest = 0;
    for (qsizetype start = from; start + window <= s.size(); start += window / 2) {
        double sum = 0;
        for (qsizetype i = start; i < start + window; ++i) sum += double(s[i]) * s[i];
        loudest = std::max(loudest, std::sqrt(sum / double(window)));
    }
    return loudest;
}

// How much of the recording's energy lies at `hertz` (1 for a pure tone of it), taken
// over 50 ms windows so that the silence around a sound does not count.
inline double toneShare(const QList<int16_t>& s, double hertz) {
    const qsizetype window = kRate / 20;
    const double k = 2 * std::cos(2 * M_PI * hertz / kRate);
    double atTone = 0, energy = 0;
    for (qsizetype start = 0; start + window <= s.size(); start += window) {
        double a = 0, b = 0;
        for (qsizetype i = start; i < start + window; ++i) {
            const double n = s[i] + k * a - b;
            b = a;
            a = n;
            energy += double(s[i]) * s[i];
        }
        atTone += 2 * (a * a + b * b - k * a * b) / double(window);
    }
    return energy > 0 ? atTone / energy : 0;
}

// The loudest 50 ms, RMS of 16-bit samples. The theme's default sound is a soft one: its
// loudest 50 ms have measured from about 460 up, well clear of silence.
constexpr double kAudible = 250;
constexpr double kSilent = 30;

}  // namespace soundrecording
