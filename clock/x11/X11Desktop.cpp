#include "x11/X11Desktop.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/sync.h>
#include <xcb/xcb_icccm.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "ReplyLengths.h"
#include "platform/PixelScale.h"
#include "pyonproto.h"

namespace pyon::x11 {
namespace {

using pyonproto::Reply;

// How long the windows that the clock uncovered get to repaint before the capture.
constexpr int kRepaintBeneathMs = 40;
// How long the window manager gets to carry out a move of the clock: on a busy machine it
// can take a few hundred milliseconds, and capturing before it would capture the clock.
constexpr int kMoveTimeoutMs = 1000;

}  // namespace

// A picture handed to the server ahead of its moment.
struct X11Desktop::Queue {
    xcb_connection_t* c = nullptr;  // waits in the server (SYNC Await) until the moment
    xcb_sync_counter_t serverTime = 0;
    int64_t offsetMs = 0;         // the server's time minus our CLOCK_MONOTONIC, in ms
    xcb_sync_counter_t drop = 0;  // ours, on Qt's connection: raised, the wait ends
    int64_t dropValue = 0;
    xcb_gcontext_t gc = 0;
    WindowId window = 0;
    int width = 0, height = 0;
    bool waiting = false;   // a picture is queued and not known to be put yet
    int64_t atMs = 0;       // its moment, on our CLOCK_MONOTONIC
    unsigned int done = 0;  // the reply that comes once it is put (or dropped)
    QImage over;            // the picture the window shows until then, where known
    bool overKnown = false;
};

namespace {

int64_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

xcb_sync_int64_t syncValue(int64_t v) {
    return {int32_t(v >> 32), uint32_t(uint64_t(v) & 0xffffffffu)};
}

// The SERVERTIME system counter from a ListSystemCounters reply, read only as far as the
// reply holds it; 0 if it is not there.
xcb_sync_counter_t serverTimeCounter(const xcb_sync_list_system_counters_reply_t* reply) {
    if (reply == nullptr) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(reply + 1);
    const auto* end = reinterpret_cast<const uint8_t*>(reply) + 32 + uint64_t(reply->length) * 4;
    for (uint32_t i = 0; i < reply->counters_len; ++i) {
        // counter (4), resolution (8), name length (2), the name, padded to 4 bytes
        if (end - p < 14) return 0;
        uint32_t id = 0;
        uint16_t len = 0;
        std::memcpy(&id, p, 4);
        std::memcpy(&len, p + 12, 2);
        if (end - p < 14 + len) return 0;
        if (len == 10 && std::memcmp(p + 14, "SERVERTIME", 10) == 0) return id;
        p += (14 + len + 3) & ~3u;
    }
    return 0;
}

}  // namespace

// DisplayArea's pixels in memory shared with the X server (MIT-SHM).
struct X11Desktop::Shm {
    xcb_shm_seg_t seg = 0;
    uchar* memory = nullptr;
    int width = 0, height = 0;
    // With the queue: as much again after it for the queued picture, which the queue's
    // connection puts from its own attachment of the segment.
    xcb_shm_seg_t queueSeg = 0;
    uint32_t queueOffset = 0;
};

bool X11Desktop::attachShared(int width, int height) {
    if (c_ == nullptr || shm_ != nullptr) return false;
    // A remote display has no shared memory with us; the plain image request serves there.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_shm_id);
    if (ext == nullptr || !ext->present) return false;

    const int bytes = width * height * 4;
    const bool forQueue = queue_ != nullptr;
    const int shmid = shmget(IPC_PRIVATE, size_t(forQueue ? 2 * bytes : bytes), IPC_CREAT | 0600);
    if (shmid < 0) return false;
    void* memory = shmat(shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(shmid, IPC_RMID, nullptr);
        return false;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(c_);
    // Writable by the server only with the queue, which reads the window back into it.
    const pyonproto::Error error{
        xcb_request_check(c_, xcb_shm_attach_checked(c_, seg, uint32_t(shmid), forQueue ? 0 : 1))};
    xcb_shm_seg_t queueSeg = 0;
    if (!error && forQueue) {
        queueSeg = xcb_generate_id(queue_->c);
        const pyonproto::Error queueError{xcb_request_check(
            queue_->c, xcb_shm_attach_checked(queue_->c, queueSeg, uint32_t(shmid), 1))};
        if (queueError) queueSeg = 0;
    }
    // Once the server holds it, the segment goes away with the last of us to let it go.
    shmctl(shmid, IPC_RMID, nullptr);
    if (error) {
        shmdt(memory);
        return false;
    }
    shm_ = new Shm{seg,      static_cast<uchar*>(memory),        width, height,
                   queueSeg, queueSeg != 0 ? uint32_t(bytes) : 0};
    return true;
}

QImage X11Desktop::sharedImage(int width, int height) {
    if (scale_ > 1) {
        if (!attachShared(width * scale_, height * scale_))
            scaled_ = QImage(width * scale_, height * scale_, QImage::Format_RGB32);
        return QImage(width, height, QImage::Format_RGB32);
    }
    openQueue();
    if (!attachShared(width, height)) return QImage(width, height, QImage::Format_RGB32);
    // A tick run ahead draws its picture right after the one before went out, while the
    // server may not have read that one yet: the shared memory then gets each picture by a
    // copy as it goes out, and is not touched again before the next one.
    if (shm_->queueSeg != 0) return QImage(width, height, QImage::Format_RGB32);
    return QImage(shm_->memory, width, height, width * 4, QImage::Format_RGB32);
}

X11Desktop::X11Desktop(int scale) : scale_(std::max(1, scale)) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr) return;
    c_ = x11->connection();
    if (c_ == nullptr) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    pyonproto::internAtoms(c_, {{&stacking_, "_NET_CLIENT_LIST_STACKING"},
                                {&wmState_, "WM_STATE"},
                                {&netWmState_, "_NET_WM_STATE"},
                                {&netWmStateAbove_, "_NET_WM_STATE_ABOVE"}});
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Desktop::~X11Desktop() {
    if (c_ != nullptr && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (queue_ != nullptr) {
        // A picture still waiting goes with its connection.
        if (c_ != nullptr) xcb_sync_destroy_counter(c_, queue_->drop);
        xcb_disconnect(queue_->c);
        delete queue_;
    }
    if (watch_ != nullptr) xcb_disconnect(watch_);
    if (c_ != nullptr && gc_ != 0) xcb_free_gc(c_, gc_);
    if (shm_ != nullptr) {
        if (c_ != nullptr) xcb_shm_detach(c_, shm_->seg);
        if (c_ != nullptr) xcb_flush(c_);
        shmdt(shm_->memory);
        delete shm_;
    }
}

void X11Desktop::prepareWindow(WindowId window, const QByteArray& instance, const QByteArray& cls) {
    if (c_ == nullptr) return;
    // WM_CLASS is the instance and the class, each ending in a zero byte.
    QByteArray value = instance + '\0' + cls + '\0';
    xcb_icccm_set_wm_class(c_, window, uint32_t(value.size()), value.constData());
    const uint32_t whitePixel = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->white_pixel;
    xcb_change_window_attributes(c_, window, XCB_CW_BACK_PIXEL, &whitePixel);
    prepareForManagers(window);
    xcb_flush(c_);
}

WindowId X11Desktop::topWindow() {
    if (c_ == nullptr) return 0;
    // The order is read from the root's children, so their changes are the news.
    if (stackingMask_ == 0) watchStacking(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    takeStackingNews();
    if (!stackingKnown_) {
        top_ = readTopWindow();
        stackingKnown_ = stackingMask_ != 0;
    }
    return top_;
}

// Asks for the root's news on watch_, and waits until the server has taken the request,
// so that a change after this point cannot go untold.
void X11Desktop::watchStacking(uint32_t mask) {
    if (!openWatch()) {
        stackingMask_ = 0;
        return;
    }
    xcb_change_window_attributes(watch_, root_, XCB_CW_EVENT_MASK, &mask);
    Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(watch_, xcb_get_input_focus(watch_), nullptr));
    stackingMask_ = mask;
    stackingKnown_ = false;
}

// Reads what the root told since the last look, without waiting for anything.
void X11Desktop::takeStackingNews() {
    if (stackingMask_ == 0) return;
    if (xcb_connection_has_error(watch_) != 0) {
        stackingMask_ = 0;
        stackingKnown_ = false;
        return;
    }
    while (pyonproto::Event e{xcb_poll_for_event(watch_)}) {
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            if (reinterpret_cast<const xcb_property_notify_event_t*>(e.get())->atom == stacking_)
                stackingKnown_ = false;
        } else if (type != 0) {
            // A child of the root restacked, mapped, unmapped, created or destroyed.
            stackingKnown_ = false;
        }
    }
}

void X11Desktop::raiseWithoutActivating(WindowId window) {
    if (c_ == nullptr) return;
    // A managed window's request goes to the window manager, which restacks its frame.
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c_);
}

