/*
 * Builds the bytes of the dance files from pose lists written out in the code. BuildDances sets up
 * a table of Dance entries, with Held stretching the slow ones, and passes each to Write. Write
 * puts five header lines before the poses; the author, rights and remarks go through Item, which
 * quotes where needed and converts with ToShiftJis. Text that cannot be written ends the program
 * with a message, so no damaged file is returned.
 */
#include "Dances.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace artgen {
namespace {

// The Japanese code page, as the clock's own dance editor writes it.
QByteArray ToShiftJis(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) {
        std::fprintf(stderr, "pyon-artgen: no Shift-JIS converter\n");
        std::exit(1);
    }
    // A character takes at most two bytes in this code page, so twice the UTF-8 length is ample.
    QByteArray out(utf8.size() * 2 + 4, '\0');
    // iconv takes a non-const pointer but only reads the input, so the cast does not let it alter
    // `utf8`.
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* o = out.data();
    size_t outLeft = size_t(out.size());
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
        std::fprintf(stderr, "pyon-artgen: \"%s\" has no Shift-JIS form\n", utf8.constData());
        std::exit(1);
    }
    iconv_close(cd);
    // iconv lowered outLeft by the bytes it wrote. One kana is 3 bytes of UTF-8, so the buffer is
    // 10; 2 are written, 8 are left over, and the size becomes 2.
    out.truncate(out.size() - int(outLeft));
    return out;
}

// An item the dance reader would split or trim is written in double quotes; a double
// quote itself cannot be written at all.
QByteArray Item(const QString& text) {
    if (text.contains(u'"')) {
        std::fprintf(stderr, "pyon-artgen: a dance item cannot hold a double quote\n");
        std::exit(1);
    }
    const QByteArray bytes = ToShiftJis(text);
    if (text.contains(u',') || text.startsWith(u' ')) return '"' + bytes + '"';
    return bytes;
}

// Repeats each pose `times` times: how a dance holds a pose for several ticks.
std::vector<int> Held(std::initializer_list<int> poses, int times) {
    // Repeats stay together: poses 5 and 6 held twice give 5, 5, 6, 6.
    std::vector<int> out;
    for (int p : poses)
        for (int i = 0; i < times; ++i) out.push_back(p);
    return out;
}

// `bitmap` is written as it stands, without Item's conversion or quoting, so it must be plain
// ASCII with no comma. `moves` only groups the poses for reading; Write joins them into one run.
struct Dance {
    const char* fileName;
    QString remarks;
    const char* bitmap;
    std::vector<std::vector<int>> moves;
};

const QString kAuthor = QStringLiteral("ぴょんくろっく工房");
// The comma makes Item put this line in quotes.
const QString kRights = QStringLiteral("(C) 2026, ぴょんくろっく工房");

QByteArray Write(const Dance& d) {
    QByteArray out;
    for (const QByteArray& item :
         {QByteArray("100"), Item(kAuthor), Item(kRights), Item(d.remarks), QByteArray(d.bitmap)})
        out += item + "\r\n";
    std::vector<int> poses;
    for (const auto& move : d.moves) poses.insert(poses.end(), move.begin(), move.end());
    for (size_t i = 0; i < poses.size(); ++i) {
        out += QByteArray::number(poses[i]);
        // A line holds up to 20 poses. The 58 of T_SLEEPY.DNC fall into lines of 20, 20 and 18,
        // and a count that is a multiple of 20 still ends with a single line break.
        out += (i + 1 == poses.size() || i % 20 == 19) ? "\r\n" : ",";
    }
    return out;
}

}  // namespace

std::vector<DanceFile> BuildDances() {
    // The built-in dance, which every lively dance here grows out of.
    const std::vector<int> builtIn = {10, 2, 11, 2, 10, 2, 11, 10, 11, 10, 11, 10, 2,
                                      0,  3, 1,  2, 4,  5, 4,  5,  2,  6,  7,  6,  7,
                                      2,  8, 2,  8, 2,  9, 2,  9,  2,  1,  3,  0,  2};
    // Poses here stay within 0 to 11, since BuildFrameSheet puts only a blank block in cells 12 to
    // 19.
    const std::vector<Dance> dances = {
        {"T_NORMAL.DNC",
         QStringLiteral("元気いっぱいに踊る、いつものダンスです。"),
         "PYONDATA.BMP",
         {builtIn,
          {10, 11, 10, 11, 2, 8, 9, 8, 9, 2, 4, 2, 4, 5, 4, 5, 2},
          {0, 3, 1, 2, 1, 3, 0, 2, 6, 7, 6, 7, 2, 10, 2, 11, 2, 8, 2, 9, 2}}},
        {"T_SLEEPY.DNC",
         QStringLiteral("眠たそうに、ゆっくり揺れるダンスです。"),
         "PYONDATA.BMP",
         {Held({2, 5, 6, 5, 2}, 4), Held({7}, 6), Held({2}, 4), Held({10}, 3),
          Held({2, 0, 3, 1, 2}, 3), Held({5, 6}, 5)}},
        {"T_FAST.DNC",
         QStringLiteral("とても速く跳ね回るダンスです。"),
         "PYONDATA.BMP",
         {{10, 11, 10, 11, 8, 9, 8, 9, 10, 11, 8, 9, 4, 5, 4, 5, 6, 7, 6, 7},
          {0, 3, 1, 2, 0, 3, 1, 2, 8, 9, 8, 9, 10, 11, 10, 11, 4, 6, 4, 6, 2}}},
        {"T_POSE.DNC",
         QStringLiteral("ポーズを決めて、しばらく止まるダンスです。"),
         "PYONDATA.BMP",
         {Held({4}, 8), Held({2}, 2), Held({5}, 8), Held({2}, 2), Held({6}, 8), Held({2}, 2),
          Held({7}, 8), Held({2}, 2), Held({10}, 6), Held({11}, 6), Held({2}, 3), Held({3}, 8),
          Held({2}, 3)}},
        {"T_BLUE.DNC",
         QStringLiteral("青いうさぎが踊ります。絵は PYONBLUE.BMP です。"),
         "PYONBLUE.BMP",
         {{2, 4, 2, 4, 2, 10, 11, 10, 11, 2, 0, 3, 1, 2, 7, 6, 7, 5, 2},
          {8, 2, 9, 2, 8, 9, 8, 9, 2, 1, 3, 0, 2, 10, 2, 11, 2}}},
    };
    std::vector<DanceFile> out;
    for (const Dance& d : dances) out.push_back({QString::fromLatin1(d.fileName), Write(d)});
    return out;
}

}  // namespace artgen
