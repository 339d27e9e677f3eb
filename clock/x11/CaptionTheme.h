#pragma once

// The caption bar's colours as the desktop's theme names them, for where the bar's pixels
// cannot be read off the screen: a Wayland compositor draws the frames of Xwayland's
// windows itself, and Xwayland answers black for them. Plain text in, colours out.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace pyon::x11 {

struct CaptionColours {
    QColor top, bottom;  // the bar's background, shaded from its top row to its bottom one
    QColor text;
};

// Which desktop's theme applies, from XDG_CURRENT_DESKTOP ("ubuntu:GNOME", "KDE").
enum class ThemeDesktop { Gnome, Kde, Other };
ThemeDesktop themeDesktop(const QString& currentDesktop);

// GNOME's header bar in the light or the dark style, as `gsettings get
// org.gnome.desktop.interface color-scheme` prints its choice ("'prefer-dark'"): dark only
// where it prefers dark, light for the default, for "prefer-light" and when nothing was
// read (GNOME's own default).
CaptionColours gnomeCaptionColours(const QByteArray& colorScheme);

// KDE Plasma's active caption bar from kdeglobals files, [WM] activeBackground and
// activeForeground ("R,G,B" or "#rrggbb"), the files given from the lowest priority up
// (the system's, then the user's), a later file's key overriding an earlier's. None
// when they do not name both.
std::optional<CaptionColours> kdeCaptionColours(const std::vector<QByteArray>& kdeglobals);

// What the desktop's theme gives for a caption bar: for GNOME from its colour scheme, for
// KDE Plasma from its kdeglobals, each read only when that desktop runs; none elsewhere or
// when the theme names no colours.
struct ThemeSources {
    std::function<QByteArray()> gnomeColorScheme;
    std::function<std::vector<QByteArray>()> kdeglobals;
};
std::optional<CaptionColours> themeCaptionColours(ThemeDesktop desktop,
                                                  const ThemeSources& sources);

}  // namespace pyon::x11