QPoint X11Desktop::deviceOrigin(WindowId window) {
    Reply<xcb_translate_coordinates_reply_t> r(xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr));
    return r ? QPoint(r->dst_x, r->dst_y) : QPoint();
}

bool X11Desktop::sameAsOnWindow(WindowId window, const QImage& image, int width, int height) const {
    if (window != onWindowId_ || onWindow_.size() != QSize(width, height)) return false;
    for (int y = 0; y < height; ++y) {
        if (std::memcmp(image.constScanLine(y), onWindow_.constScanLine(y), size_t(width) * 4) != 0)
            return false;
    }
    return true;
}

QPoint X11Desktop::toLogical(QPoint device) const {
    // Rounded down, also left of and above the screen, so that each logical pixel is the
    // n x n device pixels that start at n times it.
    auto down = [this](int v) { return v >= 0 ? v / scale_ : -((-v + scale_ - 1) / scale_); };
    return QPoint(down(device.x()), down(device.y()));
}

QPoint X11Desktop::origin(WindowId window) {
    if (c_ == nullptr) return {};
    return toLogical(deviceOrigin(window));
}

bool X11Desktop::prepareGc(WindowId window) {
    if (gc_ == 0 || gcWindow_ != window) {
        if (gc_ != 0) xcb_free_gc(c_, gc_);
        gc_ = xcb_generate_id(c_);
        const uint32_t noExposures = 0;
        xcb_create_gc(c_, gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        gcWindow_ = window;
        Reply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
        depth_ = g ? g->depth : 0;
    }
    // RGB32 is the ZPixmap layout of 24- and 32-bit TrueColor windows, so whole rows
    // go out as they lie in the image; the window clips what lies beyond its width.
    return depth_ == 24 || depth_ == 32;
}

bool X11Desktop::putImage(WindowId window, const QImage& image, int width, int height) {
    if (c_ == nullptr) return false;
    if (image.depth() != 32) return true;
    if (!prepareGc(window)) return true;
    width = std::min(width, image.width());
    height = std::min(height, image.height());
    if (width <= 0 || height <= 0) return true;
    settleQueued();
    if (scale_ > 1) {
        putScaled(window, image, width, height);
        return true;
    }
    // Half the ticks of a second draw what the window already shows.
    if (sameAsOnWindow(window, image, width, height)) return true;
    keepOnWindow(window, image, width, height);
    if (shm_ != nullptr && image.constBits() != shm_->memory && width <= shm_->width &&
        height <= shm_->height) {
        for (int y = 0; y < height; ++y)
            std::memcpy(shm_->memory + qsizetype(y) * shm_->width * 4, image.constScanLine(y),
                        size_t(width) * 4);
    }
    if (shm_ != nullptr &&
        (image.constBits() == shm_->memory || (width <= shm_->width && height <= shm_->height))) {
        // The server reads the pixels while it carries the request out; the tick does not
        // touch the image again before its next firing, half a second later.
        xcb_shm_put_image(c_, window, gc_, uint16_t(shm_->width), uint16_t(shm_->height), 0, 0,
                          uint16_t(width), uint16_t(height), 0, 0, depth_,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shm_->seg, 0);
        xcb_flush(c_);
        return true;
    }
    const int stride = int(image.bytesPerLine());
    const uint16_t rowPixels = uint16_t(stride / 4);
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, rowPixels, uint16_t(height), 0, 0, 0,
                  depth_, uint32_t(stride * height), image.constBits());
    xcb_flush(c_);
    return true;
}

