#include "x11/X11Desktop.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb_icccm.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ReplyLengths.h"
#include "platform/Monitors.h"
#include "platform/PixelScale.h"
#include "pyonproto.h"
#include "x11/MonitorWatch.h"

namespace pyon::x11 {
namespace {

using pyonproto::Reply;

// How long the windows that the clock uncovered get to repaint before the capture.
constexpr int kRepaintBeneathMs = 40;
// How long the window manager gets to carry out a move of the clock: on a busy machine it
// can take a few hundred milliseconds, and capturing before it would capture the clock.
constexpr int kMoveTimeoutMs = 1000;

// An RGB32 picture in pages of its own, which go back to the system when the picture is
// let go: a block of this size from the allocator would be left as a hole in its heap.
// The mapping begins with its length; the pixels follow at kHeader.
QImage pagedImage(QSize size) {
    constexpr size_t kHeader = 64;
    const size_t length = kHeader + size_t(size.width()) * 4 * size_t(size.height());
    void* mapping =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return QImage(size, QImage::Format_RGB32);
    *static_cast<size_t*>(mapping) = length;
    return QImage(
        static_cast<uchar*>(mapping) + kHeader, size.width(), size.height(), size.width() * 4,
        QImage::Format_RGB32, [](void* m) { munmap(m, *static_cast<size_t*>(m)); }, mapping);
}

}  // namespace

// DisplayArea's pixels in memory shared with the X server (MIT-SHM).
struct X11Desktop::Shm {
    xcb_shm_seg_t seg = 0;
    uchar* memory = nullptr;
    int width = 0, height = 0;
    bool used = false;  // handed out by sharedImage
};

X11Desktop::Shm* X11Desktop::attachShared(int width, int height) {
    if (c_ == nullptr) return nullptr;
    // A remote display has no shared memory with us; the plain image request serves there.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_shm_id);
    if (ext == nullptr || !ext->present) return nullptr;

    const int bytes = width * height * 4;
    const int shmid = shmget(IPC_PRIVATE, size_t(bytes), IPC_CREAT | 0600);
    if (shmid < 0) return nullptr;
    void* memory = shmat(shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(shmid, IPC_RMID, nullptr);
        return nullptr;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(c_);
    const pyonproto::Error error{
        xcb_request_check(c_, xcb_shm_attach_checked(c_, seg, uint32_t(shmid), 1))};
    // Once the server holds it, the segment goes away with the last of us to let it go.
    shmctl(shmid, IPC_RMID, nullptr);
    if (error) {
        shmdt(memory);
        return nullptr;
    }
    return new Shm{seg, static_cast<uchar*>(memory), width, height};
}

QImage X11Desktop::sharedImage(int width, int height) {
    if (scale_ > 1) {
        if (shm_ == nullptr && scaled_.isNull())
            shm_ = attachShared(width * scale_, height * scale_);
        if (shm_ == nullptr && scaled_.isNull())
            scaled_ = QImage(width * scale_, height * scale_, QImage::Format_RGB32);
        return QImage(width, height, QImage::Format_RGB32);
    }
    Shm*& slot = shm_ == nullptr ? shm_ : spareShm_;
    if (slot == nullptr) slot = attachShared(width, height);
    if (slot == nullptr || slot->used) return QImage(width, height, QImage::Format_RGB32);
    slot->used = true;
    return QImage(slot->memory, width, height, width * 4, QImage::Format_RGB32);
}

X11Desktop::X11Desktop(int scale) : scale_(std::max(1, scale)) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr) return;
    c_ = x11->connection();
    if (c_ == nullptr) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    pyonproto::internAtoms(c_, {{&wmState_, "WM_STATE"},
                                {&netWmState_, "_NET_WM_STATE"},
                                {&netWmStateAbove_, "_NET_WM_STATE_ABOVE"},
                                {&supportingCheck_, "_NET_SUPPORTING_WM_CHECK"}});
    outline_ = std::make_unique<FaceOutline>(c_);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Desktop::~X11Desktop() {
    if (c_ != nullptr && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
    watchReadable_.reset();
    if (watch_ != nullptr) xcb_disconnect(watch_);
    if (c_ != nullptr && gc_ != 0) xcb_free_gc(c_, gc_);
    for (Shm* shm : {shm_, spareShm_}) {
        if (shm == nullptr) continue;
        if (c_ != nullptr) xcb_shm_detach(c_, shm->seg);
        if (c_ != nullptr) xcb_flush(c_);
        shmdt(shm->memory);
        delete shm;
    }
}

void X11Desktop::prepareWindow(WindowId window, const QByteArray& instance, const QByteArray& cls) {
    if (c_ == nullptr) return;
    // WM_CLASS is the instance and the class, each ending in a zero byte.
    QByteArray value = instance + '\0' + cls + '\0';
    xcb_icccm_set_wm_class(c_, window, uint32_t(value.size()), value.constData());
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
    const uint8_t depth = g ? g->depth : 0;
    // An ARGB window's white is opaque too.
    const uint32_t whitePixel =
        depth == 32 ? 0xffffffffu : xcb_setup_roots_iterator(xcb_get_setup(c_)).data->white_pixel;
    xcb_change_window_attributes(c_, window, XCB_CW_BACK_PIXEL, &whitePixel);
    outline_->prepare(window, depth);
    prepareForManagers(window);
    xcb_flush(c_);
}

WindowId X11Desktop::topWindow() {
    if (c_ == nullptr) return 0;
    // The order is read from the root's children, so their changes are the news.
    if (stackingMask_ == 0) watchStacking(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    takeStackingNews(false);
    if (stackingMask_ == 0) {
        // No connection for the news: the order is read whole at every look.
        RootStacking now;
        now.read(c_, root_);
        return topOf(now);
    }
    if (!stacking_.known()) stacking_.read(watch_, root_);
    if (stacking_.takeChanged()) top_ = topOf(stacking_);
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
    stacking_.forget();
    // What arrives later wakes the event loop, which reads it; the replies waited for on
    // watch_ may have read news too, which the next look finds in the connection's queue.
    if (!watchReadable_) {
        watchReadable_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(watch_),
                                                           QSocketNotifier::Read);
        QObject::connect(watchReadable_.get(), &QSocketNotifier::activated, watchReadable_.get(),
                         [this] { takeStackingNews(true); });
    }
    watchReadable_->setEnabled(true);
}

void X11Desktop::takeStackingNews(bool fromSocket) {
    if (stackingMask_ == 0) return;
    if (xcb_connection_has_error(watch_) != 0) {
        // A broken connection stays readable; it is opened again at the next look.
        if (watchReadable_) watchReadable_->setEnabled(false);
        stackingMask_ = 0;
        stacking_.forget();
        return;
    }
    auto next = [&] {
        return fromSocket ? xcb_poll_for_event(watch_) : xcb_poll_for_queued_event(watch_);
    };
    while (pyonproto::Event e{next()}) takeStackingEvent(e.get());
}

void X11Desktop::takeStackingEvent(const xcb_generic_event_t* event) {
    // An error (a window gone before a question about it) tells nothing of the order.
    if (stackingMask_ == 0 || (event->response_type & 0x7f) == 0) return;
    stacking_.apply(event);  // what it cannot place has the order read whole again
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

X11Desktop::Rows X11Desktop::changedSinceLastPut(WindowId window, const QImage& image, int width,
                                                 int height, const QImage* previous) {
    const size_t rowBytes = size_t(width) * 4;
    const QSize size(width, height);
    const bool showsLast = window == onWindowId_ && lastSize_ == size;
    const uchar* lastBits = lastBits_;
    onWindowId_ = window;
    lastSize_ = size;
    lastBits_ = image.constBits();
    const uchar* from = image.constBits();
    const qsizetype fromStride = image.bytesPerLine();
    if (showsLast && previous != nullptr && previous->constBits() == lastBits && lastBits != from &&
        previous->width() >= width && previous->height() >= height && previous->depth() == 32) {
        // The window shows `previous`, which nothing has drawn on since: compared with it,
        // from the top down to the first row that differs and from the bottom up to the
        // last, nothing is copied, and a copy of the pixels put before is of no more use.
        snapshotKept_ = false;
        onWindow_ = QImage();
        const uchar* was = previous->constBits();
        const qsizetype wasStride = previous->bytesPerLine();
        auto differs = [&](int y) {
            return std::memcmp(from + y * fromStride, was + y * wasStride, rowBytes) != 0;
        };
        Rows rows{0, height};
        while (rows.top < rows.end && !differs(rows.top)) ++rows.top;
        while (rows.end > rows.top && !differs(rows.end - 1)) --rows.end;
        return rows;
    }
    // Else against a copy of the pixels last put, kept in a picture of its own while puts
    // come without a `previous` to compare with.
    const bool known = showsLast && snapshotKept_;
    snapshotKept_ = true;
    if (onWindow_.size() != size) onWindow_ = pagedImage(size);
    uchar* to = onWindow_.bits();
    const qsizetype toStride = onWindow_.bytesPerLine();
    Rows rows{height, 0};
    // One pass over both: a row is written only where it changed.
    for (int y = 0; y < height; ++y) {
        const uchar* now = from + y * fromStride;
        uchar* was = to + y * toStride;
        if (!known || std::memcmp(now, was, rowBytes) != 0) {
            std::memcpy(was, now, rowBytes);
            rows.top = std::min(rows.top, y);
            rows.end = y + 1;
        }
    }
    if (rows.end == 0) rows.top = 0;
    return rows;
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

QList<QRect> X11Desktop::monitors() { return readMonitors(scale_); }

QRect X11Desktop::rootRect() {
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, root_), nullptr));
    return g ? QRect(0, 0, g->width / scale_, g->height / scale_) : QRect();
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
        gcClip_ = QSize();
    }
    // RGB32 is the ZPixmap layout of 24- and 32-bit TrueColor windows, so whole rows
    // go out as they lie in the image; the GC's clip (clipGc) keeps them to the picture.
    return depth_ == 24 || depth_ == 32;
}

