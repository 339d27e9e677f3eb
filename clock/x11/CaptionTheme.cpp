/*
 * Turns theme text into caption bar colours, leaving all reading to callbacks that the caller
 * supplies. The desktop's name selects one callback, and its text goes to the parser for that
 * desktop. GNOME text ends in one of two fixed palettes, while KDE text is parsed for its own
 * values and gives nothing unless both colours are found.
 */
#include "x11/CaptionTheme.h"

#include <QList>

namespace pyon::x11 {
namespace {

// GNOME's Adwaita header bar (GTK 3), top and bottom of its shading, and its title.
const CaptionColours kAdwaitaLight{QColor(0xe1, 0xde, 0xdb), QColor(0xda, 0xd6, 0xd2),
                                   QColor(0x2e, 0x34, 0x36)};
const CaptionColours kAdwaitaDark{QColor(0x2b, 0x2b, 0x2b), QColor(0x26, 0x26, 0x26),
                                  QColor(0xee, 0xee, 0xec)};

// A KDE colour entry: "R,G,B" (an alpha after them is left aside) or "#rrggbb".
std::optional<QColor> kdeColour(const QByteArray& value) {
    const QByteArray v = value.trimmed();
    if (v.startsWith('#')) {
        const QColor c = QColor::fromString(QString::fromLatin1(v));
        return c.isValid() ? std::optional(c) : std::nullopt;
    }
    const QList<QByteArray> parts = v.split(',');
    if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // A failed toInt also yields 0, so ok is what tells a real "0" from an empty or
        // non-numeric part.
        rgb[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || rgb[i] < 0 || rgb[i] > 255) return std::nullopt;
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

// A group's or a key's name without KConfig's markers ("[$i]", "[$e]") after it.
QByteArray withoutMarkers(QByteArray name) {
    // Cuts one marker per pass from the end: "activeBackground[$e][$i]" loses "[$i]", then "[$e]".
    // A group header keeps its own bracket, as "[WM][$i]" becomes "[WM]", where no "[$" is left
    // and the break ends the loop.
    while (name.endsWith(']')) {
        const qsizetype open = name.lastIndexOf("[$");
        if (open < 0) break;
        name.truncate(open);
    }
    return name.trimmed();
}

}  // namespace

ThemeDesktop themeDesktop(const QString& currentDesktop) {
    // The first recognised name in the list decides; unknown ones such as "ubuntu" are passed
    // over.
    for (const QString& name : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        if (name.compare(u"GNOME", Qt::CaseInsensitive) == 0) return ThemeDesktop::Gnome;
        if (name.compare(u"KDE", Qt::CaseInsensitive) == 0) return ThemeDesktop::Kde;
    }
    return ThemeDesktop::Other;
}

CaptionColours gnomeCaptionColours(const QByteArray& colorScheme) {
    QByteArray scheme = colorScheme.trimmed();
    // The size test keeps a lone quote, which is both start and end, from being taken for a quoted
    // pair.
    if (scheme.size() >= 2 && scheme.startsWith('\'') && scheme.endsWith('\''))
        scheme = scheme.mid(1, scheme.size() - 2);
    return scheme == "prefer-dark" ? kAdwaitaDark : kAdwaitaLight;
}

std::optional<CaptionColours> kdeCaptionColours(const std::vector<QByteArray>& kdeglobals) {
    std::optional<QColor> background, text;
    for (const QByteArray& file : kdeglobals) {
        // The group is forgotten at each new file, so keys ahead of its first header are ignored,
        // while the colours found so far carry over.
        bool inWm = false;
        for (const QByteArray& raw : file.split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.isEmpty() || line.startsWith('#')) continue;
            if (line.startsWith('[')) {
                inWm = withoutMarkers(line) == "[WM]";
                continue;
            }
            const qsizetype equals = line.indexOf('=');
            if (!inWm || equals < 0) continue;
            const QByteArray key = withoutMarkers(line.left(equals));
            if (key == "activeBackground") {
                // A value that cannot be parsed leaves the colour from an earlier line or file in
                // place.
                if (auto c = kdeColour(line.mid(equals + 1))) background = c;
            } else if (key == "activeForeground") {
                if (auto c = kdeColour(line.mid(equals + 1))) text = c;
            }
        }
    }
    if (!background || !text) return std::nullopt;
    // The one background serves as top and bottom, so the bar has no shading.
    return CaptionColours{*background, *background, *text};
}

std::optional<CaptionColours> themeCaptionColours(ThemeDesktop desktop,
                                                  const ThemeSources& sources) {
    switch (desktop) {
        case ThemeDesktop::Gnome:
            // An unset callback counts as empty text, which gives the light palette here but no
            // colours for KDE.
            return gnomeCaptionColours(sources.gnomeColorScheme ? sources.gnomeColorScheme()
                                                                : QByteArray());
        case ThemeDesktop::Kde:
            return kdeCaptionColours(sources.kdeglobals ? sources.kdeglobals()
                                                        : std::vector<QByteArray>());
        case ThemeDesktop::Other:
            break;
    }
    return std::nullopt;
}

}  // namespace pyon::x11
