// Every dance file the clock ships loads as format "100" over a frame sheet that is there,
// names rabbit poses only, and is Shift-JIS text with CR LF line ends.
#include <QtTest>

#include "dance/Dance.h"

namespace {

QString AssetsDir() { return QStringLiteral(PYON_SOURCE_DIR "/clock/assets"); }

}  // namespace

class ShippedDancesTest : public QObject {
    Q_OBJECT
  private slots:
    void aChoiceOfDances() {
        const QStringList dances =
            QDir(AssetsDir()).entryList({QStringLiteral("*.DNC")}, QDir::Files);
        QVERIFY(dances.contains(QStringLiteral("T_NORMAL.DNC")));
        // The random dance change needs something to choose from.
        QVERIFY2(dances.size() >= 5, qPrintable(dances.join(u' ')));
        // Whatever is shipped reaches the program's folder.
        for (const QString& d : dances)
            QVERIFY2(QFile::exists(QStringLiteral(PYON_PROGRAM_DIR "/") + d), qPrintable(d));
    }

    void loads_data() {
        QTest::addColumn<QString>("file");
        for (const QString& d : QDir(AssetsDir()).entryList({QStringLiteral("*.DNC")}, QDir::Files))
            QTest::newRow(qPrintable(d)) << d;
    }
    void loads() {
        QFETCH(QString, file);
        // The bitmap is named bare and looked up in the current folder, as the clock does
        // in its own folder.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(AssetsDir()));
        pyon::Settings settings;
        settings.DncFile = file.toLatin1();
        pyon::DanceState dance;
        dance.DanceLast = -2;  // a load that stops short leaves this
        QImage sheet;
        const bool ok = pyon::LoadDance(settings, dance, sheet);
        const std::optional<pyon::DanceHeader> header = pyon::readDanceHeader(settings.DncFile);
        QDir::setCurrent(before);

        QVERIFY(ok);
        QCOMPARE(dance.DanceLoaded, pyon::kTrue);
        QVERIFY2(dance.DanceLast >= 0, "the frame sheet did not load, or no poses");
        QCOMPARE(sheet.size(), QSize(520, 325));
        for (int i = 0; i <= dance.DanceLast; ++i) {
            // 12 to 19 are legal but empty cells; a shipped dance shows the rabbit.
            QVERIFY2(dance.DanceData[i] >= 0 && dance.DanceData[i] <= 11,
                     qPrintable(QStringLiteral("entry %1 is %2").arg(i).arg(dance.DanceData[i])));
        }

        QVERIFY(header.has_value());
        QCOMPARE(header->version, QByteArray("100"));
        for (const QByteArray& text : {header->author, header->rights, header->remarks}) {
            QVERIFY(!text.isEmpty());
            QStringDecoder sjis("windows-31j");
            QVERIFY(sjis.isValid());
            const QString decoded = sjis(text);
            QVERIFY2(!sjis.hasError(), text.toHex().constData());
            QVERIFY(!decoded.contains(QChar::ReplacementCharacter));
        }
    }

    void crLfLineEnds_data() { loads_data(); }
    void crLfLineEnds() {
        QFETCH(QString, file);
        QFile f(AssetsDir() + u'/' + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n')
                QVERIFY2(i > 0 && bytes[i - 1] == '\r', qPrintable(QString::number(i)));
            if (bytes[i] == '\r')
                QVERIFY2(i + 1 < bytes.size() && bytes[i + 1] == '\n',
                         qPrintable(QString::number(i)));
        }
    }
};

QTEST_MAIN(ShippedDancesTest)
#include "test_shipped_dances.moc"
