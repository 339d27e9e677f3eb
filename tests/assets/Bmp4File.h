#pragma once
// A reader of exactly the bitmaps the clock ships: 4 bits per pixel, 16 palette entries,
// uncompressed. It reads the header fields from the bytes themselves, so a test sees what
// a Windows program would see, not what a forgiving decoder makes of it.

#include <QByteArray>
#include <QFile>
#include <QRgb>
#include <QString>
#include <QtEndian>
#include <vector>

struct Bmp4File {
    QByteArray bytes;
    quint32 fileSizeField = 0, dataOffset = 0, infoSize = 0, compression = 0, imageSize = 0;
    quint32 coloursUsed = 0;
    qint32 width = 0, height = 0;
    quint16 planes = 0, bitCount = 0;
    std::vector<QRgb> palette;  // 16 entries when the header says 4 bits

    bool load(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return false;
        bytes = f.readAll();
        if (bytes.size() < 54 + 64 || !bytes.startsWith("BM")) return false;
        const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
        fileSizeField = qFromLittleEndian<quint32>(b + 2);
        dataOffset = qFromLittleEndian<quint32>(b + 10);
        infoSize = qFromLittleEndian<quint32>(b + 14);
        width = qFromLittleEndian<qint32>(b + 18);
        height = qFromLittleEndian<qint32>(b + 22);
        planes = qFromLittleEndian<quint16>(b + 26);
        bitCount = qFromLittleEndian<quint16>(b + 28);
        compression = qFromLittleEndian<quint32>(b + 30);
        imageSize = qFromLittleEndian<quint32>(b + 34);
        coloursUsed = qFromLittleEndian<quint32>(b + 46);
        palette.clear();
        for (int i = 0; i < 16; ++i) {
            const uchar* e = b + 14 + infoSize + 4 * i;
            palette.push_back(qRgb(e[2], e[1], e[0]));
        }
        return true;
    }

    int rowBytes() const { return (width * 4 + 31) / 32 * 4; }

    // The palette index of pixel (x, y), y counted from the top; rows are stored bottom-up.
    int at(int x, int y) const {
        const int row = height - 1 - y;
        const uchar byte = uchar(bytes[qsizetype(dataOffset) + row * rowBytes() + x / 2]);
        return x % 2 == 0 ? byte >> 4 : byte & 0x0F;
    }
};
