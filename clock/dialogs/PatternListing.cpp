#include "dialogs/PatternListing.h"

#include <poll.h>

#include <QMetaObject>
#include <QObject>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include "ReplyLengths.h"
#include "pyonproto.h"

namespace pyon {

namespace {

namespace fuwa = pyonproto::fuwa;
constexpr int kPollSliceMs = 50;  // how soon a cancelled listing notices

using pyonproto::Reply;

// Waits for the reply with `serial`; its result, or nothing after `timeoutMs`, an X error
// (the companion's window is gone) or a cancellation. Other events are dropped.
std::optional<int32_t> waitForReply(xcb_connection_t* c, const pyonproto::Atoms& atoms,
                                    uint32_t serial, int timeoutMs,
                                    const std::atomic<bool>& cancelled) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const int fd = xcb_get_file_descriptor(c);
    while (!cancelled) {
        while (pyonproto::Event event{xcb_poll_for_event(c)}) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == 0) return std::nullopt;  // an error: most likely BadWindow
            if (type != XCB_CLIENT_MESSAGE) continue;
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (m->type == atoms.reply && m->format == 32 && m->data.data32[0] == serial)
                return int32_t(m->data.data32[1]);
        }
        if (xcb_connection_has_error(c)) return std::nullopt;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, int(std::min<long long>(left.count(), kPollSliceMs)));
    }
    return std::nullopt;
}

// The name the companion left in _PYON_BUFFER of our window, which is then deleted.
QByteArray takeBuffer(xcb_connection_t* c, const pyonproto::Atoms& atoms, xcb_window_t window) {
    // Eight 32-bit units: 32 bytes, of which at most 30 are taken.
    auto cookie = xcb_get_property(c, 1, window, atoms.buffer, XCB_GET_PROPERTY_TYPE_ANY, 0, 8);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    const pyonproto::PropertyValue value = pyonproto::propertyValue(reply.get());
    if (!value.present() || value.format != 8) return {};
    return patternName(QByteArray(value.text().data(), qsizetype(value.text().size())));
}

}  // namespace

QByteArray patternName(const QByteArray& buffer) {
    QByteArray name = buffer.left(fuwa::kNameReadBytes);
    if (const qsizetype zero = name.indexOf('\0'); zero >= 0) name.truncate(zero);
    // Drop a UTF-8 sequence cut off at the end: find the last lead byte and see whether
    // all of its continuation bytes are there.
    qsizetype i = name.size() - 1;
    int continuation = 0;
    while (i >= 0 && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80 && continuation < 3) {
        --i;
        ++continuation;
    }
    if (i >= 0) {
        const auto lead = static_cast<unsigned char>(name[i]);
        const int needed = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        if (needed > continuation) name.truncate(i);
    }
    return name;
}

PatternListing::PatternListing(WindowId companion, QObject* receiver,
                               std::function<void(const QByteArray&)> onName,
                               std::function<void()> onDone)
    : receiver_(receiver), onName_(std::move(onName)), onDone_(std::move(onDone)) {
    thread_ = std::thread([this, companion] { run(companion); });
}

PatternListing::~PatternListing() {
    cancelled_ = true;
    if (thread_.joinable()) thread_.join();
}

void PatternListing::run(WindowId companion) {
    auto post = [this](std::function<void()> call) {
        QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
    };
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) == 0 && companion != 0) {
        const pyonproto::Atoms atoms = pyonproto::internAtoms(c);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        // An unmapped window of our own for the replies and the name buffer.
        const xcb_window_t replies = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, replies, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        uint32_t serial = 0;
        pyonproto::send(c, atoms, companion, {fuwa::kListRestart, 0, 0, 0, ++serial});
        for (int n = 0; n < fuwa::kMostListed && !cancelled_; ++n) {
            xcb_delete_property(c, replies, atoms.buffer);
            pyonproto::send(c, atoms, companion, {fuwa::kListNext, 0, 0, replies, ++serial});
            const std::optional<int32_t> result =
                waitForReply(c, atoms, serial, kReplyWaitMs, cancelled_);
            if (!result || *result == fuwa::kListEnd) break;
            const QByteArray name = takeBuffer(c, atoms, replies);
            post([this, name] { onName_(name); });
        }
        xcb_destroy_window(c, replies);
        xcb_flush(c);
    }
    xcb_disconnect(c);
    post([this] { onDone_(); });
}

}  // namespace pyon
