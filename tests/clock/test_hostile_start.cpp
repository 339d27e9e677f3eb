// The real clock started in surroundings it must survive: a display claiming thousands of
// dots per inch, a damaged picture in its folder.
#include <QBuffer>
#include <QtTest>

#include "DesktopProbe.h"

class HostileStartTest : public QObject {
    Q_OBJECT
  private slots:
    // At 3000 dpi a pixel is less than half a twip; the clock still comes up, one twip a
    // pixel, at its stored place and size.
    void veryHighDpi() {
        qputenv("QT_FONT_DPI", "3000");
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        DesktopProbe x;
        ClockProcess clock(Profile(150, 90));
        qunsetenv("QT_FONT_DPI");
        qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
        const uint32_t id = clock.waitForWindow(x, QPoint(150, 90));
        QVERIFY2(id != 0, "no clock window");
        QCOMPARE(x.size(id), QSize(104, 98));
        QCOMPARE(clock.process.state(), QProcess::Running);
    }

    // A clock-face sheet cut short (its top rows missing) is not shown with whatever memory
    // held: it cannot be loaded, and the sheet built into the program stands in, whose
    // square face is yellow where the cut one had no rows at all.
    void truncatedFaceSheetInTheProgramFolder() {
        QTemporaryDir folder;
        for (const QFileInfo& entry :
             QDir(QStringLiteral(PYON_PROGRAM_DIR)).entryInfoList(QDir::Files))
            QVERIFY(QFile::copy(entry.filePath(), folder.filePath(entry.fileName())));
        QByteArray sheet;
        {
            QBuffer buffer(&sheet);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(TestFaceSheet().save(&buffer, "BMP"));  // 24 bits, rows bottom-up
        }
        const qsizetype rowBytes = 208 * 3;
        sheet.truncate(sheet.size() - 98 * rowBytes);  // the upper half, the square face, is gone
        QFile watch(folder.filePath(QStringLiteral("WATCH.BMP")));
        QVERIFY(watch.open(QIODevice::WriteOnly | QIODevice::Truncate));
        watch.write(sheet);
        watch.close();
        QTemporaryDir config;
        QFile profile(config.filePath(QStringLiteral("PYONCLOCK.INI")));
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write(Profile(1500, 900) + "ClockForm= 1\r\n");
        profile.close();

        DesktopProbe x;
        QProcess clock;
        clock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        clock.start(folder.filePath(QStringLiteral("pyonclock")),
                    {QStringLiteral("--profile"), profile.fileName(), QStringLiteral("--time"),
                     QStringLiteral("03:00:20")});
        const QPoint at(100, 60);
        uint32_t id = 0;
        QVERIFY(waitFor([&] { return (id = x.findClock()) != 0 && x.origin(id) == at; }, 10000));
        // Left of the rabbit and below-right of it, clear of the hands at 3:00:20.
        const bool yellow = waitFor(
            [&] {
                return DesktopProbe::pixel(at + QPoint(15, 50)) == 0xffff00 &&
                       DesktopProbe::pixel(at + QPoint(85, 85)) == 0xffff00;
            },
            5000);
        QVERIFY2(yellow, qPrintable(QStringLiteral("face shows %1 and %2")
                                        .arg(DesktopProbe::pixel(at + QPoint(15, 50)), 6, 16)
                                        .arg(DesktopProbe::pixel(at + QPoint(85, 85)), 6, 16)));
        clock.kill();
        clock.waitForFinished(3000);
    }
};

QTEST_MAIN(HostileStartTest)
#include "test_hostile_start.moc"
