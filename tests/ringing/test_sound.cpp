// The sound through a real PulseAudio server with a null sink, heard by recording the
// sink's monitor: the wave file, the default sound in its place, a new stroke cutting
// the old one short, and the quiet rule with a second process holding "COM2" open.
#include <dlfcn.h>

#include <QtTest>
#include <cmath>

#include "PtyFixture.h"
#include "RecordingFakes.h"
#include "WaitFor.h"
#include "platform/CanberraSound.h"
#include "platform/ComPorts.h"

using namespace pyon;

namespace {

constexpr int kRate = 44100;

// A mono wave file of a sine tone, 16-bit integer or 32-bit float samples.
void WriteTone(const QString& path, double hertz, double seconds, bool floatSamples) {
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

// The streams playing into the session's sound server right now.
int PlayingStreams() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(3000) || pactl.exitCode() != 0) return -1;
    return int(pactl.readAllStandardOutput().count('\n'));
}

// What the null sink played, as 16-bit mono samples, while `during` ran and for
// `listenMs` after it. A monitor stream now and then delivers nothing at all; such a
// recorder is replaced before anything is played.
QList<int16_t> Record(const std::function<void()>& during, int listenMs) {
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
double Loudest(const QList<int16_t>& s, qsizetype from = 0) {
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
double ToneShare(const QList<int16_t>& s, double hertz) {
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

}  // namespace

class SoundTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("PYON_SINK"), "runs in a session with a null sink");
        QVERIFY(dir_.isValid());
        WriteTone(dir_.filePath("tone.wav"), 1000, 0.8, false);
        WriteTone(dir_.filePath("float.wav"), 1000, 0.8, true);
        WriteTone(dir_.filePath("long.wav"), 1000, 3.0, false);
        WriteTone(dir_.filePath("other.wav"), 2500, 0.3, false);
    }

    // The sound library comes into the process with the first sound, not before.
    void libraryLoadedAtFirstSound() {
        auto loaded = [] {
            void* library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_NOLOAD);
            if (library != nullptr) dlclose(library);
            return library != nullptr;
        };
        CanberraSound sound;
        QVERIFY(!loaded());
        const QList<int16_t> heard =
            Record([&] { sound.SndPlaySound(dir_.filePath("tone.wav").toLocal8Bit()); }, 1500);
        QVERIFY(loaded());
        QVERIFY2(Loudest(heard) > kAudible, qPrintable(QString::number(Loudest(heard))));
    }

    // The sound server is let go once nothing has played for a while, and the next stroke
    // connects again and is heard.
    void serverLetGoWhenQuiet() {
        auto connected = [] {
            QProcess pactl;
            pactl.start(QStringLiteral("pactl"),
                        {QStringLiteral("list"), QStringLiteral("clients")});
            pactl.waitForFinished(5000);
            return pactl.readAllStandardOutput().contains("\"PYONCLOCK\"");
        };
        CanberraSound sound(300);
        const QByteArray tone = dir_.filePath("tone.wav").toLocal8Bit();
        const QList<int16_t> first = Record([&] { sound.SndPlaySound(tone); }, 300);
        QVERIFY(Loudest(first) > kAudible);
        QVERIFY(connected());  // the tone lasts 800 ms: still playing
        QVERIFY(QTest::qWaitFor([&] { return !connected(); }, 5000));
        const QList<int16_t> again = Record([&] { sound.SndPlaySound(tone); }, 1500);
        QVERIFY2(Loudest(again) > kAudible, qPrintable(QString::number(Loudest(again))));
    }

    void stroke_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("theTone");  // the file's 1000 Hz, or the default sound
        QTest::newRow("wave file") << "tone.wav" << true;
        QTest::newRow("missing file: default sound") << "missing.wav" << false;
        QTest::newRow("float samples: default sound") << "float.wav" << false;
        QTest::newRow("no file named: default sound") << "" << false;
    }
    void stroke() {
        QFETCH(QString, file);
        QFETCH(bool, theTone);
        CanberraSound sound;
        const QByteArray name = file.isEmpty() ? QByteArray() : dir_.filePath(file).toLocal8Bit();
        const QList<int16_t> heard = Record([&] { sound.SndPlaySound(name); }, 2500);
        QVERIFY2(heard.size() > kRate, "recorded");
        QVERIFY2(Loudest(heard) > kAudible, qPrintable(QString::number(Loudest(heard))));
        const double share = ToneShare(heard, 1000);
        QVERIFY2(theTone ? share > 0.8 : share < 0.2, qPrintable(QString::number(share)));
    }

    // A new stroke cuts the sound still playing short, and no call waits for playback.
    void newStrokeCancelsTheOld() {
        CanberraSound sound;
        // The context is up once a first sound has been heard through it to its end.
        sound.SndPlaySound(dir_.filePath("other.wav").toLocal8Bit());
        QVERIFY(WaitFor([] { return PlayingStreams() > 0; }, 3000));
        QVERIFY(WaitFor([] { return PlayingStreams() == 0; }, 3000));
        qint64 longestCall = 0;
        const QList<int16_t> heard = Record(
            [&] {
                QElapsedTimer call;
                call.start();
                sound.SndPlaySound(dir_.filePath("long.wav").toLocal8Bit());
                longestCall = call.restart();
                QTest::qWait(400);
                call.restart();
                sound.SndPlaySound(dir_.filePath("other.wav").toLocal8Bit());
                longestCall = std::max(longestCall, call.elapsed());
            },
            1500);
        QVERIFY2(longestCall < 250, qPrintable(QString::number(longestCall)));
        // 300 ms of the first, then the second; the 3-second tone is gone long before the end.
        QVERIFY(Loudest(heard) > kAudible);
        const qsizetype tail = heard.size() - qsizetype(0.8 * kRate);
        QVERIFY2(Loudest(heard, tail) < kSilent, qPrintable(QString::number(Loudest(heard, tail))));
    }

    // A half-hour stroke through the ringing with the real probe: silent while another
    // process holds the pty that stands for COM2, heard when nobody does.
    void quietRule_data() {
        QTest::addColumn<bool>("held");
        QTest::newRow("COM2 held open: silent") << true;
        QTest::newRow("COM2 free: heard") << false;
    }
    void quietRule() {
        QFETCH(bool, held);
        Pty pty;
        QVERIFY(!pty.device.isEmpty());
        qputenv("PYON_COM_DEVICES", "COM2=" + pty.device);
        Holder holder;
        if (held) QVERIFY(holder.start(pty.device));

        fakes::Events events;
        Settings settings;
        settings.AlarmWaveFile = dir_.filePath("tone.wav").toLocal8Bit();
        settings.UseSerialCheck = kTrue;
        RingState state;
        fakes::Host host(events);
        fakes::Companions companions(events);
        CanberraSound sound;
        ComPorts ports;
        Ringer ringer(settings, state, host, sound, ports, companions);
        QImage display(104, 98, QImage::Format_RGB32), sheet;
        const QList<int16_t> heard = Record(
            [&] {
                for (int tick = 0; tick < 2; ++tick) {
                    ringer.StartChecks({13, 30, 0});
                    if (state.Ringing) ringer.RingingStep(display, sheet);
                    QTest::qWait(500);
                }
            },
            1000);
        qunsetenv("PYON_COM_DEVICES");
        QVERIFY(!state.Ringing);
        QCOMPARE(events.list.count("kira 0x0c02 0 0"), 1);  // the stroke was struck
        if (held) {
            QVERIFY2(Loudest(heard) < kSilent, qPrintable(QString::number(Loudest(heard))));
        } else {
            QVERIFY2(Loudest(heard) > kAudible, qPrintable(QString::number(Loudest(heard))));
        }
    }

  private:
    QTemporaryDir dir_;
};

QTEST_MAIN(SoundTest)
#include "test_sound.moc"