void X11Desktop::clipGc(int width, int height) {
    const QSize clip(width, height);
    if (gcClip_ == clip) return;
    gcClip_ = clip;
    const xcb_rectangle_t rectangle{0, 0, uint16_t(width), uint16_t(height)};
    xcb_set_clip_rectangles(c_, XCB_CLIP_ORDERING_YX_BANDED, gc_, 0, 0, 1, &rectangle);
}

bool X11Desktop::putImage(WindowId window, const QImage& image, int width, int height,
                          const QImage* previous) {
    if (c_ == nullptr) return false;
    if (image.depth() != 32) return true;
    if (!prepareGc(window)) return true;
    width = std::min(width, image.width());
    height = std::min(height, image.height());
    if (width <= 0 || height <= 0) return true;
    if (scale_ > 1) {
        putScaled(window, image, width, height);
        return true;
    }
    Shm* shared = nullptr;
    for (Shm* shm : {shm_, spareShm_})
        if (shm != nullptr && image.constBits() == shm->memory) shared = shm;
    // Where the corners are transparent, the pixels outside the face are made so before the
    // comparison, so that the picture before, made so too, compares alike.
    const bool clearing = outline_->clearsCorners();
    if (clearing && shared != nullptr)
        outline_->clearOutside(shared->memory, qsizetype(shared->width) * 4, 0, height, width);
    // Half the ticks of a second draw what the window already shows; the others go out from
    // the first row that changed to the last.
    const Rows rows = changedSinceLastPut(window, image, width, height, previous);
    if (rows.top >= rows.end) return true;
    const auto top = uint16_t(rows.top), count = uint16_t(rows.end - rows.top);
    // Whole rows go out, clipped to the picture by the GC: the X server copies rows that
    // span the shared image straight onto the window, while a narrower part of them costs
    // it a scratch pixmap and a general copy, three times the work.
    clipGc(width, height);
    if (shared != nullptr) {
        // The server reads the pixels while it carries the request out; the tick does not
        // touch the image again before its next firing, half a second later.
        xcb_shm_put_image(c_, window, gc_, uint16_t(shared->width), uint16_t(shared->height), 0,
                          top, uint16_t(shared->width), count, 0, int16_t(top), depth_,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shared->seg, 0);
        xcb_flush(c_);
        return true;
    }
    const int stride = int(image.bytesPerLine());
    const uint16_t rowPixels = uint16_t(stride / 4);
    const uchar* rowsOut = image.constScanLine(top);
    QByteArray cleared;
    if (clearing) {
        cleared = QByteArray(reinterpret_cast<const char*>(rowsOut), qsizetype(stride) * count);
        outline_->clearOutside(reinterpret_cast<uchar*>(cleared.data()), stride, top, top + count,
                               width);
        rowsOut = reinterpret_cast<const uchar*>(cleared.constData());
    }
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, rowPixels, count, 0, int16_t(top), 0,
                  depth_, uint32_t(stride * count), rowsOut);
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
    if (window == onWindowId_) onWindowId_ = 0;
}

