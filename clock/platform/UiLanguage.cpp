/*
 * Chooses between Japanese and English, installs the matching Qt translation and picks help files
 * to suit. installTranslation records its outcome in `shown`, which shownLanguage and helpFileFor
 * read, so it has to run before them for English to take effect.
 */
#include "platform/UiLanguage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace pyon {

namespace {

UiLanguage shown = UiLanguage::Japanese;
// Owned here, so a second call can take the first translation back.
std::unique_ptr<QTranslator> installed;

}  // namespace

UiLanguage uiLanguageFor(const QStringList& uiLanguages, bool noLanguage) {
    if (noLanguage) return UiLanguage::Japanese;
    for (const QString& name : uiLanguages) {
        // Other languages are passed over, so "de", "en", "ja" gives English.
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::Japanese) return UiLanguage::Japanese;
        if (language == QLocale::English) return UiLanguage::English;
    }
    return UiLanguage::English;
}

UiLanguage systemUiLanguage() {
    const QLocale system = QLocale::system();
    // Qt reports the C locale for LANG=C, C.UTF-8, POSIX or nothing set at all, even where
    // LANGUAGE names languages.
    return uiLanguageFor(system.uiLanguages(), system.language() == QLocale::C);
}

UiLanguage installTranslation(const QString& folder, UiLanguage language) {
    // reset() destroys the translator, so the application lets go of it first.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    // Set before anything can fail, so each early return below reports Japanese.
    shown = UiLanguage::Japanese;
    if (language == UiLanguage::Japanese) return shown;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("pyonclock_en"), folder) ||
        !QCoreApplication::installTranslator(translator.get()))
        return shown;
    // The application keeps only a pointer, so the translator must outlive this call.
    installed = std::move(translator);
    shown = UiLanguage::English;
    return shown;
}

UiLanguage shownLanguage() { return shown; }

QString helpFileFor(const QString& folder, const QString& name) {
    QString path = folder;
    if (!path.endsWith(u'/')) path += u'/';
    if (shown == UiLanguage::English) {
        QString english = name;
        const qsizetype dot = english.lastIndexOf(u'.');
        // The suffix goes before the last dot, or at the end of a name without one: README becomes
        // README_EN.
        english.insert(dot < 0 ? english.size() : dot, QStringLiteral("_EN"));
        if (QFileInfo(path + english).isFile()) return path + english;
    }
    return path + name;
}

}  // namespace pyon
