// The committed pictures and dance files are exactly what the generator makes: a run into
// an empty folder reproduces every one of them byte for byte, and nothing else.
#include <QtTest>

namespace {

QStringList FilesUnder(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

}  // namespace

class ArtgenOutputTest : public QObject {
    Q_OBJECT
  private slots:
    void reproducesTheCommittedFiles() {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        QProcess gen;
        gen.start(QStringLiteral(PYON_TOOLS_DIR "/pyon-artgen"), {out.path()});
        QVERIFY(gen.waitForFinished(60000));
        QCOMPARE(gen.exitStatus(), QProcess::NormalExit);
        QCOMPARE(gen.exitCode(), 0);

        const QString assets = QStringLiteral(PYON_SOURCE_DIR "/clock/assets");
        const QStringList made = FilesUnder(out.path());
        QVERIFY(made.contains(QStringLiteral("WATCH.BMP")));
        for (const QString& name : made) {
            QFile a(out.filePath(name)), b(assets + u'/' + name);
            QVERIFY(a.open(QIODevice::ReadOnly));
            QVERIFY2(b.open(QIODevice::ReadOnly), qPrintable(name + " is not committed"));
            QVERIFY2(a.readAll() == b.readAll(),
                     qPrintable(name + " differs from the committed one"));
        }
        // Nothing of the generator's kind lies in the folder that the generator no longer makes.
        for (const QString& name : FilesUnder(assets)) {
            if (name.endsWith(QLatin1String(".BMP")) || name.endsWith(QLatin1String(".DNC")) ||
                name.startsWith(QLatin1String("icons/")))
                QVERIFY2(made.contains(name), qPrintable(name + " is stale"));
        }
    }
};

QTEST_GUILESS_MAIN(ArtgenOutputTest)
#include "test_artgen_output.moc"
