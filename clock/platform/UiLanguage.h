#pragma once

#include <QString>
#include <QStringList>

namespace pyon {

// The languages the family's windows speak. Japanese is the source text of every
// window; English comes from the translation beside the program (pyonclock_en.qm).
enum class UiLanguage { Japanese, English };

// The language for the user's UI languages, most wanted first, as QLocale::uiLanguages()
// lists them ("de", "de-DE", "en", ...): the first of them that is Japanese or English;
// English where none is, since English reads for more people than Japanese does.
// `noLanguage` (the messages locale is C or POSIX, or nothing is set): Japanese, the
// program's own texts; the C library too leaves LANGUAGE unread then.
UiLanguage uiLanguageFor(const QStringList& uiLanguages, bool noLanguage);

// uiLanguageFor the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) as Qt reads it.
UiLanguage systemUiLanguage();

// Puts `language` in place for the application's windows, loading the translation from
// `folder` (the program's folder); the Japanese texts need none. Answers the language the
// windows then speak: Japanese when the translation cannot be loaded. Call it once the
// application object exists; a later call replaces the translation.
UiLanguage installTranslation(const QString& folder, UiLanguage language);

// The language installTranslation put in place; Japanese before any call.
UiLanguage shownLanguage();

// A help file of `folder` for the shown language: `name` itself (PYONCLOCK.HLP) in
// Japanese, its English sibling (PYONCLOCK_EN.HLP) in English while that file exists.
// `folder` ends in a "/" or not.
QString helpFileFor(const QString& folder, const QString& name);

}  // namespace pyon
