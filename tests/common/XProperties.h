#pragma once

// Reading a window's X properties in tests, each reply freed by the protocol's holder.
#include <xcb/xcb.h>

#include <QByteArray>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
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

// The atoms the tests name, interned together (one round trip) when the table is made. A name
// outside the list is interned when first asked for, and kept.
class AtomTable {
  public:
    AtomTable() = default;
    explicit AtomTable(xcb_connection_t* c) : c_(c) {
        std::array<xcb_atom_t, std::size(kNames)> atoms{};
        internAll(atoms, std::make_index_sequence<std::size(kNames)>());
        for (size_t i = 0; i < atoms.size(); ++i) known_.emplace(kNames[i], atoms[i]);
    }
    xcb_atom_t operator()(const char* name) {
        auto [known, added] = known_.try_emplace(name, XCB_NONE);
        if (added && c_ != nullptr) known->second = pyonproto::internAtom(c_, name);
        return known->second;
    }

  private:
    static constexpr const char* kNames[] = {
        "WM_CLASS",
        "WM_STATE",
        "WM_TRANSIENT_FOR",
        "_MOTIF_WM_HINTS",
        "_NET_ACTIVE_WINDOW",
        "_NET_CLIENT_LIST",
        "_NET_CLIENT_LIST_STACKING",
        "_NET_FRAME_EXTENTS",
        "_NET_SUPPORTING_WM_CHECK",
        "_NET_WM_ACTION_MAXIMIZE",
        "_NET_WM_ACTION_MOVE",
        "_NET_WM_ACTION_RESIZE",
        "_NET_WM_ALLOWED_ACTIONS",
        "_NET_WM_ICON",
        "_NET_WM_NAME",
        "_NET_WM_PID",
        "_NET_WM_STATE",
        "_NET_WM_STATE_ABOVE",
        "_NET_WM_STATE_MAXIMIZED_HORZ",
        "_NET_WM_STATE_MAXIMIZED_VERT",
        "_NET_WM_WINDOW_TYPE",
        "_NET_WM_WINDOW_TYPE_DIALOG",
    };
    template <size_t N, size_t... I>
    void internAll(std::array<xcb_atom_t, N>& atoms, std::index_sequence<I...>) {
        pyonproto::internAtoms(c_, {pyonproto::AtomRequest{&atoms[I], kNames[I]}...});
    }

    xcb_connection_t* c_ = nullptr;
    std::map<std::string, xcb_atom_t> known_;
};

// A connection of the test's own for reading properties, with its atoms.
struct XConnection {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    AtomTable atom{c};
    XConnection() = default;
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    ~XConnection() { xcb_disconnect(c); }

    std::vector<uint32_t> words(uint32_t window, const char* name) {
        return readWords(c, window, atom(name)).value_or(std::vector<uint32_t>());
    }
    // Whether the property's words hold the atom named `value`.
    bool holds(uint32_t window, const char* name, const char* value) {
        const std::vector<uint32_t> w = words(window, name);
        return std::find(w.begin(), w.end(), atom(value)) != w.end();
    }
};
