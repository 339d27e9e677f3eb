// The English translation in the tree: current against the sources (lupdate run again
// changes nothing) and complete (every text translated, its placeholders and access key kept).
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

const QString kTs = QStringLiteral(PYON_SOURCE_DIR "/translations/pyonclock_en.ts");

// A file that can't be opened reads the same as an empty one, so callers that depend on content
// check for it themselves.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Message {
    QString context, source, translation, type;
};

// A context's name stands before its messages in a .ts file, so `context` carries over from one
// message to the next. Each message is appended when its translation element is reached. On
// malformed XML the messages read so far are returned after a warning.
QList<Message> Messages(const QByteArray& ts) {
    QList<Message> out;
    QXmlStreamReader xml(ts);
    QString context;
    Message m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"name") context = xml.readElementText();
        if (xml.name() == u"message") m = Message{context, {}, {}, {}};
        if (xml.name() == u"source") m.source = xml.readElementText();
        if (xml.name() == u"translation") {
            // The attributes must be taken first: readElementText() moves the reader on to the end
            // tag, where they are gone.
            m.type = xml.attributes().value(QStringLiteral("type")).toString();
            m.translation = xml.readElementText();
            out << m;
        }
    }
    if (xml.hasError()) qWarning("%s", qPrintable(xml.errorString()));
    return out;
}

// "%1", "%2": what .arg() fills in, sorted and counted.
QStringList Placeholders(const QString& text) {
    QStringList out;
    for (const QRegularExpressionMatch& m :
         QRegularExpression(QStringLiteral("%\\d")).globalMatch(text))
        out << m.captured();
    // Sorting lets a translation reorder its placeholders, as "%2 of %1" for "%1/%2", while a
    // repeated or dropped one still makes the lists differ.
    out.sort();
    return out;
}

// The access keys a text marks: a single "&" before a letter; "&&" is a shown "&".
int AccessKeys(const QString& text) {
    int n = 0;
    // The bound keeps text[i + 1] in range, so an "&" at the very end is not counted.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&') {
            // Steps over the second "&" of the pair, which would otherwise count as a mark. In
            // "&&&S" the first two are skipped and the third counts, giving 1.
            ++i;
            continue;
        }
        ++n;
    }
    return n;
}

}  // namespace

class TranslationFileTest : public QObject {
    Q_OBJECT
  private slots:
    void isCurrentAgainstTheSources();
    void everyTextHasItsEnglish();
    void noJapaneseTextBypassesTr();
};

void TranslationFileTest::isCurrentAgainstTheSources() {
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("pyonclock_en.ts"));
    // The script gets this copy to work on, so the file in the tree stays as it was for the
    // comparison.
    QVERIFY(QFile::copy(kTs, copy));
    QProcess update;
    update.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    update.start(QStringLiteral(PYON_SOURCE_DIR "/scripts/update-translations"), {copy});
    // Also false when the script could not be started, not only when it takes over a minute.
    QVERIFY(update.waitForFinished(60000));
    QCOMPARE(update.exitCode(), 0);
    const QByteArray before = ReadFile(kTs), after = ReadFile(copy);
    QVERIFY(!after.isEmpty());
    // Any differing byte fails the test, even when no text is new or gone and both lists below
    // come out empty.
    if (before != after) {
        // Name what lupdate found new or gone, so the failure says what to translate.
        const QList<Message> old = Messages(before), now = Messages(after);
        // Messages are matched by context and source only. A reworded source therefore appears
        // twice: its new wording as new, its old one as gone.
        auto missingFrom = [](const QList<Message>& from, const QList<Message>& in) {
            QStringList out;
            for (const Message& m : from) {
                const bool kept = std::any_of(in.begin(), in.end(), [&](const Message& o) {
                    return o.context == m.context && o.source == m.source;
                });
                if (!kept) out << m.context + QStringLiteral(": ") + m.source;
            }
            return out;
        };
        QFAIL(qPrintable(QStringLiteral("translations/pyonclock_en.ts is behind the sources; run "
                                        "scripts/update-translations. New: ") +
                         missingFrom(now, old).join(QStringLiteral(" | ")) +
                         QStringLiteral("; gone: ") +
                         missingFrom(old, now).join(QStringLiteral(" | "))));
    }
}

void TranslationFileTest::everyTextHasItsEnglish() {
    const QList<Message> messages = Messages(ReadFile(kTs));
    // An unreadable file gives an empty list, and the loop below would then pass without checking
    // anything.
    QVERIFY(messages.size() > 100);
    // CJK punctuation and kana, the common ideographs, and the full-width and half-width forms.
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    for (const Message& m : messages) {
        const QByteArray what = (m.context + QStringLiteral(": ") + m.source).toUtf8();
        // A finished translation carries no type attribute; lupdate marks the others, for example
        // as "unfinished" or "vanished".
        QVERIFY2(m.type.isEmpty(), what + " is " + m.type.toUtf8());
        QVERIFY2(!m.translation.trimmed().isEmpty(), what + " has no English");
        QVERIFY2(!japanese.match(m.translation).hasMatch(), what + " keeps Japanese");
        QVERIFY2(Placeholders(m.translation) == Placeholders(m.source),
                 what + " loses or adds a placeholder");
        // Only the number of marks is compared, so the letter may change with the language.
        QVERIFY2(AccessKeys(m.translation) == AccessKeys(m.source),
                 what + " loses or adds an access key");
    }
}

// A window text made straight into a QString (QStringLiteral, QString::fromUtf8) would show
// Japanese in English: only the faces' family names may be written so.
void TranslationFileTest::noJapaneseTextBypassesTr() {
    // Matches a call whose whole argument is one or more adjacent string literals, even spread
    // over several lines, and captures them with their quotes. The `\\.` branch keeps an escaped
    // quote from ending a literal early.
    static const QRegularExpression made(QStringLiteral(
        "(?:QStringLiteral|fromUtf8|QString)\\(((?:\\s*\"(?:[^\"\\\\]|\\\\.)*\")+)\\s*\\)"));
    static const QRegularExpression japanese(QStringLiteral(
        "[\\x{3000}-\\x{30ff}\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    // The quotes belong to these entries because the captured text has them too. The whole literal
    // must be equal, so a longer text that merely contains a face name is still reported.
    const QStringList faces = {QStringLiteral("\"ＭＳ 明朝\""), QStringLiteral("\"ＭＳ ゴシック\""),
                               QStringLiteral("\"IPAゴシック\"")};
    QStringList found;
    int files = 0;
    for (const char* folder : {"clock", "pyonedit"}) {
        QDirIterator it(QStringLiteral(PYON_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            ++files;
            const QString text = QString::fromUtf8(ReadFile(path));
            for (const QRegularExpressionMatch& m : made.globalMatch(text)) {
                // The capture may begin with the space or line break after the parenthesis, which
                // would spoil the comparison with `faces`.
                const QString literal = m.captured(1).trimmed();
                if (japanese.match(literal).hasMatch() && !faces.contains(literal))
                    found << path.section(u'/', -2) + QStringLiteral(": ") + literal;
            }
        }
    }
    // With a wrong source path the iterators would find nothing and `found` would stay empty,
    // which would look like success.
    QVERIFY(files > 50);
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("put these through tr(): ") +
                                         found.join(QStringLiteral(" | "))));
}

QTEST_GUILESS_MAIN(TranslationFileTest)
#include "test_translation_file.moc"