bool X11Desktop::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
    auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7f) == XCB_EXPOSE)
        windowRepainted(static_cast<const xcb_expose_event_t*>(message)->window);
    if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
        auto* p = static_cast<const xcb_property_notify_event_t*>(message);
        if (p->window == deskAccessory_ && p->atom == netWmState_) declineAttention(p->window);
        if (p->window == root_ && p->atom == supportingCheck_) managerIgnoresMoves_ = -1;
    }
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
        if (outline_->clearsCorners())
            outline_->clearOutside(shm_->memory + part.y() * n * stride, stride, part.y() * n,
                                   (part.bottom() + 1) * n, w);
        // The changed band's whole rows, for the server's direct copy (see putImage); left
        // and right of the part they hold what the window shows already.
        clipGc(w, h);
        xcb_shm_put_image(c_, window, gc_, uint16_t(shm_->width), uint16_t(shm_->height), 0,
                          uint16_t(part.y() * n), uint16_t(shm_->width),
                          uint16_t(part.height() * n), 0, int16_t(part.y() * n), depth_,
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
    if (outline_->clearsCorners())
        outline_->clearOutside(scaled_.scanLine(part.y() * n), scaled_.bytesPerLine(), part.y() * n,
                               (part.bottom() + 1) * n, w);
    const int stride = int(scaled_.bytesPerLine());
    const int rows = part.height() * n;
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, uint16_t(w), uint16_t(rows), 0,
                  int16_t(part.y() * n), 0, depth_, uint32_t(stride * rows),
                  scaled_.constScanLine(part.y() * n));
    xcb_flush(c_);
}

