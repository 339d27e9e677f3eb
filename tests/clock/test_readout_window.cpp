// The real clock on the digital face, on a real X display: at each time of a table, every
// picture its window shows once the rabbit is on it is the one painted for that moment
// (the panel, the rabbit's pose and the read-out drawn by the painter), pixel for pixel;
// and once it shows them, the clock holds the read-out's face open no more.
#include <xcb/xcb.h>

#include <QtTest>

#include "DesktopProbe.h"
#include "clockwindow/Face.h"
#include "dance/Bitmap.h"
#include "dance/DancePlayer.h"
#include "startup/Startup.h"

namespace {

constexpr int kPose = 2;  // the one pose of the test's dance
const QPoint kAt(200, 200);
const QRect kRabbit(27, 5, 50, 63);  // where the rabbit stands on the digital panel

QImage sheet(const char* name) {
    const QString path = QStringLiteral(PYON_PROGRAM_DIR "/") + QLatin1String(name);
    return pyon::loadBitmapFile(QFile::encodeName(path))
        .value_or(QImage())
        .convertToFormat(QImage::Format_RGB32);
}

// The font files a process has mapped (FreeType maps each face it holds open).
QStringList mappedFontFiles(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return {QStringLiteral("(no maps)")};
    QStringList files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        for (const char* ending : {".ttf", ".ttc", ".otf", ".otc", ".pfb", ".pcf", ".pcf.gz"})
            if (line.contains('/') && path.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
                files << path;
    }
    files.removeDuplicates();
    return files;
}

bool samePixels(const QImage& a, const QImage& b, QRect area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff)) return false;
    return true;
}

// The real program from a copy of its folder, with its real pictures, a dance that holds
// one pose, and a profile of the test's own, started at `time`.
struct DigitalClock {
    explicit DigitalClock(const QString& time) {
        for (const QFileInfo& entry :
             QDir(QStringLiteral(PYON_PROGRAM_DIR)).entryInfoList(QDir::Files))
            QFile::copy(entry.filePath(), folder.filePath(entry.fileName()));
        QFile dance(folder.filePath(QStringLiteral("T_HOLD.DNC")));
        if (dance.open(QIODevice::WriteOnly))
            dance.write("100\r\nauthor\r\nrights\r\nremarks\r\nPYONDATA.BMP\r\n" +
                        QByteArray::number(kPose) + "\r\n");
        dance.close();
        QFile profile(config.filePath(QStringLiteral("PYONCLOCK.INI")));
        if (profile.open(QIODevice::WriteOnly))
            profile.write(
                "[PYON PYON CLOCK]\r\nDncFile=T_HOLD.DNC\r\nDanceRndSw=0\r\nClockForm=2\r\n"
                "PositionLeft=3000\r\nPositionTop=3000\r\n");
        profile.close();
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(
            folder.filePath(QStringLiteral("pyonclock")),
            {QStringLiteral("--profile"), profile.fileName(), QStringLiteral("--time"), time});
    }
    ~DigitalClock() {
        process.kill();
        process.waitForFinished(3000);
    }
    QTemporaryDir folder;
    QTemporaryDir config;
    QProcess process;
};

}  // namespace

class ReadoutWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QFont> font_;
    QImage panel_;  // the digital panel with the rabbit on it

  private slots:
    void initTestCase() {
        font_ = pyon::makeReadoutFont();
        const QImage watch = sheet("WATCH.BMP"), pyonData = sheet("PYONDATA.BMP");
        QVERIFY(!watch.isNull() && !pyonData.isNull());
        panel_ = QImage(104, 98, QImage::Format_RGB32);
        panel_.fill(Qt::white);
        pyon::layFace(panel_, watch, 2);
        pyon::DrawPose(panel_, pyonData, kPose, 2);
    }

    void init() { QVERIFY(setDesktop(0x3a6ea5)); }

    void showsThePaintedReadout_data() {
        QTest::addColumn<QString>("time");
        // Clear of the full and half hours, whose strike shows the bell instead of the
        // rabbit.
        QTest::newRow("00:00:20") << QStringLiteral("00:00:20");
        QTest::newRow("12:34:56") << QStringLiteral("12:34:56");
        QTest::newRow("23:59:50") << QStringLiteral("23:59:50");
        QTest::newRow("09:58:58") << QStringLiteral("09:58:58");  // and on to the next minute
        QTest::newRow("20:08:17") << QStringLiteral("20:08:17");
    }
    void showsThePaintedReadout() {
        QFETCH(QString, time);
        const QTime start = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
        // The pictures of the first seconds from the start: the clock may take a while to
        // show its first tick on a loaded machine.
        std::vector<QImage> expected;
        for (int k = 0; k < 20; ++k) {
            const QTime t = start.addSecs(k);
            QImage picture = panel_;
            pyon::drawReadout(picture, *font_, {t.hour(), t.minute(), t.second()});
            expected.push_back(picture);
        }
        DigitalClock clock(time);
        // Pictures seen with the rabbit on: each one of the expected, until two seconds
        // have been shown, the later after the earlier.
        std::vector<size_t> seen;
        QString wrong;
        waitFor(
            [&] {
                const QImage shown = rootPixels(QRect(kAt, QSize(104, 98)));
                if (shown.isNull() || !samePixels(shown, panel_, kRabbit)) return false;
                for (size_t k = 0; k < expected.size(); ++k)
                    if (samePixels(shown, expected[k], shown.rect())) {
                        if (seen.empty() || seen.back() != k) seen.push_back(k);
                        return seen.size() >= 2;
                    }
                for (int y = 0; y < shown.height() && wrong.isEmpty(); ++y)
                    for (int x = 0; x < shown.width() && wrong.isEmpty(); ++x)
                        if ((shown.pixel(x, y) & 0xffffff) != (expected[0].pixel(x, y) & 0xffffff))
                            wrong = QStringLiteral(
                                        "a picture no second shows: pixel %1,%2 is %3 "
                                        "(%4 at the start)")
                                        .arg(x)
                                        .arg(y)
                                        .arg(shown.pixel(x, y) & 0xffffff, 6, 16)
                                        .arg(expected[0].pixel(x, y) & 0xffffff, 6, 16);
                return !wrong.isEmpty();
            },
            15000);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY2(seen.size() >= 2,
                 qPrintable(QStringLiteral("%1 of the seconds shown").arg(seen.size())));
        QVERIFY(seen[1] > seen[0]);
        // Laid from its pictures, the read-out holds no face open (a Japanese one holds
        // megabytes).
        const QStringList fonts = mappedFontFiles(clock.process.processId());
        QVERIFY2(fonts.isEmpty(), qPrintable(fonts.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(ReadoutWindowTest)
#include "test_readout_window.moc"
