#include "x11/X11Desktop.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb_icccm.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ReplyLengths.h"
#include "pyonproto.h"

namespace pyon::x11 {
namespace {

// Frees an xcb reply when it goes out of scope.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

}  // namespace

// DisplayArea's pixels in memory shared with the X server (MIT-SHM).
struct X11Desktop::Shm {
    xcb_shm_seg_t seg = 0;
    uchar* memory = nullptr;
    int width = 0, height = 0;
};

QImage X11Desktop::sharedImage(int width, int height) {
    QImage plain(width, height, QImage::Format_RGB32);
    if (c_ == nullptr || shm_ != nullptr) return plain;
    // A remote display has no shared memory with us; the plain image request serves there.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_shm_id);
    if (ext == nullptr || !ext->present) return plain;

    const int bytes = width * height * 4;
    const int shmid = shmget(IPC_PRIVATE, size_t(bytes), IPC_CREAT | 0600);
    if (shmid < 0) return plain;
    void* memory = shmat(shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(shmid, IPC_RMID, nullptr);
        return plain;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(c_);
    xcb_generic_error_t* error =
        xcb_request_check(c_, xcb_shm_attach_checked(c_, seg, uint32_t(shmid), 1));
    // Once the server holds it, the segment goes away with the last of us to let it go.
    shmctl(shmid, IPC_RMID, nullptr);
    if (error != nullptr) {
        std::free(error);
        shmdt(memory);
        return plain;
    }
    shm_ = new Shm{seg, static_cast<uchar*>(memory), width, height};
    return QImage(shm_->memory, width, height, width * 4, QImage::Format_RGB32);
}

X11Desktop::X11Desktop() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr) return;
    c_ = x11->connection();
    if (c_ == nullptr) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    stacking_ = pyonproto::InternAtom(c_, "_NET_CLIENT_LIST_STACKING");
}

X11Desktop::~X11Desktop() {
    if (c_ != nullptr && gc_ != 0) xcb_free_gc(c_, gc_);
    if (shm_ != nullptr) {
        if (c_ != nullptr) xcb_shm_detach(c_, shm_->seg);
        if (c_ != nullptr) xcb_flush(c_);
        shmdt(shm_->memory);
        delete shm_;
    }
}

void X11Desktop::setWmClass(WindowId window, const QByteArray& instance, const QByteArray& cls) {
    if (c_ == nullptr) return;
    // WM_CLASS is the instance and the class, each ending in a zero byte.
    QByteArray value = instance + '\0' + cls + '\0';
    xcb_icccm_set_wm_class(c_, window, uint32_t(value.size()), value.constData());
    xcb_flush(c_);
}

WindowId X11Desktop::topWindow() {
    if (c_ == nullptr) return 0;
    if (stacking_ != XCB_NONE) {
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, root_, stacking_, XCB_ATOM_WINDOW, 0, 4096), nullptr));
        const uint32_t bytes = pyonproto::PropertyValueBytes(r.get());
        if (r && r->format == 32 && bytes >= 4) {
            auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
            return ids[bytes / 4 - 1];
        }
    }
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    int n = pyonproto::QueryTreeChildren(tree.get());
    return n > 0 ? children[n - 1] : 0;
}

void X11Desktop::raise(WindowId window) {
    if (c_ == nullptr) return;
    // A managed window's request goes to the window manager, which restacks its frame.
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c_);
}

QPoint X11Desktop::origin(WindowId window) {
    if (c_ == nullptr) return {};
    Reply<xcb_translate_coordinates_reply_t> r(xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr));
    return r ? QPoint(r->dst_x, r->dst_y) : QPoint();
}

void X11Desktop::putImage(WindowId window, const QImage& image, int width, int height) {
    if (c_ == nullptr || image.depth() != 32) return;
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
    if (depth_ != 24 && depth_ != 32) return;
    width = std::min(width, image.width());
    height = std::min(height, image.height());
    if (width <= 0 || height <= 0) return;
    if (shm_ != nullptr && image.constBits() == shm_->memory) {
        // The server reads the pixels while it carries the request out; the tick does not
        // touch the image again before its next firing, half a second later.
        xcb_shm_put_image(c_, window, gc_, uint16_t(shm_->width), uint16_t(shm_->height), 0, 0,
                          uint16_t(width), uint16_t(height), 0, 0, depth_,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shm_->seg, 0);
        xcb_flush(c_);
        return;
    }
    const int stride = int(image.bytesPerLine());
    const uint16_t rowPixels = uint16_t(stride / 4);
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, rowPixels, uint16_t(height), 0, 0, 0,
                  depth_, uint32_t(stride * height), image.constBits());
    xcb_flush(c_);
}

void X11Desktop::clear(WindowId window) {
    if (c_ == nullptr) return;
    xcb_clear_area(c_, 0, window, 0, 0, 0, 0);
    xcb_flush(c_);
}

void X11Desktop::sync() {
    if (c_ == nullptr) return;
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

bool X11Desktop::isExpose(const void* xcbEvent, WindowId window) {
    auto* e = static_cast<const xcb_generic_event_t*>(xcbEvent);
    if ((e->response_type & 0x7f) != XCB_EXPOSE) return false;
    auto* x = static_cast<const xcb_expose_event_t*>(xcbEvent);
    return x->window == window && x->count == 0;
}

}  // namespace pyon::x11
