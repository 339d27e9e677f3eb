#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QtEndian>

// Small helpers that write the files the dance tests read, all made at run time.
namespace dancefixtures {

inline void writeFile(const QByteArray& name, const QByteArray& bytes) {
    QFile f(QString::fromLocal8Bit(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", name.data());
    f.write(bytes);
}

// A dance file of format 1.00 with the given picture name and pose line.
inline QByteArray danceFile(const QByteArray& picture, const QByteArray& poses) {
    return "100\r\nauthor\r\nrights\r\nremarks\r\n" + picture + "\r\n" + poses + "\r\n";
}

// The header of an uncompressed Windows bitmap followed by `dataBytes` bytes of pixels,
// which may be fewer than the header's size asks for.
inline QByteArray bmpHeader(qint32 width, qint32 height, quint16 bitCount, int dataBytes) {
    QByteArray b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(54 + dataBytes, b.data() + 2);
    qToLittleEndian<quint32>(54, b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(width, b.data() + 18);
    qToLittleEndian<qint32>(height, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(bitCount, b.data() + 28);
    return b + QByteArray(dataBytes, '\x55');
}

// A frame sheet of one colour, saved as a Windows bitmap.
inline void writeSheet(const QByteArray& name, QRgb colour, int width = 520, int height = 325) {
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(colour);
    if (!sheet.save(QString::fromLocal8Bit(name), "BMP")) qFatal("cannot save %s", name.data());
}

}  // namespace dancefixtures