QRect X11Desktop::changedPart(WindowId window, const QImage& image, int width, int height) {
    const QRect all(0, 0, width, height);
    if (onWindowId_ != window || onWindow_.width() != width || onWindow_.height() != height) {
        onWindow_ = image.copy(all);
        onWindowId_ = window;
        return all;
    }
    const size_t rowBytes = size_t(width) * 4;
    int top = 0, bottom = height - 1;
    while (top <= bottom &&
           std::memcmp(image.constScanLine(top), onWindow_.constScanLine(top), rowBytes) == 0)
        ++top;
    if (top > bottom) return {};
    while (std::memcmp(image.constScanLine(bottom), onWindow_.constScanLine(bottom), rowBytes) == 0)
        --bottom;
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto* now = reinterpret_cast<const quint32*>(image.constScanLine(y));
        auto* was = reinterpret_cast<quint32*>(onWindow_.scanLine(y));
        for (int x = 0; x < left; ++x)
            if (now[x] != was[x]) {
                left = x;
                break;
            }
        for (int x = width - 1; x > right; --x)
            if (now[x] != was[x]) {
                right = x;
                break;
            }
        std::memcpy(was, now, rowBytes);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void X11Desktop::windowRepainted(WindowId window) {
    // Painted by other means, the window must not get a queued picture after it.
    settleQueued();
    if (window == onWindowId_) onWindowId_ = 0;
}

bool X11Desktop::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
    auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7f) == XCB_EXPOSE)
        windowRepainted(static_cast<const xcb_expose_event_t*>(message)->window);
    return false;
}

