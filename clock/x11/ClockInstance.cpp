#include "x11/ClockInstance.h"

#include <fcntl.h>
#include <xcb/xcb.h>

#include <QCryptographicHash>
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
    // Even a failed xcb_connect returns an object that must be disconnected; c does that as it
    // goes out of scope here.
    if (xcb_connection_has_error(c.get()) != 0) return nullptr;
    return c;
}

}  // namespace

QString canonicalProfilePath(const QString& path) {
    const QFileInfo file(path);
    if (file.exists()) return file.canonicalFilePath();
    const QString folder = file.absoluteDir().canonicalPath();
    // The folder's canonical path is empty when the folder does not exist either; then only the
    // text of the path is tidied, and links stay unresolved.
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

ProfileClaim::ProfileClaim(const QString& canonicalProfile) {
    Connection c = connect();
    if (!c) return;
    // The connection outlives nothing it would hand down: a program the clock starts must
    // not keep the claim after the clock has ended.
    const int fd = xcb_get_file_descriptor(c.get());
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);

    // The path's digest names the selection: an atom's name of a fixed length in plain
    // letters, whatever bytes and length the path has.
    const QByteArray name =
        "_PYON_PROFILE_" +
        QCryptographicHash::hash(QFile::encodeName(canonicalProfile), QCryptographicHash::Sha256)
            .toHex();
    const xcb_atom_t selection = pyonproto::internAtom(c.get(), name.constData());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
    if (selection == XCB_NONE || screen == nullptr) return;
    const xcb_window_t owner = xcb_generate_id(c.get());
    const uint32_t overrideRedirect = 1;
    xcb_create_window(c.get(), 0, owner, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);

    auto ownerNow = [&] {
        const pyonproto::Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
            c.get(), xcb_get_selection_owner(c.get(), selection), nullptr));
        return reply ? reply->owner : xcb_window_t(XCB_NONE);
    };
    // Asking who owns it and taking it are one step for every other client: a selection
    // taken unasked would be taken from a clock that already holds it.
    xcb_grab_server(c.get());
    const xcb_window_t before = ownerNow();
    if (before == XCB_NONE) xcb_set_selection_owner(c.get(), owner, selection, XCB_CURRENT_TIME);
    const xcb_window_t after = before == XCB_NONE ? ownerNow() : before;
    xcb_ungrab_server(c.get());
    xcb_flush(c.get());

    heldByAnother_ = after != XCB_NONE && after != owner;
    if (after == owner) connection_ = c.release();
}

ProfileClaim::~ProfileClaim() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

}  // namespace pyon::x11