bool X11Desktop::clear(WindowId window) {
    if (c_ == nullptr) return false;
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
    // The notifier watches the old connection's socket, whose number may come back.
    watchReadable_.reset();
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
        while (pyonproto::Event e{xcb_poll_for_event(watch_)}) {
            takeStackingEvent(e.get());
            notified = true;
        }
        const qint64 left = kMoveTimeoutMs - t.elapsed();
        if (left <= 0) break;
        if (notified) continue;
        pollfd fd{xcb_get_file_descriptor(watch_), POLLIN, 0};
        if (poll(&fd, 1, int(left)) <= 0) break;
        if (xcb_connection_has_error(watch_) != 0) break;
    }
    // Back to only what the stacking order needs; the notifications taken here tell of its
    // changes too.
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(watch_, root_, XCB_CW_EVENT_MASK, &stackingMask_);
    xcb_change_window_attributes(watch_, window, XCB_CW_EVENT_MASK, &none);
    Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(watch_, xcb_get_input_focus(watch_), nullptr));
    while (pyonproto::Event e{xcb_poll_for_event(watch_)}) takeStackingEvent(e.get());
    // What the server told the clock's own connection of the move (the Expose of the
    // window back in its place above all) has arrived before the caller lets events run.
    sync();
}

void X11Desktop::stepAside(WindowId window, QRect place) {
    if (c_ == nullptr || !viewable(window)) return;
    QPoint from = deviceOrigin(window);
    aside_ = true;
    const QRect covered = toDevice(place);
    // Off every monitor and the root; a window manager that keeps a tenth of a window on
    // a monitor pulls it back to the monitor's edge, and where that still covers the
    // place the next way is tried.
    for (const QPoint& at : asidePlaces(place, monitors(), rootRect())) {
        QPoint now = from;
        // The capture must not start before the window has left its place.
        moveAndWait(window, toDevice(at), [&](QPoint origin) {
            now = origin;
            return origin != from;
        });
        if (now == from || !QRect(now, covered.size()).intersects(covered)) return;
        from = now;
    }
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
    if (s == nullptr || c_ == nullptr) return;
    // Only the part on the root window can be captured; Qt counts the capture's place
    // from the corner of the screen it is asked of.
    const QRect part = area & rootRect();
    if (part.isEmpty()) return;
    const QPoint corner = s->geometry().topLeft() / scale_;
    // Qt answers in device pixels; the face is composed at 1x.
    const QImage shot = sampledDown(
        s->grabWindow(0, part.x() - corner.x(), part.y() - corner.y(), part.width(), part.height())
            .toImage(),
        scale_);
    QPainter p(&into);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(part.topLeft() - area.topLeft(), shot.convertToFormat(QImage::Format_RGB32));
}

}  // namespace pyon::x11
