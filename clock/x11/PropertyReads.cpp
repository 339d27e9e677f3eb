/*
 * Fetches window properties in single round trips and copies their values into containers the
 * caller owns, so nothing returned points into a freed reply. readWords() and readText() ask the
 * server, check the type and limit the size, while wordsOf() and textOf() decode a reply already
 * at hand. clientInside() uses the same property request to search a window tree.
 */
#include "x11/PropertyReads.h"

#include "ReplyLengths.h"
#include "pyonproto.h"

namespace pyon::x11 {

std::vector<uint32_t> wordsOf(const xcb_get_property_reply_t* reply) {
    const auto words = pyonproto::propertyValue(reply).words();
    return {words.begin(), words.end()};
}

std::vector<uint32_t> readWords(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                xcb_atom_t type, uint32_t maxWords) {
    pyonproto::Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, maxWords), nullptr));
    // Of another type the server sends no value, only the type it has.
    if (!r || (type != XCB_GET_PROPERTY_TYPE_ANY && r->type != type)) return {};
    std::vector<uint32_t> words = wordsOf(r.get());
    // The request already asks for no more than this; the cut holds the promised limit whatever
    // the reply carries.
    if (words.size() > maxWords) words.resize(maxWords);
    return words;
}

std::optional<PropertyText> textOf(const xcb_get_property_reply_t* reply) {
    const pyonproto::PropertyValue value = pyonproto::propertyValue(reply);
    if (!value.present() || value.format != 8) return std::nullopt;
    return PropertyText{value.type,
                        QByteArray(value.text().data(), qsizetype(value.text().size()))};
}

std::optional<PropertyText> readText(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                     xcb_atom_t type, uint32_t maxBytes) {
    // The request counts in 4-byte units, so the byte limit is rounded up: 10 bytes ask for 3
    // units, up to 12 bytes, and the result is cut back to 10 below.
    pyonproto::Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, (maxBytes + 3) / 4), nullptr));
    if (!r || (type != XCB_GET_PROPERTY_TYPE_ANY && r->type != type)) return std::nullopt;
    std::optional<PropertyText> text = textOf(r.get());
    if (text && text->bytes.size() > qsizetype(maxBytes)) text->bytes.truncate(qsizetype(maxBytes));
    return text;
}

xcb_window_t clientInside(xcb_connection_t* c, xcb_atom_t wmState, xcb_window_t window, int depth) {
    // Only the property's presence matters, so one word of whatever type is enough.
    pyonproto::Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
    if (pyonproto::propertyValue(state.get()).present()) return window;
    // At depth 0 the window itself has been tested but its children are not, which bounds the
    // recursion.
    if (depth <= 0) return 0;
    pyonproto::Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    const auto children = pyonproto::treeChildren(tree.get());
    // The server lists children bottom to top, hence the reverse walk. Each child's subtree is
    // searched fully before the next sibling, so a deeper client in a higher child wins over a
    // lower sibling.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        if (xcb_window_t client = clientInside(c, wmState, *child, depth - 1)) return client;
    return 0;
}

}  // namespace pyon::x11
