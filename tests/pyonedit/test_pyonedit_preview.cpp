// The editor's preview against the real clock: the clock plays a dance on the X server, and
// every tick it shows equals, pixel for pixel, the preview's frame for the same tick.
#include <QtTest>

#include "DanceFile.h"
#include "DesktopProbe.h"
#include "Preview.h"

namespace {

constexpr QRgb kDesktop = 0x3a6ea5;
const QPoint kAt(100, 60);  // the profile's 1500, 900 twips

QImage Grab() {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, kAt.x(), kAt.y(), 104, 98)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage Load(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }

}  // namespace

class PreviewTest : public QObject {
    Q_OBJECT
  private slots:
    void framesEqualTheClocks_data() {
        QTest::addColumn<int>("form");
        QTest::newRow("round") << 0;
        QTest::newRow("square") << 1;
        QTest::newRow("digital") << 2;
    }
    void framesEqualTheClocks() {
        QFETCH(int, form);
        setDesktop(kDesktop);
        // Every entry a different pose, so each tick shows which entry it is.
        pyonedit::DanceDocument doc;
        for (int16_t pose = 0; pose < 12; ++pose) doc.poses.append(pose);
        QTemporaryDir danceDir;
        const QString dancePath = danceDir.filePath(QStringLiteral("preview dance.DNC"));
        QCOMPARE(pyonedit::SaveDance(dancePath, doc), QString());

        const QByteArray profile =
            Profile(1500, 900) + "ClockForm=" + QByteArray::number(form) +
            "\r\nUseDegitalClock=0\r\nDncFile=" + QFile::encodeName(dancePath) + "\r\n";
        ClockProcess clock(profile);
        DesktopProbe x;
        QVERIFY(
            waitFor([&] { return x.findClock() != 0 && x.origin(x.findClock()) == kAt; }, 10000));

        const QImage Watch = Load(clock.folder.filePath(QStringLiteral("WATCH.BMP")));
        const QImage PyonData = Load(clock.folder.filePath(QStringLiteral("PYONDATA.BMP")));
        const QFont font = pyonedit::ReadoutFont();
        pyonedit::PreviewPlayer player;
        player.setPoses(doc.poses);
        player.restart();

        // The tick's frame for some second of the clock's given time, 03:00:20 onward.
        auto matches = [&](const QImage& shown, int pose) {
            for (int second = 20; second < 60; ++second) {
                const QImage frame = pyonedit::ClockFrame(Watch, PyonData, int16_t(form), pose,
                                                          kDesktop | 0xff000000,
                                                          pyon::TimeOfDay{3, 0, second}, font);
                if (frame == shown) return true;
            }
            return false;
        };

        QImage last;
        int ticksSeen = 0, missed = 0;
        QElapsedTimer t;
        t.start();
        while (ticksSeen < 8 && t.elapsed() < 15000) {
            const QImage shown = Grab();
            if (shown == last) {
                QTest::qWait(10);
                continue;
            }
            last = shown;
            // A loaded machine may keep us from looking at every tick: up to two may pass
            // unseen, but the entries must come in the clock's order.
            int ahead = 0;
            pyonedit::PreviewPlayer next = player;
            bool found = false;
            for (; ahead < 3 && !found; ++ahead) {
                next.tick();
                found = matches(shown, next.pose());
            }
            if (!found) {
                // Before the first tick the window shows the bare face, or nothing yet.
                if (ticksSeen == 0) continue;
                shown.save(QStringLiteral("/tmp/pyonedit-preview-clock.png"));
                QFAIL(qPrintable(
                    QStringLiteral("tick %1 (entry %2 expected) matches no preview frame; "
                                   "saved /tmp/pyonedit-preview-clock.png")
                        .arg(ticksSeen + 1)
                        .arg(player.position() + 1)));
            }
            // The clock starts from entry 1, as the preview's start does.
            if (ticksSeen == 0) QCOMPARE(ahead, 1);
            missed += ahead - 1;
            player = next;
            ++ticksSeen;
        }
        QVERIFY2(ticksSeen == 8, qPrintable(QStringLiteral("only %1 ticks seen").arg(ticksSeen)));
        QVERIFY2(missed <= 4, qPrintable(QStringLiteral("%1 ticks went unseen").arg(missed)));
        QVERIFY(player.position() >= 8);
    }
};

QTEST_MAIN(PreviewTest)
#include "test_pyonedit_preview.moc"
