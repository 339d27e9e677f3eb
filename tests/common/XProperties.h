#pragma once

// Reading a window's X properties in tests, each reply freed by the protocol's holder.
#include <xcb/xcb.h>

#include <QByteArray>
#include <optional>
#include <vector>

#include "pyonproto.h"

// The property's bytes; nothing when the window has no such property or is gone.
// `remove` deletes the property once read.
inline std::optional<QByteArray> readProperty(xcb_connection_t* c, xcb_window_t w,
                                              xcb_atom_t property,
                                              xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY,
                                              uint32_t maxBytes = 16384, bool remove = false) {
    pyonproto::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, remove, w, property, type, 0, (maxBytes + 3) / 4), nullptr));
    if (!reply || reply->type == XCB_NONE) return std::nullopt;
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      std::min<int>(length, int(maxBytes)));
}

// The property as 32-bit words (window ids, atoms, numbers); nothing when the window has
// no such property of format 32 or is gone.
inline std::optional<std::vector<uint32_t>> readWords(xcb_connection_t* c, xcb_window_t w,
                                                      xcb_atom_t property,
                                                      uint32_t maxWords = 4096) {
    pyonproto::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxWords), nullptr));
    if (!reply || reply->type == XCB_NONE || reply->format != 32) return std::nullopt;
    auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}