void X11Desktop::putScaled(WindowId window, const QImage& image, int width, int height) {
    const QRect part = changedPart(window, image, width, height);
    if (part.isEmpty()) return;  // the window shows this picture already
    const int n = scale_;
    const int w = width * n, h = height * n;
    if (shm_ != nullptr && w <= shm_->width && h <= shm_->height) {
        // The rest of the scaled picture in the shared memory is what the window shows. As
        // above, the server has read the scaled pixels long before the next tick.
        const qsizetype stride = qsizetype(shm_->width) * 4;
        scaleNearest(image, part, n, shm_->memory + part.y() * n * stride + part.x() * n * 4,
                     stride);
        xcb_shm_put_image(c_, window, gc_, uint16_t(shm_->width), uint16_t(shm_->height),
                          uint16_t(part.x() * n), uint16_t(part.y() * n),
                          uint16_t(part.width() * n), uint16_t(part.height() * n),
                          int16_t(part.x() * n), int16_t(part.y() * n), depth_,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shm_->seg, 0);
        xcb_flush(c_);
        return;
    }
    // Without shared memory, whole rows of the changed band go out.
    if (scaled_.width() != w || scaled_.height() != h) {
        scaled_ = QImage(w, h, QImage::Format_RGB32);
        scaleNearest(image, QRect(0, 0, width, height), n, scaled_.bits(), scaled_.bytesPerLine());
    } else {
        scaleNearest(image, part, n, scaled_.scanLine(part.y() * n) + part.x() * n * 4,
                     scaled_.bytesPerLine());
    }
    const int stride = int(scaled_.bytesPerLine());
    const int rows = part.height() * n;
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, uint16_t(w), uint16_t(rows), 0,
                  int16_t(part.y() * n), 0, depth_, uint32_t(stride * rows),
                  scaled_.constScanLine(part.y() * n));
    xcb_flush(c_);
}

