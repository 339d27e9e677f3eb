#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace pyonedit {

// What a dance file holds, as the editor shows it: three header texts, the frame sheet's
// file name (its bytes as the file system holds them, since the clock opens it by those
// bytes) and the pose numbers, every one 0 to 19.
struct DanceDocument {
    QString author;
    QString rights;
    QString remarks;
    QByteArray picture = "PYONDATA.BMP";
    QList<int16_t> poses;

    bool operator==(const DanceDocument&) const = default;
};

constexpr int kPoseCount = 20;
constexpr int kMaxPoses = 1001;
// Each header text is one line of at most this many bytes in the file; the dance file
// dialog shows about the first 68 of them.
constexpr int kMaxHeaderBytes = 255;
// A bare file name.
constexpr int kMaxPictureBytes = 255;

// The Shift-JIS bytes of a text, or nothing when one of its characters has none.
std::optional<QByteArray> ToShiftJis(const QString& text);
// The text of Shift-JIS bytes; `clean` tells whether every byte decoded.
QString FromShiftJis(const QByteArray& bytes, bool* clean = nullptr);

// Why a header text cannot go into a dance file, or an empty text when it can.
QString HeaderTextProblem(const QString& text);
QString PictureNameProblem(const QByteArray& name);

struct OpenedDance {
    enum Status {
        Opened,        // read; `problems` says what was left out or mended
        Missing,       // no such file: a new dance, created on the first save
        Unreadable,    // a folder, a device, too big, or not readable
        WrongVersion,  // a first item other than "100": nothing is opened
    };
    Status status = Opened;
    DanceDocument document;
    QByteArray version;    // the first item as read
    QStringList problems;  // plain sentences for the user, empty for a sound file
    // The clock would not play this file as it stands (it stops reading at the fault).
    bool clockWouldRefuse = false;
};

// Reads a dance file's bytes with the clock's own item reader and number rules.
OpenedDance ParseDance(const QByteArray& bytes);
OpenedDance OpenDance(const QString& path);

// The file's bytes for a document, checked by reading them back with the clock's reader:
// nothing (and a reason) when the clock would read anything but what the document holds.
struct WrittenDance {
    std::optional<QByteArray> bytes;
    QString problem;
};
WrittenDance WriteDance(const DanceDocument& document);

// Writes the file in one step (a temporary file renamed over it). An empty answer on
// success, else the reason.
QString SaveDance(const QString& path, const DanceDocument& document);

}  // namespace pyonedit
