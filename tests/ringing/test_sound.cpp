// The sound through a real PulseAudio server with a null sink, heard by recording the
// sink's monitor: the wave file, the default sound in its place, a new stroke cutting
// the old one short, and the quiet rule with a second process holding "COM2" open.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include "PtyFixture.h"
#include "RecordingFakes.h"
#include "SoundRecording.h"
#include "WaitFor.h"
#include "platform/CanberraSound.h"
#include "platform/ComPorts.h"

using namespace pyon;
using namespace soundrecording;

namespace {

// The program's sound helper, as the clock starts it from its folder.
const QString kHelper = QStringLiteral(PYON_PROGRAM_DIR "/pyon-sound");

// This process's children running the helper.
QList<int> HelperPids() {
    QList<int> pids;
    QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs)) {
        QFile stat(proc.filePath(pid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid ...
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (line.contains("(pyon-sound)") && rest.size() > 1 && rest[1].toInt() == getpid())
            pids.append(pid.toInt());
    }
    return pids;
}
int HelperProcesses() { return int(HelperPids().size()); }

// The names in the session's sound server's sample cache.
QByteArrayList CachedSamples() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("samples")});
    if (!pactl.waitForFinished(3000) || pactl.exitCode() != 0) return {};
    QByteArrayList names;
    for (const QByteArray& line : pactl.readAllStandardOutput().split('\n')) {
        const QByteArrayList fields = line.split('\t');
        if (fields.size() > 1) names.append(fields[1]);
    }
    return names;
}

// The streams playing into the session's sound server right now.
int PlayingStreams() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(3000) || pactl.exitCode() != 0) return -1;
    return int(pactl.readAllStandardOutput().count('\n'));
}

}  // namespace

class SoundTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("PYON_SINK"), "runs in a session with a null sink");
        QVERIFY(dir_.isValid());
        writeTone(dir_.filePath("tone.wav"), 1000, 0.8, false);
        writeTone(dir_.filePath("float.wav"), 1000, 0.8, true);
        writeTone(dir_.filePath("long.wav"), 1000, 3.0, false);
        writeTone(dir_.filePath("other.wav"), 2500, 0.3, false);
        QCOMPARE(::mkfifo(QFile::encodeName(dir_.filePath("pipe.wav")).constData(), 0600), 0);
    }

    // The sound library never comes into the clock's process: the helper starts at the
    // first sound and plays it.
    void libraryStaysOutside() {
        auto loaded = [](const char* name) {
            void* library = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
            if (library != nullptr) dlclose(library);
            return library != nullptr;
        };
        CanberraSound sound(10000, kHelper);
        QCOMPARE(HelperProcesses(), 0);
        const QList<int16_t> heard =
            record([&] { sound.SndPlaySound(dir_.filePath("tone.wav").toLocal8Bit()); }, 1500);
        QVERIFY2(loudest(heard) > kAudible, qPrintable(QString::number(loudest(heard))));
        QCOMPARE(HelperProcesses(), 1);
        QVERIFY(!loaded("libcanberra.so.0"));
        QVERIFY(!loaded("libpulse.so.0"));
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
        CanberraSound sound(300, kHelper);
        const QByteArray tone = dir_.filePath("tone.wav").toLocal8Bit();
        const QList<int16_t> first = record([&] { sound.SndPlaySound(tone); }, 300);
        QVERIFY(loudest(first) > kAudible);
        QVERIFY(connected());  // the tone lasts 800 ms: still playing
        QVERIFY(QTest::qWaitFor([&] { return !connected(); }, 5000));
        const QList<int16_t> again = record([&] { sound.SndPlaySound(tone); }, 1500);
        QVERIFY2(loudest(again) > kAudible, qPrintable(QString::number(loudest(again))));
    }

    // With no sound server to be reached the strokes are silent and one helper stays for
    // them, not one started per stroke; a server there at a later stroke is heard.
    void noServerThenOne() {
        const QByteArray server = qgetenv("PULSE_SERVER");
        QVERIFY2(server.startsWith("unix:"), server.constData());
        const QString socket = dir_.filePath("later-server");
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socket));
        CanberraSound sound(10000, kHelper);
        const QByteArray tone = dir_.filePath("tone.wav").toLocal8Bit();
        sound.SndPlaySound(tone);
        qputenv("PULSE_SERVER", server);  // the helper has its environment from its start
        QVERIFY(waitFor([] { return HelperProcesses() == 1; }, 3000));
        const QList<int> helper = HelperPids();
        for (int stroke = 0; stroke < 3; ++stroke) {
            sound.SndPlaySound(tone);
            // The point is that nothing happens: a helper that gave up would end meanwhile.
            QVERIFY(holdsFor([&] { return HelperPids() == helper; }, 200));
        }
        QVERIFY(QFile::link(QString::fromLocal8Bit(server.mid(5)), socket));
        const QList<int16_t> heard = record([&] { sound.SndPlaySound(tone); }, 1500);
        QVERIFY2(loudest(heard) > kAudible, qPrintable(QString::number(loudest(heard))));
        QCOMPARE(HelperPids(), helper);
    }

    void stroke_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("theTone");  // the file's 1000 Hz, or the default sound
        QTest::newRow("wave file") << "tone.wav" << true;
        QTest::newRow("missing file: default sound") << "missing.wav" << false;
        QTest::newRow("float samples: default sound") << "float.wav" << false;
        QTest::newRow("no file named: default sound") << "" << false;
        QTest::newRow("a FIFO: default sound, nothing held") << "pipe.wav" << false;
    }
    void stroke() {
        QFETCH(QString, file);
        QFETCH(bool, theTone);
        CanberraSound sound(10000, kHelper);
        const QByteArray name = file.isEmpty() ? QByteArray() : dir_.filePath(file).toLocal8Bit();
        const QList<int16_t> heard = record([&] { sound.SndPlaySound(name); }, 2500);
        QVERIFY2(heard.size() > kRate, "recorded");
        QVERIFY2(loudest(heard) > kAudible, qPrintable(QString::number(loudest(heard))));
        const double share = toneShare(heard, 1000);
        QVERIFY2(theTone ? share > 0.8 : share < 0.2, qPrintable(QString::number(share)));
        // The default sound stays in the server's sample cache: the next stroke is played
        // from there, with nothing decoded or streamed by the helper.
        if (!theTone) QVERIFY(CachedSamples().contains(CanberraSound::kDefaultEvent));
    }

    // A new stroke cuts the sound still playing short, and no call waits for playback.
    void newStrokeCancelsTheOld() {
        CanberraSound sound(10000, kHelper);
        // Not even the first call waits for the connection to the sound server.
        QElapsedTimer first;
        first.start();
        sound.SndPlaySound(dir_.filePath("other.wav").toLocal8Bit());
        qint64 longestCall = first.elapsed();
        // The context is up once a first sound has been heard through it to its end.
        QVERIFY(waitFor([] { return PlayingStreams() > 0; }, 3000));
        QVERIFY(waitFor([] { return PlayingStreams() == 0; }, 3000));
        const QList<int16_t> heard = record(
            [&] {
                QElapsedTimer call;
                call.start();
                sound.SndPlaySound(dir_.filePath("long.wav").toLocal8Bit());
                longestCall = std::max(longestCall, call.restart());
                QTest::qWait(400);
                call.restart();
                sound.SndPlaySound(dir_.filePath("other.wav").toLocal8Bit());
                longestCall = std::max(longestCall, call.elapsed());
            },
            1500);
        QVERIFY2(longestCall < 250, qPrintable(QString::number(longestCall)));
        // 300 ms of the first, then the second; the 3-second tone is gone long before the end.
        QVERIFY(loudest(heard) > kAudible);
        const qsizetype tail = heard.size() - qsizetype(0.8 * kRate);
        QVERIFY2(loudest(heard, tail) < kSilent, qPrintable(QString::number(loudest(heard, tail))));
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
        CanberraSound sound(10000, kHelper);
        ComPorts ports;
        Ringer ringer(settings, state, host, sound, ports, companions);
        QImage display(104, 98, QImage::Format_RGB32);
        const PoseSheet sheet;
        const QList<int16_t> heard = record(
            [&] {
                for (int tick = 0; tick < 2; ++tick) {
                    ringer.startChecks({13, 30, 0});
                    if (state.Ringing) ringer.ringingStep(display, sheet);
                    QTest::qWait(500);
                }
            },
            1000);
        qunsetenv("PYON_COM_DEVICES");
        QVERIFY(!state.Ringing);
        QCOMPARE(events.list.count("kira 0x0c02 0 0"), 1);  // the stroke was struck
        if (held) {
            QVERIFY2(loudest(heard) < kSilent, qPrintable(QString::number(loudest(heard))));
        } else {
            QVERIFY2(loudest(heard) > kAudible, qPrintable(QString::number(loudest(heard))));
        }
    }

  private:
    QTemporaryDir dir_;
};

QTEST_MAIN(SoundTest)
#include "test_sound.moc"
