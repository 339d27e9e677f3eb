// Paths given by the user, made absolute against the folder current at the call, and the
// number of twips in a pixel, which positions are divided by.
#include <QtTest>

#include "platform/Twips.h"
#include "platform/UserPath.h"

using namespace pyon;

// Runs absoluteUserPath and twipsPerPixelFor over tables of inputs. QtTest calls each test once
// per row of its _data method, and the test fetches the columns by name. The path rows run inside
// a fresh temporary folder, so the expected text is completed at run time.
class UserPathsAndUnitsTest : public QObject {
    Q_OBJECT
  private slots:
    void absoluteUserPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");  // "<cwd>" stands for the current folder
        QTest::newRow("from the root") << "/etc/x.ini"
                                       << "/etc/x.ini";
        QTest::newRow("bare name") << "x.ini"
                                   << "<cwd>/x.ini";
        QTest::newRow("colon name") << ":x"
                                    << "<cwd>/:x";
        // Qt takes names starting with ":/" for built-in resources, so such a name must come out
        // as a file below the current folder instead.
        QTest::newRow("colon folder") << ":/pyonclock/PYONCLOCK.INI"
                                      << "<cwd>/:/pyonclock/PYONCLOCK.INI";
        QTest::newRow("up a folder, kept as given") << "../y"
                                                    << "<cwd>/../y";
    }
    void absoluteUserPath() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        // The temporary folder may be reached through a symbolic link while the current folder is
        // reported resolved, hence the canonical path.
        const QString cwd = QFileInfo(dir.path()).canonicalFilePath();
        QCOMPARE(pyon::absoluteUserPath(path),
                 QString(expected).replace(QStringLiteral("<cwd>"), cwd));
    }

    void twipsPerPixel_data() {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("twips");
        QTest::newRow("96 dpi") << 96.0 << 15;
        QTest::newRow("120 dpi") << 120.0 << 12;
        QTest::newRow("2880 dpi rounds to 1") << 2880.0 << 1;
        // 1440 twips to the inch / 3000 is 0.48, which is held at 1 because positions are divided
        // by the result.
        QTest::newRow("3000 dpi would round to 0") << 3000.0 << 1;
        QTest::newRow("a million dpi") << 1e6 << 1;
        // A dpi that is not finite and positive gives 15, the value for 96 dpi.
        QTest::newRow("infinite") << qInf() << 15;
        QTest::newRow("not a number") << qQNaN() << 15;
        QTest::newRow("zero") << 0.0 << 15;
        QTest::newRow("negative") << -96.0 << 15;
        QTest::newRow("tiny") << 1e-300 << 1440;
    }
    void twipsPerPixel() {
        QFETCH(double, dpi);
        QFETCH(int, twips);
        QCOMPARE(pyon::twipsPerPixelFor(dpi), twips);
    }
};

QTEST_GUILESS_MAIN(UserPathsAndUnitsTest)
#include "test_user_paths_and_units.moc"
