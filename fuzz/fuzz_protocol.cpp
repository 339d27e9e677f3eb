// Decoding the family's client messages. Input: the three atoms, then the event's bytes.
// Checks: only events of type _PYON_MESSAGE and format 32 decode, to exactly their five
// words; what Send would put in an event decodes to the message it was made from.
#include <cstring>

#include "FuzzCheck.h"
#include "pyonproto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pyonproto::Atoms atoms;
    xcb_client_message_event_t event{};
    if (size < 12) return 0;
    std::memcpy(&atoms.message, data, 4);
    std::memcpy(&atoms.reply, data + 4, 4);
    std::memcpy(&atoms.buffer, data + 8, 4);
    std::memcpy(&event, data + 12, std::min(size - 12, sizeof event));

    const std::optional<pyonproto::Message> m = pyonproto::decode(atoms, event);
    const bool ours = event.type == atoms.message && event.format == 32;
    FUZZ_CHECK(m.has_value() == ours, "only our messages decode");
    if (m) {
        const uint32_t* d = event.data.data32;
        FUZZ_CHECK(m->number == d[0] && uint32_t(m->wParam) == d[1] &&
                       uint32_t(m->lParam) == d[2] && m->replyWindow == d[3] && m->serial == d[4],
                   "the five words as they are");
        // The same message made into an event again decodes to itself.
        xcb_client_message_event_t again{};
        again.response_type = XCB_CLIENT_MESSAGE;
        again.format = 32;
        again.type = atoms.message;
        const uint32_t words[5] = {m->number, uint32_t(m->wParam), uint32_t(m->lParam),
                                   m->replyWindow, m->serial};
        std::memcpy(again.data.data32, words, sizeof words);
        const auto back = pyonproto::decode(atoms, again);
        FUZZ_CHECK(back && back->number == m->number && back->serial == m->serial, "round trip");
    }
    return 0;
}