void X11Desktop::keepOnWindow(WindowId window, const QImage& image, int width, int height) {
    // Kept in a picture of its own, made once: the tick allocates nothing.
    if (onWindow_.size() != QSize(width, height))
        onWindow_ = QImage(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        std::memcpy(onWindow_.scanLine(y), image.constScanLine(y), size_t(width) * 4);
    onWindowId_ = window;
}

bool X11Desktop::openQueue() {
    if (queueState_ >= 0) return queueState_ == 1;
    queueState_ = 0;
    if (c_ == nullptr || scale_ > 1) return false;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_sync_id);
    if (ext == nullptr || !ext->present) return false;
    xcb_connection_t* q = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(q) != 0) {
        xcb_disconnect(q);
        return false;
    }
    Reply<xcb_sync_initialize_reply_t> init(
        xcb_sync_initialize_reply(q, xcb_sync_initialize(q, 3, 1), nullptr));
    Reply<xcb_sync_list_system_counters_reply_t> counters(
        xcb_sync_list_system_counters_reply(q, xcb_sync_list_system_counters(q), nullptr));
    const xcb_sync_counter_t serverTime = init ? serverTimeCounter(counters.get()) : 0;
    // The server's time against ours, from the quickest of a few round trips; one that
    // never comes back within 2 ms is a server too far away to time pictures on.
    int64_t offset = 0, best = 3;
    for (int i = 0; serverTime != 0 && i < 5; ++i) {
        const int64_t before = monotonicMs();
        Reply<xcb_sync_query_counter_reply_t> v(
            xcb_sync_query_counter_reply(q, xcb_sync_query_counter(q, serverTime), nullptr));
        const int64_t after = monotonicMs();
        if (!v) break;
        const int64_t server = (int64_t(v->counter_value.hi) << 32) | v->counter_value.lo;
        if (after - before < best) {
            best = after - before;
            offset = server - (before + after) / 2;
        }
    }
    if (serverTime == 0 || best > 2) {
        xcb_disconnect(q);
        return false;
    }
    queue_ = new Queue;
    queue_->c = q;
    queue_->serverTime = serverTime;
    queue_->offsetMs = offset;
    queue_->drop = xcb_generate_id(c_);
    xcb_sync_create_counter(c_, queue_->drop, syncValue(0));
    xcb_flush(c_);
    queueState_ = 1;
    return true;
}

bool X11Desktop::canQueueImages() { return openQueue() && shm_ != nullptr && shm_->queueSeg != 0; }

bool X11Desktop::putImageAt(WindowId window, const QImage& image, int width, int height,
                            uint32_t atUptimeMs) {
    if (!canQueueImages() || image.depth() != 32 || !prepareGc(window)) return false;
    width = std::min(width, image.width());
    height = std::min(height, image.height());
    if (width <= 0 || height <= 0 || width > shm_->width || height > shm_->height) return false;
    settleQueued();
    Queue& q = *queue_;
    if (sameAsOnWindow(window, image, width, height)) return true;
    if (q.gc == 0 || q.window != window) {
        if (q.gc != 0) xcb_free_gc(q.c, q.gc);
        q.gc = xcb_generate_id(q.c);
        const uint32_t noExposures = 0;
        xcb_create_gc(q.c, q.gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        q.window = window;
    }
    q.width = width;
    q.height = height;
    // Into its half of the shared memory, rows of `width` pixels as a ZPixmap image of the
    // window reads back (see cancelQueuedImage); nothing touches it again before the
    // server has put it (or dropped it).
    uchar* to = shm_->memory + shm_->queueOffset;
    for (int y = 0; y < height; ++y)
        std::memcpy(to + qsizetype(y) * width * 4, image.constScanLine(y), size_t(width) * 4);
    const int64_t now = monotonicMs();
    q.atMs = now + int32_t(atUptimeMs - uint32_t(now));
    // The server holds this connection's requests back until its time reaches the moment,
    // or until the drop counter is raised past its value now. (No CounterNotify events:
    // only a counter that passed its value by more than the threshold would send one.)
    const xcb_sync_int64_t noEvents = syncValue(INT64_MAX);
    const xcb_sync_waitcondition_t until[2] = {
        {{q.serverTime, XCB_SYNC_VALUETYPE_ABSOLUTE, syncValue(q.atMs + q.offsetMs),
          XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON},
         noEvents},
        {{q.drop, XCB_SYNC_VALUETYPE_ABSOLUTE, syncValue(q.dropValue + 1),
          XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON},
         noEvents},
    };
    xcb_sync_await(q.c, 2, until);
    xcb_shm_put_image(q.c, window, q.gc, uint16_t(width), uint16_t(height), 0, 0, uint16_t(width),
                      uint16_t(height), 0, 0, depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shm_->queueSeg,
                      shm_->queueOffset);
    q.done = xcb_get_input_focus(q.c).sequence;
    xcb_flush(q.c);
    q.waiting = true;
    // What the window shows until then, and what it will show: a put of the same pixels
    // after it sends nothing.
    q.overKnown = onWindowId_ == window && onWindow_.size() == QSize(width, height);
    if (q.overKnown) {
        if (q.over.size() != onWindow_.size()) q.over = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            std::memcpy(q.over.scanLine(y), onWindow_.constScanLine(y), size_t(width) * 4);
    }
    keepOnWindow(window, image, width, height);
    return true;
}

void X11Desktop::waitForQueued() {
    if (queue_ == nullptr || !queue_->waiting) return;
    queue_->waiting = false;
    xcb_get_input_focus_cookie_t done{queue_->done};
    Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(queue_->c, done, nullptr));
    // Nothing is asked to be told on this connection; whatever came is let go.
    while (xcb_generic_event_t* e = xcb_poll_for_queued_event(queue_->c)) std::free(e);
}

