// The editor's pictures: a program folder and a dance folder that have lost WATCH.BMP and
// PYONDATA.BMP still show the face and the rabbit, from the copies built in, as the clock does.
#include <QCheckBox>
#include <QtTest>

#include "EditorWindow.h"
#include "Look.h"
#include "Preview.h"
#include "dance/Bitmap.h"

namespace {

QImage Shipped(const char* name) {
    return pyon::loadBitmapFile(QByteArray(PYON_SOURCE_DIR "/clock/assets/") + name)
        .value_or(QImage());
}

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT
  private slots:
    void builtInPicturesStandIn() {
        QTemporaryDir programFolder, danceFolder;
        QVERIFY(programFolder.isValid() && danceFolder.isValid());
        const QString dance = danceFolder.filePath(QStringLiteral("POSE3.DNC"));
        QFile file(dance);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("100\r\na\r\nb\r\nc\r\nPYONDATA.BMP\r\n3,3,3\r\n");
        file.close();

        pyonedit::EditorWindow window(programFolder.path());
        window.openPath(dance);
        // Without the hands the frame is the same at any time of day.
        for (QCheckBox* box : window.findChildren<QCheckBox*>())
            if (box->text().startsWith(QStringLiteral("針"))) box->setChecked(false);

        const QImage Watch = Shipped("WATCH.BMP"), PyonData = Shipped("PYONDATA.BMP");
        QVERIFY(!Watch.isNull() && !PyonData.isNull());
        const QRgb behind = pyonedit::LookGreen().rgb();
        const QFont font = pyonedit::ReadoutFont();
        const QImage expected = pyonedit::ClockFrame(Watch, PyonData, 0, 3, behind, {}, font);
        QVERIFY(expected != pyonedit::ClockFrame(QImage(), QImage(), 0, 3, behind, {}, font));
        QCOMPARE(window.currentFrame(), expected);
    }
};

QTEST_MAIN(PicturesTest)
#include "test_pyonedit_pictures.moc"
