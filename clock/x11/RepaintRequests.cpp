/*
 * Funnels two X11 sources into one repaint callback: Expose events, caught by its own native event
 * filter, and the kRepaint message, which the MessageReceiver member decodes in a filter of its
 * own.
 */
#include "x11/RepaintRequests.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <utility>

#include "pyonmessages.h"

namespace pyon::x11 {
RepaintRequests::RepaintRequests(WindowId window, std::function<void()> repaint)
    : window_(window),
      repaint_(std::move(repaint)),
      messages_(window, [this](uint32_t number, int32_t, int32_t) {
          if (number == pyonproto::pyonclock::kRepaint) repaint_();
      }) {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

RepaintRequests::~RepaintRequests() {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool RepaintRequests::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
    auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7f) != XCB_EXPOSE) return false;
    auto* x = static_cast<const xcb_expose_event_t*>(message);
    // `count` tells how many Expose events of the series are still to come, so counts 2, 1, 0 lead
    // to one repaint, at the 0.
    if (x->window == window_ && x->count == 0) repaint_();
    // Qt still paints the uncovered part from the picture it was last given.
    return false;
}

}  // namespace pyon::x11
