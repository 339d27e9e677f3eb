// The installation: cmake --install into a temporary DESTDIR and a prefix of awkward
// characters; the files it holds, their checkers, and the clock started from there (from its
// command, from the menu entry as a launcher runs it, and from the autostart entry).
#include <dlfcn.h>

#include <QtTest>
#include <set>

#include "InstalledClock.h"
#include "XProperties.h"
#include "pyonproto.h"

using namespace Qt::StringLiterals;

namespace {

const QString kBuild = QStringLiteral(PYON_BUILD_DIR);
const QString kMenuEntry = u"share/applications/" PYON_APP_ID ".desktop"_s;

// The value of `key` in a Desktop Entry file's text.
QByteArray EntryValue(const QByteArray& text, const QByteArray& key) {
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith(key + '=')) return line.mid(key.size() + 1);
    return {};
}

// The pictures of a window's _NET_WM_ICON, by size.
QMap<int, QImage> WindowIcons(uint32_t window) {
    QMap<int, QImage> icons;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const auto words = readWords(c, window, AtomTable(c)("_NET_WM_ICON"), 1 << 22);
    if (words) {
        const uint32_t* v = words->data();
        const qsizetype n = qsizetype(words->size());
        for (qsizetype i = 0; i + 2 <= n;) {
            const int w = int(v[i]), h = int(v[i + 1]);
            i += 2;
            if (w <= 0 || h <= 0 || i + qsizetype(w) * h > n) break;
            QImage image(w, h, QImage::Format_ARGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) image.setPixel(x, y, v[i + y * w + x]);
            icons[w] = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            i += qsizetype(w) * h;
        }
    }
    xcb_disconnect(c);
    return icons;
}

// The options a usage text lists, each with its value ("--time HH:MM:SS").
QStringList OptionsListed(const QString& text) {
    // The option, then its value: upper case (FILE, HH:MM:SS) or a choice ([on|off]).
    static const QRegularExpression option(
        u"^ {2,}(--[a-z-]+(?: (?:[A-Z][A-Z:]*|\\[\\S+\\]))?)(?: |$)"_s);
    QStringList options;
    for (const QString& line : text.split(u'\n'))
        if (auto m = option.match(line); m.hasMatch()) options << m.captured(1);
    return options;
}

}  // namespace

class InstallTest : public QObject {
    Q_OBJECT
    QTemporaryDir stage_;
    QString root_;  // the installation's /usr inside the stage

  private slots:
    void initTestCase() {
        Ran ran = RunProgram(u"cmake"_s, {u"--install"_s, kBuild, u"--prefix"_s, u"/usr"_s},
                             {{u"DESTDIR"_s, stage_.path()}});
        QVERIFY2(ran.status == 0, ran.err.constData());
        root_ = stage_.filePath(u"usr"_s);
    }

    // Exactly the program's folder, the command and the desktop's files; no developer tools.
    void holdsTheFiles() {
        const auto tree = Snapshot(stage_.path());
        QStringList expected;
        for (const QString& file : ExpectedInstallation()) expected << u"usr/"_s + file;
        QCOMPARE(FilesOf(tree), expected);
        QCOMPARE(tree.value(u"usr/bin/pyonclock"_s), "-> ../lib/pyonclock/pyonclock"_ba);
        for (const QString& size : IconSizes()) {
            QFile icon(
                QStringLiteral(PYON_SOURCE_DIR "/clock/assets/icons/pyonclock-%1.png").arg(size));
            QVERIFY(icon.open(QIODevice::ReadOnly));
            QVERIFY2(tree.value(u"usr/share/icons/hicolor/%1x%1/apps/" PYON_APP_ID
                                ".png"_s.arg(size)) == icon.readAll(),
                     qPrintable(size));
        }
    }

