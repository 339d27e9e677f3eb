/*
 * Turns the argument list into a CommandLine value and prints nothing itself; main acts on the
 * result, looking at the error first. One pass splits a long option at its equals sign, then a
 * chain of comparisons sets the matching field, taking a value from behind the sign or from the
 * next argument. The loop ends at the first error, so that is the one the user sees. A last check
 * looks at options in combination, once all are known.
 */
#include "startup/CommandLine.h"

namespace pyon {

const char* const kUsage =
    "Usage: pyonclock [OPTION]...\n"
    "A desk clock with a dancing rabbit.\n"
    "\n"
    "  --profile FILE     keep the settings in FILE instead of\n"
    "                     $XDG_CONFIG_HOME/pyonclock/PYONCLOCK.INI\n"
    "  --time HH:MM:SS    run as if the time of day were HH:MM:SS at start-up\n"
    "  --settings         print the settings as loaded and exit\n"
    "  --autostart [on|off]\n"
    "                     start the clock at login, or no longer; without a value,\n"
    "                     say whether it does\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Qt's own -display DISPLAY and -platform NAME are taken as well.\n";

namespace {

// HH:MM:SS in ASCII digits. Read by hand: a regular expression would bring its engine
// into the running clock's memory for one look at the command line.
std::optional<TimeOfDay> parseTime(const QString& text) {
    if (text.size() != 8 || text[2] != u':' || text[5] != u':') return std::nullopt;
    // Answers the two-digit number at an index, or -1 when either character is no ASCII digit: '0'
    // and '7' give 0 * 10 + 7 = 7. The length check above keeps index 7, the last one read, in
    // range.
    auto two = [&](int at) -> int {
        const char16_t high = text[at].unicode(), low = text[at + 1].unicode();
        if (high < u'0' || high > u'9' || low < u'0' || low > u'9') return -1;
        return (high - u'0') * 10 + (low - u'0');
    };
    const TimeOfDay t{two(0), two(3), two(6)};
    if (t.hour < 0 || t.minute < 0 || t.second < 0) return std::nullopt;
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return t;
}

}  // namespace

CommandLine parseCommandLine(const QStringList& args) {
    CommandLine line;
    for (int i = 0; i < args.size() && line.error.isEmpty(); ++i) {
        const QString& arg = args[i];
        QString name = arg, value;
        bool inlineValue = false;
        // The name ends at the first equals sign, so --profile=a=b gives the value a=b.
        if (int eq = arg.indexOf(u'='); arg.startsWith(u"--") && eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            inlineValue = true;
        }
        // A value behind the equals sign wins, even an empty one. Otherwise the next argument is
        // taken whatever it looks like, so --profile --help names a file --help; ++i keeps the
        // loop from reading it again as an option.
        auto takeValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) {
                line.error = QStringLiteral("option %1 needs a value").arg(name);
                return false;
            }
            value = args[++i];
            return true;
        };
        if (name == u"--profile") {
            if (!takeValue()) break;
            if (value.isEmpty()) line.error = QStringLiteral("--profile needs a file name");
            line.profile = value;
        } else if (name == u"--time") {
            if (!takeValue()) break;
            line.time = parseTime(value);
            if (!line.time)
                line.error = QStringLiteral("--time wants HH:MM:SS, not '%1'").arg(value);
        } else if (name == u"--settings" && !inlineValue) {
            line.printSettings = true;
        } else if (name == u"--autostart") {
            // The value is optional: a next argument that is no option is taken as it.
            if (!inlineValue && i + 1 < args.size() && !args[i + 1].startsWith(u'-')) {
                value = args[++i];
                inlineValue = true;
            }
            // --autostart= has an inline value, though an empty one, and so ends in the error
            // below, not in the query.
            if (!inlineValue)
                line.autostart = AutostartRequest::Query;
            else if (value == u"on")
                line.autostart = AutostartRequest::On;
            else if (value == u"off")
                line.autostart = AutostartRequest::Off;
            else
                line.error = QStringLiteral("--autostart wants on or off, not '%1'").arg(value);
        } else if (name == u"--help" && !inlineValue) {
            line.help = true;
        } else if (name == u"--version" && !inlineValue) {
            line.version = true;
        } else {
            // Also reached by a flag given a value, such as --help=yes, since the flags match only
            // without one.
            line.error = QStringLiteral("unknown option '%1'").arg(arg);
        }
    }
    // Starting at login runs the installed command as it stands, so nothing else goes with it.
    if (line.error.isEmpty() && line.autostart != AutostartRequest::None &&
        (!line.profile.isEmpty() || line.time || line.printSettings))
        line.error = QStringLiteral("--autostart goes with no other option");
    return line;
}

}  // namespace pyon
