// pyonedit [FILE]: the dance editor. FILE is a dance file, relative to the current folder
// as the clock's dance file dialog passes it; without one a new dance starts.
#include <QApplication>
#include <QFileInfo>
#include <cstdio>

#include "EditorWindow.h"
#include "platform/UiLanguage.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("pyonedit"));
    app.setDesktopFileName(QStringLiteral("pyonedit"));
    app.setWindowIcon(QIcon(QStringLiteral(":/pyonedit/pyonclock-48.png")));
    const QStringList args = app.arguments().mid(1);
    if (args.size() > 1 || (args.size() == 1 && (args[0] == u"--help" || args[0] == u"-h"))) {
        std::fprintf(args.size() > 1 ? stderr : stdout, "usage: pyonedit [DANCEFILE]\n");
        return args.size() > 1 ? 2 : 0;
    }
    const QString programFolder =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    pyon::installTranslation(programFolder, pyon::systemUiLanguage());
    pyonedit::EditorWindow window(programFolder);
    window.show();
    window.openPath(args.value(0));
    return app.exec();
}