    // Each file passes its own checker without a warning.
    void passesItsChecker_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file");
        QTest::newRow("menu entry") << u"desktop-file-validate"_s << QStringList{} << kMenuEntry;
        QTest::newRow("AppStream") << u"appstreamcli"_s << QStringList{u"validate"_s, u"--no-net"_s}
                                   << u"share/metainfo/" PYON_APP_ID ".metainfo.xml"_s;
        QTest::newRow("manual page")
            << u"man"_s << QStringList{u"--warnings"_s, u"-E"_s, u"UTF-8"_s, u"-l"_s}
            << u"share/man/man1/pyonclock.1.gz"_s;
    }
    void passesItsChecker() {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        Ran ran = RunProgram(tool, args << root_ + u'/' + file, {{u"MANWIDTH"_s, u"80"_s}});
        QVERIFY2(ran.status == 0, (ran.out + ran.err).constData());
        // man's page itself goes to stdout; the checkers say nothing else when all is well.
        QString said = QString::fromUtf8(ran.err + (tool == u"man"_s ? QByteArray() : ran.out));
        // appstreamcli's verdict, and its count of pedantic notes (on the id's capitals).
        said.remove(QRegularExpression(u"^\\W*Validation was successful.*$"_s,
                                       QRegularExpression::MultilineOption));
        QVERIFY2(said.trimmed().isEmpty(), qPrintable(said));
    }

    // --help and the manual page name the same options, with the same values.
    void helpAgreesWithTheManual() {
        Ran help = RunProgram(root_ + u"/bin/pyonclock"_s, {u"--help"_s});
        QCOMPARE(help.status, 0);
        Ran page = RunProgram(
            u"man"_s, {u"-E"_s, u"UTF-8"_s, u"-l"_s, root_ + u"/share/man/man1/pyonclock.1.gz"_s},
            {{u"MANWIDTH"_s, u"80"_s}, {u"MAN_KEEP_FORMATTING"_s, QString()}});
        QCOMPARE(page.status, 0);
        QString options = QString::fromUtf8(page.out);
        options = options.mid(options.indexOf(u"\nOPTIONS\n"_s));
        options = options.left(options.indexOf(QRegularExpression(u"\n[A-Z]"_s), 1));
        const QStringList listed = OptionsListed(QString::fromUtf8(help.out));
        QVERIFY(listed.contains(u"--autostart [on|off]"_s));
        QCOMPARE(OptionsListed(options), listed);
    }

    // Started by its command, the installed clock runs from the installed folder: its window
    // shows the blue rabbit (a dance file and frame sheet found only there), it has the
    // installed library loaded, its window class is the menu entry's and its window icon is
    // the installed icon.
    void runsFromTheInstallation() {
        DesktopProbe probe;
        QTemporaryDir config;
        const QString profile = WriteProfile(config, "DncFile=T_BLUE.DNC\r\nDanceRndSw= 0\r\n");
        QProcess clock;
        clock.start(root_ + u"/bin/pyonclock"_s, {u"--profile"_s, profile});
        QVERIFY(clock.waitForStarted());
        QVERIFY2(WaitForClock(probe, true), "the installed clock shows its window");
        const uint32_t window = probe.findClock();
        const QString folder = QFileInfo(root_ + u"/lib/pyonclock"_s).canonicalFilePath();
        QCOMPARE(ExecutableOf(pid_t(clock.processId())), folder + u"/pyonclock"_s);
        QVERIFY2(waitFor([&] { return ClockShows(probe, 0x00ffff); }, 10000),
                 "the blue rabbit dances");

        QFile maps(u"/proc/%1/maps"_s.arg(clock.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(maps.readAll().contains(QFile::encodeName(folder + u"/libpyonhook.so"_s)));

        QFile entry(root_ + u'/' + kMenuEntry);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray wmClass = probe.property(window, "WM_CLASS");
        QCOMPARE(wmClass.split('\0').value(1), EntryValue(entry.readAll(), "StartupWMClass"));

        const QMap<int, QImage> icons = WindowIcons(window);
        QStringList sizes;
        for (int size : icons.keys()) sizes << QString::number(size);
        std::sort(sizes.begin(), sizes.end());
        // The window carries the sizes window managers draw it at, not the larger ones the
        // menus take from the icon theme.
        QStringList drawn{u"16"_s, u"24"_s, u"32"_s, u"48"_s};
        std::sort(drawn.begin(), drawn.end());
        QCOMPARE(sizes, drawn);
        for (const QString& size : drawn) {
            const QImage installed =
                QImage(root_ + u"/share/icons/hicolor/%1x%1/apps/" PYON_APP_ID ".png"_s.arg(size))
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY2(icons.value(size.toInt()) == installed, qPrintable(size));
        }

        clock.terminate();
        QVERIFY(clock.waitForFinished(5000));
        QVERIFY2(!clock.readAllStandardError().contains("libpyonhook"), "the library was found");
        QVERIFY(WaitForClock(probe, false));

        Ran settings =
            RunProgram(root_ + u"/bin/pyonclock"_s, {u"--settings"_s, u"--profile"_s, profile});
        QCOMPARE(settings.status, 0);
        QVERIFY2(settings.out.contains("\nDncFile=T_BLUE.DNC\n"), settings.out.constData());
    }

    // The installed library's dance picker picks among the installed dance files, and among
    // those the user adds to the folder.
    void dancePickerListsTheInstalledFolder() {
        const QString folder = root_ + u"/lib/pyonclock/"_s;
        QVERIFY(QFile::copy(folder + u"T_FAST.DNC"_s, folder + u"MY_OWN.DNC"_s));
        void* library = dlopen(QFile::encodeName(folder + u"libpyonhook.so"_s).constData(),
                               RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(library, dlerror());
        using Pick = int16_t (*)(uint32_t, char*);
        auto pick = reinterpret_cast<Pick>(dlsym(library, "GETDANCEFILENAME"));
        QVERIFY(pick);
        std::set<QString> picked;
        for (int second = 0; second < 200; ++second) {
            qputenv("PYONHOOK_TEST_TIME", QByteArray::number(second));
            char buffer[255] = {};
            QVERIFY(pick(0, buffer) > 0);
            picked.insert(QString::fromLocal8Bit(buffer));
        }
        qunsetenv("PYONHOOK_TEST_TIME");
        dlclose(library);
        std::set<QString> installed;
        for (const QString& name : QDir(folder).entryList({u"*.DNC"_s}, QDir::Files))
            installed.insert(folder + name);
        QVERIFY(installed.count(folder + u"MY_OWN.DNC"_s) == 1);
        QVERIFY(picked == installed);
        QVERIFY(QFile::remove(folder + u"MY_OWN.DNC"_s));
    }

    // Installed under a prefix with a blank, an apostrophe and a dollar sign, the menu entry and
    // the autostart entry start the clock when a launcher runs them. (A percent sign is written
    // right too, as "%%", but GLib looks for the program before it undoes that.)
    void launchersStartIt() {
        DesktopProbe probe;
        QTemporaryDir dir;
        const QString prefix = dir.filePath(u"pyon's apps $HOME"_s);
        Ran installed = RunProgram(u"cmake"_s, {u"--install"_s, kBuild, u"--prefix"_s, prefix});
        QVERIFY2(installed.status == 0, installed.err.constData());
        const QString program =
            QFileInfo(prefix + u"/lib/pyonclock/pyonclock"_s).canonicalFilePath();
        auto launch = [&](const QString& entry) {
            Ran ran = RunProgram(u"desktop-file-validate"_s, {entry});
            QVERIFY2(ran.status == 0 && ran.out.isEmpty(), ran.out.constData());
            ran = RunProgram(u"gio"_s, {u"launch"_s, entry});
            QVERIFY2(ran.status == 0, ran.err.constData());
            QVERIFY2(WaitForClock(probe, true), qPrintable(entry));
            QCOMPARE(ExecutableOf(WindowPid(probe, probe.findClock())), program);
            QVERIFY(EndClock(probe));
        };
        launch(prefix + u'/' + kMenuEntry);

        const QString config = dir.filePath(u"conf"_s);
        const QMap<QString, QString> env{{u"XDG_CONFIG_HOME"_s, config}};
        const QString entry = config + u"/autostart/" PYON_APP_ID ".desktop"_s;
        Ran on = RunProgram(prefix + u"/bin/pyonclock"_s, {u"--autostart"_s, u"on"_s}, env);
        QCOMPARE(on.status, 0);
        QFile written(entry);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(EntryValue(written.readAll(), "TryExec"),
                 QFile::encodeName(prefix + u"/bin/pyonclock"_s));
        launch(entry);
        Ran off = RunProgram(prefix + u"/bin/pyonclock"_s, {u"--autostart"_s, u"off"_s}, env);
        QCOMPARE(off.status, 0);
        QVERIFY(!QFile::exists(entry));
    }
};

QTEST_MAIN(InstallTest)
#include "test_install.moc"
