#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace artgen {

struct DanceFile {
    QString fileName;
    QByteArray bytes;  // Shift-JIS text with CRLF line ends
};

// The dance files the clock ships: T_NORMAL.DNC (the default) and dances of other moods.
std::vector<DanceFile> BuildDances();

}  // namespace artgen
