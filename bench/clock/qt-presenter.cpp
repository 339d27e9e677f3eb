// The least a Qt Widgets program doing the clock's presentation costs: a frameless window of
// the clock's size whose one 500 ms timer (a coarse one, as the clock's) draws the minimal
// xcb program's frame into shared memory and puts it on the window through MIT-SHM on Qt's
// own connection, as the clock does. Nothing else runs: no rules, no dance, no hands. What
// the clock costs above this is its own work; what this costs above the minimal xcb program
// is the toolkit's.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "PresenterFrame.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr) {
        std::fprintf(stderr, "qt-presenter: not on X11\n");
        return 1;
    }
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(300, 60, kWidth, kHeight);
    window.show();
    const auto id = xcb_window_t(window.winId());
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t noExposures = 0;
    xcb_create_gc(c, gc, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    const uint8_t depth = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root_depth;

    const int shmid = shmget(IPC_PRIVATE, kWidth * kHeight * 4, IPC_CREAT | 0600);
    auto* pixels = static_cast<uint32_t*>(shmat(shmid, nullptr, 0));
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_shm_attach_checked(c, seg, uint32_t(shmid), 1));
    shmctl(shmid, IPC_RMID, nullptr);
    if (error != nullptr || pixels == reinterpret_cast<void*>(-1)) {
        std::fprintf(stderr, "qt-presenter: no MIT-SHM\n");
        return 1;
    }
    int frame = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        DrawFrame(pixels, frame++);
        xcb_shm_put_image(c, id, gc, kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0, depth,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, seg, 0);
        xcb_flush(c);
    });
    timer.start(500);
    return app.exec();
}
