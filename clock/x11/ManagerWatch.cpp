#include "x11/ManagerWatch.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>
#include <utility>

#include "pyonproto.h"
#include "x11/PropertyReads.h"

namespace pyon::x11 {
namespace {

// How long a manager that just announced itself is given to take on the windows; each
// look after that waits twice as long, until the last one.
constexpr int kSettleMs = 250;
constexpr int kLastLookMs = 4000;

// The first window a window property holds, 0 when it holds none.
uint32_t windowProperty(xcb_connection_t* c, uint32_t window, uint32_t property) {
    const std::vector<uint32_t> windows = readWords(c, window, property, XCB_ATOM_WINDOW, 1);
    return windows.empty() ? 0 : windows[0];
}

}  // namespace

ManagerWatch::ManagerWatch(WindowId window, std::function<void(QPoint)> moved,
                           std::function<QRect()> place, std::function<void()> mapAgain)
    : window_(window),
      moved_(std::move(moved)),
      place_(std::move(place)),
      mapAgain_(std::move(mapAgain)) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr) return;
    qt_ = x11->connection();
    root_ = xcb_setup_roots_iterator(xcb_get_setup(qt_)).data->root;
    parent_ = root_;
    if (pyonproto::Reply<xcb_query_tree_reply_t> tree{
            xcb_query_tree_reply(qt_, xcb_query_tree(qt_, window_), nullptr)})
        parent_ = tree->parent;
    pyonproto::internAtoms(qt_,
                           {{&stateAtom_, "WM_STATE"}, {&checkAtom_, "_NET_SUPPORTING_WM_CHECK"}});
    app->installNativeEventFilter(this);

    // Qt asks for the root's property changes itself: they come to the filter on its
    // connection. Else the root is watched on a connection of our own, so that the
    // root's event mask Qt chose stays as it is.
    const pyonproto::Reply<xcb_get_window_attributes_reply_t> rootAttributes(
        xcb_get_window_attributes_reply(qt_, xcb_get_window_attributes(qt_, root_), nullptr));
    if (rootAttributes && (rootAttributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        rootWatch_ = qt_;
    } else {
        own_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(own_) != 0) {
            xcb_disconnect(own_);
            own_ = nullptr;
            return;
        }
        rootWatch_ = own_;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(own_, root_, XCB_CW_EVENT_MASK, &mask);
    }
    lastCheck_ = liveCheckWindow();
    if (own_ != nullptr) {
        xcb_flush(own_);
        notifier_ =
            std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(own_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readRoot(); });
    }
    // A manager that announced itself a moment ago may still be starting when the window
    // is mapped, and lose the map request.
    if (lastCheck_ != 0) lookAfter(kSettleMs);
}

ManagerWatch::~ManagerWatch() {
    if (qt_ != nullptr && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
    notifier_.reset();
    if (own_ != nullptr) xcb_disconnect(own_);
}

uint32_t ManagerWatch::liveCheckWindow() {
    // A manager that was killed leaves the property naming a window that is gone; a live
    // check window names itself.
    const uint32_t check = windowProperty(rootWatch_, root_, checkAtom_);
    return check != 0 && windowProperty(rootWatch_, check, checkAtom_) == check ? check : 0;
}

void ManagerWatch::readRoot() {
    bool checkChanged = false;
    while (pyonproto::Event e{xcb_poll_for_event(own_)}) {
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<xcb_property_notify_event_t*>(e.get())->atom == checkAtom_)
            checkChanged = true;
    }
    // A connection the server closed stays readable: it is given up, not read for ever.
    if (xcb_connection_has_error(own_) != 0) {
        notifier_->setEnabled(false);
        return;
    }
    if (checkChanged) managerMayHaveChanged();
}

void ManagerWatch::managerMayHaveChanged() {
    const uint32_t check = liveCheckWindow();
    if (check == lastCheck_) return;
    lastCheck_ = check;
    // A manager announces itself before it has taken on the windows already there.
    if (check != 0) lookAfter(kSettleMs);
}

void ManagerWatch::lookAfter(int ms) {
    const unsigned look = ++looks_;
    QTimer::singleShot(ms, &context_, [this, ms, look] {
        // A newer manager's looks replace these.
        if (look != looks_ || lastCheck_ == 0 || managed()) return;
        giveToTheManager();
        if (ms < kLastLookMs) lookAfter(ms * 2);
    });
}

void ManagerWatch::giveToTheManager() {
    if (mapAgain_) mapAgain_();
    if (!place_) return;
    const QRect r = place_();
    const uint32_t values[] = {uint32_t(r.x()), uint32_t(r.y()), uint32_t(r.width()),
                               uint32_t(r.height())};
    xcb_configure_window(qt_, window_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(qt_);
}

bool ManagerWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
    auto* e = static_cast<const xcb_generic_event_t*>(message);
    switch (e->response_type & 0x7f) {
        case XCB_REPARENT_NOTIFY: {
            auto* r = static_cast<const xcb_reparent_notify_event_t*>(message);
            if (r->window == window_) parent_ = r->parent;
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            auto* c = static_cast<const xcb_configure_notify_event_t*>(message);
            if (c->window != window_ || !moved_) break;
            // A manager's synthetic event and one of a window that sits on the root give
            // root coordinates; inside a frame they are the frame's, and the server says
            // where that puts the window.
            if ((e->response_type & 0x80) != 0 || parent_ == root_) {
                moved_(QPoint(c->x + c->border_width, c->y + c->border_width));
            } else if (pyonproto::Reply<xcb_translate_coordinates_reply_t> at{
                           xcb_translate_coordinates_reply(
                               qt_, xcb_translate_coordinates(qt_, window_, root_, 0, 0),
                               nullptr)}) {
                moved_(QPoint(at->dst_x, at->dst_y));
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto* p = static_cast<const xcb_property_notify_event_t*>(message);
            if (rootWatch_ != qt_ || p->window != root_ || p->atom != checkAtom_ || checkDue_)
                break;
            // Looked at once the events that came with it have run, as on our own connection.
            checkDue_ = true;
            QTimer::singleShot(0, &context_, [this] {
                checkDue_ = false;
                managerMayHaveChanged();
            });
            break;
        }
        default:
            break;
    }
    return false;
}

bool ManagerWatch::managed() {
    if (qt_ == nullptr) return true;
    pyonproto::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(qt_, xcb_get_window_attributes(qt_, window_), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    const std::vector<uint32_t> state = readWords(qt_, window_, stateAtom_, stateAtom_, 2);
    return !state.empty() && state[0] == 1;
}

}  // namespace pyon::x11
