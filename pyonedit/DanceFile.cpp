/*
 * Reads dance files into a document for editing and writes documents back as the text the clock
 * reads. ParseDance is lenient: it mends or skips what it can, lists each kind of problem, and
 * notes separately when the clock would refuse the file. WriteDance is strict: it refuses what
 * cannot be stored exactly, then runs its own output through ParseDance and demands the same
 * document back. OpenDance and SaveDance add the file access around these two. Header texts are
 * converted to and from Shift-JIS, while the picture name stays bytes throughout.
 */
#include "DanceFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "dance/DanceReader.h"

namespace pyonedit {
namespace {

constexpr const char* kCodePage = "windows-31j";

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The reader splits an unquoted item at a comma and trims blanks around it, and takes an
// item that begins with a double quote as quoted.
bool NeedsQuotes(const QString& text) {
    // An empty item needs no quotes and is written as an empty line.
    if (text.isEmpty()) return false;
    return text.contains(u',') || isBlank(text.front()) || isBlank(text.back()) ||
           text.front() == u'"';
}

bool NeedsQuotes(const QByteArray& bytes) {
    if (bytes.isEmpty()) return false;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return bytes.contains(',') || blank(bytes.front()) || blank(bytes.back()) ||
           bytes.front() == '"';
}

// Quotes inside the item are not escaped, so the problem checks must already have refused an item
// that needs quoting and contains one.
QByteArray Item(const QByteArray& bytes, bool quoted) { return quoted ? '"' + bytes + '"' : bytes; }

QString MendLineBreaks(QString text, bool* mended) {
    const QString before = text;
    // The pair goes first so that it becomes one blank; replacing the single characters first
    // would make two. `mended` is only ever set, so one flag can gather the result of several
    // calls.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    if (text != before) *mended = true;
    return text;
}

}  // namespace

std::optional<QByteArray> ToShiftJis(const QString& text) {
    // Stateless makes an incomplete character at the end an error instead of something held over
    // for the next call.
    QStringEncoder encode(kCodePage, QStringConverter::Flag::Stateless);
    if (!encode.isValid()) return std::nullopt;
    const QByteArray bytes = encode(text);
    // Asked only now because the conversion runs when its result is turned into a QByteArray, in
    // the line above.
    if (encode.hasError()) return std::nullopt;
    // A character without its own code comes back as a substitute or as a look-alike;
    // either way the clock would show something else.
    QStringDecoder decode(kCodePage, QStringConverter::Flag::Stateless);
    if (QString(decode(bytes)) != text) return std::nullopt;
    return bytes;
}

QString FromShiftJis(const QByteArray& bytes, bool* clean) {
    QStringDecoder decode(kCodePage, QStringConverter::Flag::Stateless);
    QString text = decode(bytes);
    if (decode.isValid() && !decode.hasError()) {
        if (clean) *clean = true;
        return text;
    }
    // Character by character, so a byte that does not decode shows as a substitute where
    // it stood instead of silently vanishing.
    text.clear();
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar lead = uchar(bytes[i]);
        // These lead bytes start a two-byte character; any other byte stands alone.
        const qsizetype length =
            ((lead >= 0x81 && lead <= 0x9f) || (lead >= 0xe0 && lead <= 0xfc)) ? 2 : 1;
        // A fresh decoder for each character, so an error in one does not mark those after it.
        QStringDecoder one(kCodePage, QStringConverter::Flag::Stateless);
        const QString c =
            i + length <= bytes.size() ? QString(one(bytes.mid(i, length))) : QString();
        if (c.isEmpty() || one.hasError()) {
            text += QChar::ReplacementCharacter;
            // Only one byte is passed over, so the byte after a bad lead gets its own try: 0x82
            // 0x20 0x41 becomes a substitute, a blank and "A". A lead byte at the very end comes
            // here too, through the empty string.
            ++i;
        } else {
            text += c;
            i += length;
        }
    }
    if (clean) *clean = false;
    return text;
}

// Answers an empty string when the text can be written, which also guarantees that ToShiftJis
// succeeds on it; WriteDance relies on that.
QString HeaderTextProblem(const QString& text) {
    if (text.contains(u'\r') || text.contains(u'\n'))
        return QCoreApplication::translate("pyonedit::DanceFile", "改行は書けません。");
    const std::optional<QByteArray> bytes = ToShiftJis(text);
    if (!bytes) {
        // Looks for the first character that fails by itself, to name it in the message. Going by
        // UTF-32 keeps a surrogate pair together as one character.
        for (char32_t c : text.toUcs4()) {
            const QString one = QString::fromUcs4(&c, 1);
            if (!ToShiftJis(one))
                return QCoreApplication::translate("pyonedit::DanceFile",
                                                   "「%1」はShift-JISにない文字です。")
                    .arg(one);
        }
        return QCoreApplication::translate("pyonedit::DanceFile",
                                           "Shift-JISにない文字があります。");
    }
    // The limit is on encoded bytes, so a two-byte character counts twice.
    if (bytes->size() > kMaxHeaderBytes)
        return QCoreApplication::translate("pyonedit::DanceFile",
                                           "%1バイトまでです（いま%2バイト）。")
            .arg(kMaxHeaderBytes)
            .arg(bytes->size());
    // The format has no way to write a quote inside quotes. A text like a"b passes, as it needs
    // none; a,"b is refused, and so is a text that begins with a quote.
    if (NeedsQuotes(text) && text.contains(u'"'))
        return QCoreApplication::translate("pyonedit::DanceFile",
                                           "「,」や前後の空白と「\"」は一緒に書けません。");
    return {};
}

