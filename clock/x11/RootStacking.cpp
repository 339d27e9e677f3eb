#include "x11/RootStacking.h"

#include <algorithm>

#include "ReplyLengths.h"
#include "pyonproto.h"

namespace pyon::x11 {

bool RootStacking::read(xcb_connection_t* c, xcb_window_t root) {
    known_ = false;
    changed_ = true;
    root_ = root;
    children_.clear();
    const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(c, root);
    pyonproto::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, treeCookie, nullptr));
    if (!tree) return false;
    // What the server did before it answered the tree is in the tree; what came after,
    // the events of later sequence numbers tell.
    readAt_ = treeCookie.sequence;
    const auto ids = pyonproto::treeChildren(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> asked;
    asked.reserve(ids.size());
    for (xcb_window_t id : ids) asked.push_back(xcb_get_window_attributes(c, id));
    children_.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        pyonproto::Reply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c, asked[i], nullptr));
        // A window destroyed meanwhile answers nothing; its DestroyNotify follows.
        Child child;
        child.id = ids[i];
        child.mapped = a && a->map_state != XCB_MAP_STATE_UNMAPPED;
        child.overrideRedirect = a && a->override_redirect;
        children_.push_back(child);
    }
    known_ = true;
    return true;
}

RootStacking::Child* RootStacking::find(xcb_window_t window) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const Child& c) { return c.id == window; });
    return it == children_.end() ? nullptr : &*it;
}

void RootStacking::remove(xcb_window_t window) {
    std::erase_if(children_, [&](const Child& c) { return c.id == window; });
}

void RootStacking::putOnTop(Child child) {
    remove(child.id);
    children_.push_back(child);
}

bool RootStacking::restack(xcb_window_t window, Place place, xcb_window_t sibling) {
    Child* moved = find(window);
    if (moved == nullptr) return false;
    const Child child = *moved;
    remove(window);
    switch (place) {
        case Place::Bottom:
            children_.insert(children_.begin(), child);
            return true;
        case Place::Top:
            children_.push_back(child);
            return true;
        case Place::AboveSibling:
            break;
    }
    auto below = std::find_if(children_.begin(), children_.end(),
                              [&](const Child& c) { return c.id == sibling; });
    if (below == children_.end()) return false;
    children_.insert(below + 1, child);
    return true;
}

bool RootStacking::apply(const xcb_generic_event_t* event) {
    if (!known_) return false;
    // Sent by a client (SendEvent), not by the server: no change of the tree.
    if ((event->response_type & 0x80) != 0) return true;
    // Already in what the tree's reply showed.
    if (int32_t(event->full_sequence - readAt_) < 0) return true;
    bool placed = true;
    switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            if (e->parent != root_) break;
            // A new window is made on top of its siblings, unmapped.
            if (find(e->window) != nullptr) placed = false;
            putOnTop({e->window, false, bool(e->override_redirect), 0});
            changed_ = true;
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            if (e->event != root_) break;
            placed = find(e->window) != nullptr;
            remove(e->window);
            changed_ = true;
            break;
        }
        case XCB_MAP_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (e->event != root_) break;
            Child* child = find(e->window);
            if (child == nullptr) {
                placed = false;
                break;
            }
            child->mapped = true;
            child->overrideRedirect = e->override_redirect;
            child->client = 0;  // a manager puts a client into its frame before mapping it
            changed_ = true;
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
            if (e->event != root_) break;
            Child* child = find(e->window);
            if (child == nullptr) {
                placed = false;
                break;
            }
            child->mapped = false;
            changed_ = true;
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (e->event != root_) break;
            // Every configure tells the sibling just beneath, so it places the window
            // whether it was restacked or only moved.
            placed = restack(e->window,
                             e->above_sibling == XCB_NONE ? Place::Bottom : Place::AboveSibling,
                             e->above_sibling);
            if (Child* child = find(e->window)) child->overrideRedirect = e->override_redirect;
            changed_ = true;
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            if (e->event != root_) break;
            if (e->parent == root_) {
                // Onto the root (or within it): on top of its new siblings, unmapped (the
                // server unmaps a mapped window for the move and maps it again after).
                putOnTop({e->window, false, bool(e->override_redirect), 0});
            } else {
                placed = find(e->window) != nullptr;
                remove(e->window);
            }
            changed_ = true;
            break;
        }
        case XCB_CIRCULATE_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_circulate_notify_event_t*>(event);
            if (e->event != root_) break;
            placed = restack(e->window, e->place == XCB_PLACE_ON_TOP ? Place::Top : Place::Bottom);
            if (placed) changed_ = true;
            break;
        }
        default:
            break;  // GravityNotify and the rest: no change of order or map state
    }
    if (!placed) known_ = false;
    return placed;
}

}  // namespace pyon::x11