void X11Desktop::cancelQueuedImage(WindowId window) {
    if (queue_ == nullptr || !queue_->waiting) return;
    Queue& q = *queue_;
    // The queued half of the shared memory gets what the window shows now, so that the
    // put the drop sets going puts back the same pixels; then the wait ends, and we wait
    // for that put to be done.
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_shm_get_image_reply_t> back(xcb_shm_get_image_reply(
        c_,
        xcb_shm_get_image(c_, window, 0, 0, uint16_t(q.width), uint16_t(q.height), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, shm_->seg, shm_->queueOffset),
        &error));
    std::free(error);
    if (!back) {
        // Not all of the window is on the screen: the picture it showed goes there instead,
        // while the server cannot be reading that half yet (its time is ours within 2 ms).
        // Where it is not known either, the queued picture goes out now.
        if (q.overKnown && monotonicMs() + 2 < q.atMs) {
            uchar* to = shm_->memory + shm_->queueOffset;
            for (int y = 0; y < q.height; ++y)
                std::memcpy(to + qsizetype(y) * q.width * 4, q.over.constScanLine(y),
                            size_t(q.width) * 4);
        }
    }
    ++q.dropValue;
    xcb_sync_set_counter(c_, q.drop, syncValue(q.dropValue));
    xcb_flush(c_);
    waitForQueued();
    onWindowId_ = 0;
}

void X11Desktop::settleQueued() {
    if (queue_ == nullptr || !queue_->waiting) return;
    if (monotonicMs() < queue_->atMs)
        cancelQueuedImage(queue_->window);
    else
        waitForQueued();
}

bool X11Desktop::clear(WindowId window) {
    if (c_ == nullptr) return false;
    settleQueued();
    windowRepainted(window);
    xcb_clear_area(c_, 0, window, 0, 0, 0, 0);
    xcb_flush(c_);
    return true;
}

