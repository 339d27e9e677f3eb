#pragma once

// libxcb hands a reply over as the server sent it and does not check the counts inside it
// against the reply's own length (32 bytes and `length` words more). A server or a proxy
// that gets them wrong would have us read past the reply; these give only what is there.
#include <xcb/xcb.h>

#include <cstdint>

namespace pyonproto {

// The bytes of a property's value: value_len items of format / 8 bytes, or 0 when that is
// more than the reply holds or the format is none of 8, 16 and 32.
inline uint32_t propertyValueBytes(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr) return 0;
    if (reply->format != 8 && reply->format != 16 && reply->format != 32) return 0;
    const uint64_t said = uint64_t(reply->value_len) * (reply->format / 8);
    const uint64_t there = uint64_t(reply->length) * 4;
    return said <= there ? uint32_t(said) : 0;
}

// The children a QueryTree reply lists, or 0 when it claims more than it holds.
inline int QueryTreeChildren(const xcb_query_tree_reply_t* reply) {
    if (reply == nullptr) return 0;
    return uint64_t(reply->children_len) <= uint64_t(reply->length) ? int(reply->children_len) : 0;
}

}  // namespace pyonproto
