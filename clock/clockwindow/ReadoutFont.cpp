#include "clockwindow/ReadoutFont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

#include "clockwindow/Face.h"

namespace pyon {
namespace {

constexpr int kReadoutX = 22;
constexpr int kCellHeight = 20;

// Mincho faces in the order they stand in for "ＭＳ 明朝".
const QStringList& minchoFaces() {
    static const QStringList faces = {
        QStringLiteral("ＭＳ 明朝"),         QStringLiteral("MS Mincho"),
        QStringLiteral("Noto Serif CJK JP"), QStringLiteral("Source Han Serif JP"),
        QStringLiteral("IPAexMincho"),       QStringLiteral("IPAMincho"),
        QStringLiteral("TakaoMincho"),       QStringLiteral("IPAPMincho")};
    return faces;
}

bool hasRealBold(const QString& family) {
    const QStringList styles = QFontDatabase::styles(family);
    return std::any_of(styles.begin(), styles.end(), [&](const QString& style) {
        return QFontDatabase::weight(family, style) >= QFont::Bold;
    });
}

}  // namespace

QString readoutFamily() {
    const QStringList installed = QFontDatabase::families();
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    auto isInstalled = [&](const QString& f) { return installed.contains(f, Qt::CaseInsensitive); };

    if (isInstalled(minchoFaces()[0])) return minchoFaces()[0];
    for (const QString& f : minchoFaces())
        if (isInstalled(f) && hasRealBold(f)) return f;
    for (const QString& f : minchoFaces())
        if (isInstalled(f)) return f;
    for (const QString& f : japanese)
        if (hasRealBold(f)) return f;
    return japanese.isEmpty() ? QString() : japanese.first();
}

QFont readoutFontOf(const QString& family) {
    QFont font;
    if (!family.isEmpty()) font.setFamilies({family});
    font.setStyleHint(QFont::Serif, QFont::NoAntialias);
    // Drawn at 1x on any screen, and so hinted as at 1x: Qt leaves hinting off by default
    // once a screen is scaled, which would change the read-out's pixels. Light hinting is
    // the desktops' usual default (fontconfig's hintslight).
    font.setHintingPreference(QFont::PreferVerticalHinting);
    font.setWeight(QFont::Bold);
    // The old font height was the whole character cell, not the em: faces with tall
    // ascenders get a smaller em. A face too wide for the band shrinks further; the one
    // pixel on the right is what a synthesised bold adds.
    for (int pixels = kCellHeight; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (metrics.ascent() + metrics.descent() <= kCellHeight &&
            kReadoutX + readoutWidth(metrics) + 1 <= kReadoutBandEnd)
            break;
    }
    return font;
}

}  // namespace pyon
