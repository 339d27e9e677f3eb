#include "startup/Startup.h"

#include <QStringList>

namespace pyon {

QString helpFilePath(const QString& folder) {
    QString path = folder;
    if (!path.endsWith(u'/')) path += u'/';
    return path + QStringLiteral("PYONCLOCK.HLP");
}

std::unique_ptr<QFont> makeReadoutFont() {
    auto font = std::make_unique<QFont>();
    // "ＭＳ 明朝" itself is rarely installed on Linux; IPAMincho stands for it.
    font->setFamilies({QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"),
                       QStringLiteral("IPA明朝"), QStringLiteral("Noto Serif CJK JP")});
    font->setStyleHint(QFont::Serif, QFont::NoAntialias);
    // Drawn at 1x on any screen, and so hinted as at 1x: Qt leaves hinting off by default
    // once a screen is scaled, which would change the read-out's pixels. Light hinting is
    // the desktops' usual default (fontconfig's hintslight).
    font->setHintingPreference(QFont::PreferVerticalHinting);
    font->setPixelSize(20);
    font->setWeight(QFont::Bold);
    return font;
}

int runStartup(Program& program, ProfileReader& profile, StartupPlatform& platform) {
    program.settings = LoadSettings(profile, platform.screenTwips(),
                                    [&](int16_t flag) { platform.PyonSetTopMost(flag); });
    program.helpFile = helpFilePath(platform.programFolder());
    program.EditorLaunched = kFalse;
    program.ReadoutFont = platform.createReadoutFont();
    platform.showClockWindowModally(program);
    program.ReadoutFont.reset();
    return 0;
}

}  // namespace pyon