QString PictureNameProblem(const QByteArray& name) {
    // Searching bytes cannot hit half of a two-byte character, because second bytes in Shift-JIS
    // start at 0x40 and "/" is 0x2F.
    if (name.contains('/'))
        return QCoreApplication::translate("pyonedit::DanceFile",
                                           "フォルダを含まない名前にしてください。");
    if (name.contains('\r') || name.contains('\n') || name.contains('\0'))
        return QCoreApplication::translate("pyonedit::DanceFile", "改行は書けません。");
    if (name.size() > kMaxPictureBytes)
        return QCoreApplication::translate("pyonedit::DanceFile", "%1バイトまでです。")
            .arg(kMaxPictureBytes);
    if (NeedsQuotes(name) && name.contains('"'))
        return QCoreApplication::translate("pyonedit::DanceFile",
                                           "「,」や前後の空白と「\"」は一緒に書けません。");
    return {};
}

OpenedDance ParseDance(const QByteArray& bytes) {
    OpenedDance out;
    DanceDocument& doc = out.document;
    pyon::DanceReader reader(bytes);

    QByteArray header[4];
    int got = 0;
    while (got < 4 && !reader.atEnd()) header[got++] = reader.next();
    // Set before the version check, so the caller can tell which version was refused.
    out.version = header[0];
    if (got == 0) {
        out.problems << QCoreApplication::translate(
            "pyonedit::DanceFile", "ファイルが空です。新しいダンスとして開きます。");
        out.clockWouldRefuse = true;
        return out;
    }
    if (header[0] != "100") {
        out.status = OpenedDance::WrongVersion;
        return out;
    }
    if (got < 4) {
        out.problems << QCoreApplication::translate("pyonedit::DanceFile",
                                                    "ファイルが見出しの途中で終わっています。");
        out.clockWouldRefuse = true;
    }

    bool clean = true, mended = false;
    QString* texts[] = {&doc.author, &doc.rights, &doc.remarks};
    // After a short header the items not read are empty, so their texts come out empty while those
    // that were there are kept.
    for (int i = 0; i < 3; ++i) {
        bool itemClean = true;
        *texts[i] = MendLineBreaks(FromShiftJis(header[i + 1], &itemClean), &mended);
        clean = clean && itemClean;
    }
    if (!clean)
        out.problems << QCoreApplication::translate(
            "pyonedit::DanceFile", "見出しにShift-JISとして読めないバイトがあります。");
    if (mended)
        out.problems << QCoreApplication::translate("pyonedit::DanceFile",
                                                    "見出しの改行を空白にしました。");

    if (got < 4) return out;
    if (reader.atEnd()) {
        out.problems << QCoreApplication::translate(
            "pyonedit::DanceFile", "絵のファイル名がありません。PYONDATA.BMPを使います。");
        out.clockWouldRefuse = true;
        return out;
    }
    // Taken as it stands, without decoding or mending; PictureNameProblem judges it only on
    // writing.
    doc.picture = reader.next();

    // Counted as the clock counts them, poses outside 0..19 included: it stores those too.
    int numbers = 0, notNumbers = 0, outside = 0;
    while (!reader.atEnd()) {
        const QByteArray item = reader.next();
        const std::optional<int32_t> pose = pyon::parseRoundedDecimal(item);
        if (!pose) {
            // Empty items, such as those between two commas, are passed over without being
            // reported.
            if (!item.isEmpty()) ++notNumbers;
            continue;
        }
        // Must come before the cast to 16 bits below. The position in the message counts numbers
        // only: for 3, x, 40000 it names the 2nd number.
        if (*pose < INT16_MIN || *pose > INT16_MAX) {
            out.problems << QCoreApplication::translate(
                                "pyonedit::DanceFile",
                                "%1番目の数「%2」が大きすぎます。その前までを開きます。")
                                .arg(numbers + 1)
                                .arg(QString::fromLatin1(item.left(20)));
            out.clockWouldRefuse = true;
            break;
        }
        // Tested before counting, so exactly kMaxPoses numbers pass and the next one stops the
        // reading. Numbers outside 0..19 use up the limit too: a full file with two of them opens
        // with two poses fewer than the limit.
        if (numbers == kMaxPoses) {
            out.problems << QCoreApplication::translate(
                                "pyonedit::DanceFile",
                                "ポーズ番号が%1個を超えています。最初の%1個を開きます。")
                                .arg(kMaxPoses);
            out.clockWouldRefuse = true;
            break;
        }
        ++numbers;
        if (*pose < 0 || *pose >= kPoseCount) {
            ++outside;
            continue;
        }
        doc.poses.append(int16_t(*pose));
    }
    if (notNumbers > 0)
        out.problems << QCoreApplication::translate("pyonedit::DanceFile",
                                                    "数でない項目を%1個とばしました。")
                            .arg(notNumbers);
    if (outside > 0)
        out.problems << QCoreApplication::translate("pyonedit::DanceFile",
                                                    "0から19でないポーズ番号を%1個とばしました。")
                            .arg(outside);
    return out;
}

