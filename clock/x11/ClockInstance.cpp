#include "x11/ClockInstance.h"

#include <xcb/xcb.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <string>

#include "pyonproto.h"
#include "x11/PropertyReads.h"

namespace pyon::x11 {
namespace {

// On the clock's window: the canonical path of its profile.
constexpr const char* kProfileProperty = "_PYON_PROFILE";

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

Connection connect() {
    Connection c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()) != 0) return nullptr;
    return c;
}

}  // namespace

QString canonicalProfilePath(const QString& path) {
    const QFileInfo file(path);
    if (file.exists()) return file.canonicalFilePath();
    const QString folder = file.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(file.absoluteFilePath())
                            : folder + u'/' + file.fileName();
}

WindowId findClockWithProfile(const QString& canonicalProfile) {
    Connection c = connect();
    if (!c) return 0;
    const pyonproto::Atoms atoms = pyonproto::internAtoms(c.get());
    const xcb_atom_t mark = pyonproto::internAtom(c.get(), kProfileProperty);
    const std::string title = pyonproto::pyonclock::kTitle;
    const QByteArray wanted = QFile::encodeName(canonicalProfile);
    for (xcb_window_t w :
         pyonproto::findWindows(c.get(), atoms, pyonproto::pyonclock::kClass, &title)) {
        const auto marked = readText(c.get(), w, mark, atoms.utf8String, 16384);
        if (marked && marked->bytes == wanted) return w;
    }
    return 0;
}

void markClockWindow(WindowId window, const QString& canonicalProfile) {
    Connection c = connect();
    if (!c) return;
    xcb_atom_t utf8String = XCB_NONE;
    xcb_atom_t mark = XCB_NONE;
    pyonproto::internAtoms(c.get(), {{&utf8String, "UTF8_STRING"}, {&mark, kProfileProperty}});
    const QByteArray value = QFile::encodeName(canonicalProfile);
    xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, window, mark, utf8String, 8,
                        uint32_t(value.size()), value.constData());
    // A round trip, so the mark is on the window before the window is ever shown.
    pyonproto::Reply<xcb_get_input_focus_reply_t> done(
        xcb_get_input_focus_reply(c.get(), xcb_get_input_focus(c.get()), nullptr));
}

}  // namespace pyon::x11