void X11Desktop::sync() {
    if (c_ == nullptr) return;
    Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

bool X11Desktop::viewable(WindowId window) {
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool X11Desktop::openWatch() {
    if (watch_ != nullptr && xcb_connection_has_error(watch_) == 0) return true;
    if (watch_ != nullptr) xcb_disconnect(watch_);
    watch_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(watch_) == 0) return true;
    xcb_disconnect(watch_);
    watch_ = nullptr;
    return false;
}

template <typename Done>
void X11Desktop::moveAndWait(WindowId window, QPoint to, Done done) {
    const bool watching = openWatch();
    if (watching) {
        // Told of every move of a top-level window (the manager moves its frame) and of
        // the window itself; asked before the move, so no notification can be missed.
        const uint32_t substructure = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | stackingMask_;
        const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(watch_, root_, XCB_CW_EVENT_MASK, &substructure);
        xcb_change_window_attributes(watch_, window, XCB_CW_EVENT_MASK, &structure);
        Reply<xcb_get_input_focus_reply_t>(
            xcb_get_input_focus_reply(watch_, xcb_get_input_focus(watch_), nullptr));
    }
    const int32_t place[] = {to.x(), to.y()};
    xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    xcb_flush(c_);
    if (!watching) {
        sync();
        return;
    }

    QElapsedTimer t;
    t.start();
    for (;;) {
        Reply<xcb_translate_coordinates_reply_t> r(xcb_translate_coordinates_reply(
            watch_, xcb_translate_coordinates(watch_, window, root_, 0, 0), nullptr));
        if (!r || done(QPoint(r->dst_x, r->dst_y))) break;
        // Each notification that arrived is a reason to look again; without one, wait for
        // the next, within what is left of the bound.
        bool notified = false;
        while (pyonproto::Event e{xcb_poll_for_event(watch_)}) notified = true;
        const qint64 left = kMoveTimeoutMs - t.elapsed();
        if (left <= 0) break;
        if (notified) continue;
        pollfd fd{xcb_get_file_descriptor(watch_), POLLIN, 0};
        if (poll(&fd, 1, int(left)) <= 0) break;
        if (xcb_connection_has_error(watch_) != 0) break;
    }
    // Back to only what the stacking order needs; the notifications taken here may have
    // told of its changes too, so it is read afresh.
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(watch_, root_, XCB_CW_EVENT_MASK, &stackingMask_);
    xcb_change_window_attributes(watch_, window, XCB_CW_EVENT_MASK, &none);
    Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(watch_, xcb_get_input_focus(watch_), nullptr));
    while (pyonproto::Event e{xcb_poll_for_event(watch_)}) {
    }
    stackingKnown_ = false;
    // What the server told the clock's own connection of the move (the Expose of the
    // window back in its place above all) has arrived before the caller lets events run.
    sync();
}

void X11Desktop::stepAside(WindowId window, QRect place) {
    if (c_ == nullptr || !viewable(window)) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    int left = screen ? screen->virtualGeometry().right() + 1 : 1024;
    // Window managers keep a tenth of a window on the screen, so a clock near the right
    // edge would still cover its own place there: it steps aside to the left instead.
    if (place.x() + 2 * place.width() > left) left = -place.width();
    const QPoint from = deviceOrigin(window);
    aside_ = true;
    // The capture must not start before the window has left its place.
    moveAndWait(window, toDevice(QPoint(left, place.y())), [&](QPoint now) { return now != from; });
}

void X11Desktop::stepBack(WindowId window, QPoint place) {
    aside_ = false;
    if (c_ == nullptr || !viewable(window)) return;
    // Nor may the composition end before the window is back.
    const QPoint to = toDevice(place);
    moveAndWait(window, to, [&](QPoint now) { return now == to; });
}

void X11Desktop::waitForWindowsBeneath() {
    if (c_ == nullptr) return;
    sync();
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    } while (t.elapsed() < kRepaintBeneathMs);
    sync();
}

void X11Desktop::grab(QRect area, QImage& into) {
    QScreen* s = QGuiApplication::primaryScreen();
    if (s == nullptr) return;
    // Only the part on the screen can be captured.
    const QRect part = area & s->virtualGeometry();
    if (part.isEmpty()) return;
    // Qt answers in device pixels; the face is composed at 1x.
    const QImage shot = sampledDown(
        s->grabWindow(0, part.x(), part.y(), part.width(), part.height()).toImage(), scale_);
    QPainter p(&into);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(part.topLeft() - area.topLeft(), shot.convertToFormat(QImage::Format_RGB32));
}

}  // namespace pyon::x11
