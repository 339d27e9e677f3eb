#pragma once

// The one reader of property and window-tree replies. libxcb hands a reply over as the
// server sent it and does not check the counts inside it against the reply's own length
// (32 bytes and `length` words more): xcb_get_property_value_length and
// xcb_query_tree_children_length repeat what the reply claims. A server or a proxy that
// gets them wrong would have us read past the reply; these give only what is there.
#include <xcb/xcb.h>

#include <cstdint>
#include <span>

namespace pyonproto {

// A GetProperty reply's value. One whose counts claim more than the reply holds, or of a
// format other than 8, 16 and 32, counts as absent, as does no reply at all.
struct PropertyValue {
    xcb_atom_t type = XCB_NONE;  // XCB_NONE: the window has no such property
    uint8_t format = 0;
    std::span<const uint8_t> bytes;  // value_len items of format / 8 bytes

    bool present() const { return type != XCB_NONE; }
    // The value as 32-bit items (atoms, windows, cardinals): empty unless the format is 32.
    std::span<const uint32_t> words() const {
        if (format != 32) return {};
        return {reinterpret_cast<const uint32_t*>(bytes.data()), bytes.size() / 4};
    }
    // The first 32-bit item, or `otherwise` when there is none.
    uint32_t firstWord(uint32_t otherwise = 0) const {
        const std::span<const uint32_t> w = words();
        return w.empty() ? otherwise : w[0];
    }
    // The value of a format-8 property (a string), empty for any other format.
    std::span<const char> text() const {
        if (format != 8) return {};
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
};

inline PropertyValue propertyValue(const xcb_get_property_reply_t* reply) {
    PropertyValue v;
    if (reply == nullptr || reply->type == XCB_NONE) return v;
    if (reply->format != 8 && reply->format != 16 && reply->format != 32) return v;
    const uint64_t said = uint64_t(reply->value_len) * (reply->format / 8);
    const uint64_t there = uint64_t(reply->length) * 4;
    if (said > there) return v;
    v.type = reply->type;
    v.format = reply->format;
    // The value follows the reply's 32 bytes, as xcb_get_property_value has it.
    v.bytes = {reinterpret_cast<const uint8_t*>(reply + 1), size_t(said)};
    return v;
}

// The children a QueryTree reply lists, bottom first; none when it claims more than it holds.
inline std::span<const xcb_window_t> treeChildren(const xcb_query_tree_reply_t* reply) {
    if (reply == nullptr) return {};
    if (uint64_t(reply->children_len) > uint64_t(reply->length)) return {};
    return {reinterpret_cast<const xcb_window_t*>(reply + 1), size_t(reply->children_len)};
}

}  // namespace pyonproto
