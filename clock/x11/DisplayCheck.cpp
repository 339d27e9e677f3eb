/*
 * Tries the X display over a short-lived connection and, while that is open, looks for an
 * autolaunched session bus. The bus is recognised by the owner of an X selection named after the
 * user and the machine id, without contacting the bus itself.
 */
#include "x11/DisplayCheck.h"

#include <pwd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "pyonproto.h"

namespace pyon::x11 {
namespace {

bool autolaunchedBusRunning(xcb_connection_t* c) {
    QByteArray machine;
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile f(QString::fromLatin1(file));
        if (f.open(QIODevice::ReadOnly)) machine = f.readAll().trimmed();
        if (!machine.isEmpty()) break;
    }
    const passwd* user = getpwuid(getuid());
    if (machine.isEmpty() || user == nullptr) return false;
    const QByteArray name =
        "_DBUS_SESSION_BUS_SELECTION_" + QByteArray(user->pw_name) + '_' + machine;
    // Only if the atom exists: asking must not make one.
    pyonproto::Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr));
    if (!atom || atom->atom == XCB_NONE) return false;
    pyonproto::Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
    // An atom can outlast the client that made it, so only a present owner counts as a running
    // bus.
    return owner && owner->owner != XCB_NONE;
}

}  // namespace

DisplayCheck checkDisplay() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    DisplayCheck check;
    check.available = xcb_connection_has_error(connection) == 0;
    if (check.available) check.autolaunchedBus = autolaunchedBusRunning(connection);
    // xcb_connect returns an object even when it fails, so both outcomes are released here.
    xcb_disconnect(connection);
    return check;
}

}  // namespace pyon::x11
