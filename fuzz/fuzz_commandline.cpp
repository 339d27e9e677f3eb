// The command line and the environment. Input: fields separated by NUL bytes:
// XDG_CONFIG_HOME, HOME, QT_FONT_DPI's value, then the arguments. Checks: a line without
// an error holds a non-empty profile name when --profile was given and a valid time when
// --time was; the profile's place is empty or a path from the root, and a user's path is
// made one that ends in it; twips per pixel lies within 1 to 1440.
#include <QStringList>
#include <cstdlib>

#include "FuzzCheck.h"
#include "platform/Twips.h"
#include "platform/UserPath.h"
#include "settings/ProfileStore.h"
#include "startup/CommandLine.h"

using namespace pyon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> fields =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    if (fields.size() < 3) return 0;
    ::setenv("XDG_CONFIG_HOME", fields[0].constData(), 1);
    ::setenv("HOME", fields[1].constData(), 1);

    const QString place = ProfileStore::defaultPath();
    FUZZ_CHECK(
        place.isEmpty() || (place.startsWith(u'/') && place.endsWith(u"/pyonclock/PYONCLOCK.INI")),
        "the profile's place is a path from the root");

    const int twips = twipsPerPixelFor(std::strtod(fields[2].constData(), nullptr));
    FUZZ_CHECK(twips >= 1 && twips <= 1440, "twips per pixel within 1 to 1440");

    QStringList args;
    for (qsizetype i = 3; i < fields.size(); ++i) args << QString::fromLocal8Bit(fields[i]);
    const CommandLine line = parseCommandLine(args);
    if (line.error.isEmpty()) {
        for (const QString& arg : args) {
            if (arg == u"--profile" || arg.startsWith(u"--profile="))
                FUZZ_CHECK(!line.profile.isEmpty(), "--profile gives a name");
        }
        if (line.time)
            FUZZ_CHECK(line.time->hour >= 0 && line.time->hour < 24 && line.time->minute >= 0 &&
                           line.time->minute < 60 && line.time->second >= 0 &&
                           line.time->second < 60,
                       "a valid time of day");
    }
    if (!line.profile.isEmpty()) {
        const QString path = absoluteUserPath(line.profile);
        FUZZ_CHECK(path.isEmpty() || (path.startsWith(u'/') && path.endsWith(line.profile)),
                   "a user's path is made one from the root");
    }
    return 0;
}