OpenedDance OpenDance(const QString& path) {
    OpenedDance out;
    // exists() follows links, so a link whose target is gone would look missing; the second test
    // sends it on to the read, which ends as Unreadable if it fails.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        out.status = OpenedDance::Missing;
        return out;
    }
    std::optional<QByteArray> bytes =
        pyon::readRegularFile(QFile::encodeName(path), pyon::kMaxDanceFileBytes);
    if (!bytes) {
        out.status = OpenedDance::Unreadable;
        return out;
    }
    return ParseDance(*bytes);
}

WrittenDance WriteDance(const DanceDocument& doc) {
    const QString labels[] = {QCoreApplication::translate("pyonedit::DanceFile", "作成者氏名"),
                              QCoreApplication::translate("pyonedit::DanceFile", "著作権"),
                              QCoreApplication::translate("pyonedit::DanceFile", "備考")};
    const QString* texts[] = {&doc.author, &doc.rights, &doc.remarks};
    QByteArray out = "100\r\n";
    for (int i = 0; i < 3; ++i) {
        const QString problem = HeaderTextProblem(*texts[i]);
        if (!problem.isEmpty())
            return {std::nullopt, QCoreApplication::translate("pyonedit::DanceFile", "%1：%2")
                                      .arg(labels[i], problem)};
        // The conversion has a value here because HeaderTextProblem found nothing.
        out += Item(*ToShiftJis(*texts[i]), NeedsQuotes(*texts[i])) + "\r\n";
    }
    const QString pictureProblem = PictureNameProblem(doc.picture);
    if (!pictureProblem.isEmpty())
        return {std::nullopt,
                QCoreApplication::translate("pyonedit::DanceFile", "絵のファイル名：%1")
                    .arg(pictureProblem)};
    out += Item(doc.picture, NeedsQuotes(doc.picture)) + "\r\n";

    if (doc.poses.size() > kMaxPoses)
        return {std::nullopt, QCoreApplication::translate("pyonedit::DanceFile",
                                                          "ポーズは%1個までです（いま%2個）。")
                                  .arg(kMaxPoses)
                                  .arg(doc.poses.size())};
    for (qsizetype i = 0; i < doc.poses.size(); ++i) {
        if (doc.poses[i] < 0 || doc.poses[i] >= kPoseCount)
            return {std::nullopt,
                    QCoreApplication::translate("pyonedit::DanceFile",
                                                "%1番目のポーズ番号が0から19ではありません。")
                        .arg(i + 1)};
        out += QByteArray::number(doc.poses[i]);
        // Twenty numbers to a line, as the shipped dances are written.
        out += (i + 1 == doc.poses.size() || i % 20 == 19) ? "\r\n" : ",";
    }

    // Catches whatever the separate checks let through: a problem noted on reading back, or any
    // difference from `doc`, stops the write.
    const OpenedDance back = ParseDance(out);
    if (back.status != OpenedDance::Opened || !back.problems.isEmpty() || back.document != doc)
        return {std::nullopt, QCoreApplication::translate(
                                  "pyonedit::DanceFile",
                                  "時計がこの内容を違うように読んでしまうため、書けません。")};
    return {out, {}};
}

QString SaveDance(const QString& path, const DanceDocument& doc) {
    // Done before the file is opened, so a document that cannot be written never touches `path`.
    const WrittenDance written = WriteDance(doc);
    if (!written.bytes) return written.problem;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed or short
    // write leaves the earlier file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(*written.bytes) != written.bytes->size() ||
        !file.commit())
        return QCoreApplication::translate("pyonedit::DanceFile", "「%1」に書けません：%2")
            .arg(path, file.errorString());
    return {};
}

}  // namespace pyonedit
