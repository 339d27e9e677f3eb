/*
 * Reads the monitor rectangles and reports, once per burst, that they may have changed.
 * readMonitors() prefers RandR's list and falls back to Qt's screens, then scales either to
 * logical pixels. MonitorWatch feeds RandR events and Qt's screen signals into one timer, whose
 * timeout runs the callback; the callback gets no list and has to call readMonitors() itself.
 */
#include "x11/MonitorWatch.h"

#include <xcb/randr.h>

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstring>

#include "pyonproto.h"

namespace pyon::x11 {

namespace {

using pyonproto::Reply;

xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

const xcb_query_extension_reply_t* randr(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
    return ext != nullptr && ext->present ? ext : nullptr;
}

// RandR's monitors in the server's pixels, the primary first. The reply is walked only as
// far as it really reaches.
QList<QRect> randrMonitors(xcb_connection_t* c) {
    if (c == nullptr || randr(c) == nullptr) return {};
    // The monitor request exists only from RandR 1.5 on, so the version is settled before it is
    // sent.
    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    if (!version || version->major_version < 1 ||
        (version->major_version == 1 && version->minor_version < 5))
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The last argument, 1, asks for active monitors only.
    Reply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
    QList<QRect> monitors;
    if (!reply) return monitors;
    const auto* at = reinterpret_cast<const uint8_t*>(reply.get() + 1);
    // The length counts 4-byte units after the fixed 32-byte reply, which is where `at` starts.
    size_t left = size_t(reply->length) * 4;
    for (uint32_t i = 0; i < reply->nMonitors; ++i) {
        xcb_randr_monitor_info_t info;
        if (left < sizeof info) break;
        std::memcpy(&info, at, sizeof info);
        // Each entry is a fixed part followed by its output ids, so entries differ in size: 24
        // bytes and two outputs of 4 make a step of 32.
        const size_t size = sizeof info + size_t(info.nOutput) * sizeof(xcb_randr_output_t);
        if (left < size) break;
        const QRect rect(info.x, info.y, info.width, info.height);
        // An empty rectangle is left out, but the walk still steps over its entry.
        if (!rect.isEmpty()) {
            if (info.primary)
                monitors.prepend(rect);
            else
                monitors.append(rect);
        }
        at += size;
        left -= size;
    }
    return monitors;
}

// Qt's screens in the server's pixels: Qt keeps a screen's corner so and scales its size.
QList<QRect> qtScreens() {
    QList<QRect> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    auto inPixels = [](const QScreen* s) {
        const QRect g = s->geometry();
        // Only the size is multiplied: 1920x1080 at ratio 2 becomes 3840x2160, with the corner
        // unchanged.
        return QRect(g.topLeft(), (QSizeF(g.size()) * s->devicePixelRatio()).toSize());
    };
    if (primary != nullptr) monitors << inPixels(primary);
    for (const QScreen* s : QGuiApplication::screens())
        if (s != primary) monitors << inPixels(s);
    return monitors;
}

}  // namespace

QList<QRect> readMonitors(int scale) {
    QList<QRect> monitors = randrMonitors(qtConnection());
    if (monitors.isEmpty()) monitors = qtScreens();
    // A scale of 0 or less counts as 1, which also keeps the division below valid.
    const int n = std::max(1, scale);
    // Qt's division rounds to the nearest integer, so a width of 1367 at scale 2 becomes 684.
    for (QRect& m : monitors) m = QRect(m.topLeft() / n, m.size() / n);
    return monitors;
}

MonitorWatch::MonitorWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    settle_.setSingleShot(true);
    // With interval 0 the callback runs from the event loop, after the handler that started the
    // timer has returned. Starting it again while it is pending still gives one timeout, which
    // merges the several notices of one change. `changed` has to be callable, as it is not
    // checked.
    settle_.setInterval(0);
    connect(&settle_, &QTimer::timeout, this, [this] { changed_(); });
    // The server's word, which Qt does not always follow (a monitor set again at once with
    // its name and other bounds), and Qt's.
    if (xcb_connection_t* c = qtConnection()) {
        // The server assigns extension event codes at run time, so the filter compares against
        // this base.
        if (const xcb_query_extension_reply_t* ext = randr(c)) randrEvents_ = ext->first_event;
    }
    qGuiApp->installNativeEventFilter(this);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        watch(s);
        settle_.start();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, &settle_, qOverload<>(&QTimer::start));
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, &settle_, qOverload<>(&QTimer::start));
    // Screens already present send no screenAdded, so they are hooked up here.
    for (QScreen* s : QGuiApplication::screens()) watch(s);
}

MonitorWatch::~MonitorWatch() {
    if (qGuiApp != nullptr) qGuiApp->removeNativeEventFilter(this);
}

bool MonitorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (randrEvents_ < 0 || eventType != "xcb_generic_event_t") return false;
    // The mask drops the top bit, which marks events sent by another client.
    const int type = static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f;
    if (type == randrEvents_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
        type == randrEvents_ + XCB_RANDR_NOTIFY)
        settle_.start();
    // The event is only observed; returning true would keep it from Qt, whose own screen list
    // depends on it.
    return false;
}

void MonitorWatch::watch(QObject* screen) {
    connect(static_cast<QScreen*>(screen), &QScreen::geometryChanged, &settle_,
            qOverload<>(&QTimer::start));
}

}  // namespace pyon::x11
