// Starts as the clock and the editor start: the language from the environment, the
// translation from the program's folder. Prints the language in effect and one window text.
#include <QCoreApplication>
#include <cstdio>

#include "platform/UiLanguage.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const pyon::UiLanguage chosen = pyon::systemUiLanguage();
    const pyon::UiLanguage shown =
        pyon::installTranslation(QStringLiteral(PYON_PROGRAM_DIR), chosen);
    std::printf("%s %s\n", shown == pyon::UiLanguage::English ? "en" : "ja",
                QCoreApplication::translate("pyon::Form2", "設定を保存(&S)").toUtf8().constData());
    return 0;
}
