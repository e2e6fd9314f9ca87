/*
 * Reads from the X server's window tree whether a manager runs and what frame it put round a
 * client, with blocking requests on the given connection. frameWindowOf climbs from the client to
 * the root's child that holds it, and marginsOf measures how far that child reaches beyond the
 * client; x11FrameFromTree and X11FrameTree::read both rest on these two. The first keeps nothing,
 * while X11FrameTree remembers the last frame and margins by client and so reports only what is
 * new. A window may vanish between two requests, so a missing reply is an ordinary outcome here.
 */
#include "platform/X11ManagerTree.h"

#include "platform/X11Supported.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace zelvo::platform {

namespace {

// xcb hands replies and errors over as malloc'ed memory the caller must release, hence std::free
// and not delete.
template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The window's parent; none when it is gone (or is the root).
xcb_window_t parentOf(xcb_connection_t* connection, xcb_window_t window, xcb_window_t* root) {
    const Owned<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), std::free);
    // The root is left unwritten here, so callers start it as none.
    if (!tree) return XCB_WINDOW_NONE;
    *root = tree->root;
    return tree->parent;
}

// The root's child the client stands in, and the root; none when the client
// is the root's child itself or is gone.
xcb_window_t frameWindowOf(xcb_connection_t* connection, xcb_window_t client, xcb_window_t& root) {
    // For a client in window B, itself in window A on the root, below goes from the client to B to
    // A and stops there, A's parent being the root.
    xcb_window_t below = client, parent = parentOf(connection, client, &root);
    // A manager nests its frame a few windows deep at most.
    for (int depth = 0; parent != XCB_WINDOW_NONE && parent != root && depth < 16; ++depth) {
        below = parent;
        parent = parentOf(connection, below, &root);
    }
    // The climb may also end at a vanished window or at the depth limit, and then parent is not
    // the root. When the client itself is gone, parent and root are both none and so equal; only
    // the second test keeps the client from being returned as its own frame.
    return parent == root && below != client ? below : xcb_window_t(XCB_WINDOW_NONE);
}

// How far the frame window reaches beyond the client; none when either is gone.
std::optional<QMargins> marginsOf(xcb_connection_t* connection, xcb_window_t frame, xcb_window_t client,
                                  xcb_window_t root) {
    // All three requests go out before the first reply is awaited, so they cost one round trip,
    // not three.
    const xcb_get_geometry_cookie_t frameCookie = xcb_get_geometry(connection, frame);
    const xcb_get_geometry_cookie_t clientCookie = xcb_get_geometry(connection, client);
    // A client's geometry gives its place within its parent, so its origin is translated to the
    // root to be comparable with the frame's.
    const xcb_translate_coordinates_cookie_t onRootCookie = xcb_translate_coordinates(connection, client, root, 0, 0);
    const Owned<xcb_get_geometry_reply_t> outer(xcb_get_geometry_reply(connection, frameCookie, nullptr), std::free);
    const Owned<xcb_get_geometry_reply_t> inner(xcb_get_geometry_reply(connection, clientCookie, nullptr), std::free);
    const Owned<xcb_translate_coordinates_reply_t> onRoot(
        xcb_translate_coordinates_reply(connection, onRootCookie, nullptr), std::free);
    if (!outer || !inner || !onRoot) return std::nullopt;
    // The frame is the root's child: its place is on the root, its border outside its size.
    const int border = 2 * outer->border_width;
    return frameAround(QRect(outer->x, outer->y, outer->width + border, outer->height + border),
                       QRect(onRoot->dst_x, onRoot->dst_y, inner->width, inner->height));
}

} // namespace

bool x11RootRedirected(xcb_connection_t* connection, xcb_window_t root) {
    // all_event_masks joins what all clients selected on the root, so another client's redirection
    // shows in it.
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr), std::free);
    return attributes && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
}

xcb_window_t x11SelectionOwner(xcb_connection_t* connection, xcb_atom_t selection) {
    const Owned<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr), std::free);
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

// The mask replaces what this connection had selected on the window before; other clients'
// selections stay. It also brings the window's ConfigureNotify, which X11FrameTree needs for its
// frames.
bool x11WatchForItsEnd(xcb_connection_t* connection, xcb_window_t window) {
    if (window == XCB_WINDOW_NONE) return false;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // The checked request waits for the server's verdict, so a window already gone is known here
    // and not by a later stray error.
    const Owned<xcb_generic_error_t> error(
        xcb_request_check(connection,
                          xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask)),
        std::free);
    return !error;
}

bool x11ManagerTellsNoFrames(xcb_connection_t* connection, xcb_window_t root, bool ownsSelection) {
    const std::vector<xcb_atom_t> hints = x11SupportedHints(connection, root);
    if (hints.empty()) return !ownsSelection;
    // Asked only if the atom exists: when nobody has made it, the reply holds none, which no list
    // of hints contains, and the answer is true.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> extents(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, 18, "_NET_FRAME_EXTENTS"), nullptr),
        std::free);
    return !extents || std::find(hints.begin(), hints.end(), extents->atom) == hints.end();
}

QMargins frameAround(const QRect& frameOuter, const QRect& client) {
    // The far edges are taken as x + width, since QRect::right() lies one pixel short of that. A
    // frame at 100,100 of 802x602 round a client at 105,125 of 792x572 gives left 5, top 25, right
    // 902 - 897 = 5 and bottom 702 - 697 = 5.
    return QMargins(std::max(0, client.left() - frameOuter.left()), std::max(0, client.top() - frameOuter.top()),
                    std::max(0, (frameOuter.x() + frameOuter.width()) - (client.x() + client.width())),
                    std::max(0, (frameOuter.y() + frameOuter.height()) - (client.y() + client.height())));
}

std::optional<X11TreeFrame> x11FrameFromTree(xcb_connection_t* connection, xcb_window_t client) {
    xcb_window_t root = XCB_WINDOW_NONE;
    const xcb_window_t frame = frameWindowOf(connection, client, root);
    if (frame == XCB_WINDOW_NONE) return std::nullopt;
    const std::optional<QMargins> margins = marginsOf(connection, frame, client, root);
    if (!margins) return std::nullopt;
    return X11TreeFrame{frame, *margins};
}

std::optional<QMargins> X11FrameTree::read(xcb_connection_t* connection, xcb_window_t client) {
    xcb_window_t root = XCB_WINDOW_NONE;
    const xcb_window_t frame = frameWindowOf(connection, client, root);
    const auto known = m_frames.find(client);
    // Also true for a client not read before. If the watch on the new frame fails, the old entry
    // stays and the next read tries again.
    const bool anotherFrame = known == m_frames.end() || known->second.window != frame;
    // Told of the frame's changes from before it is read: none is missed.
    if (frame != XCB_WINDOW_NONE && anotherFrame && !x11WatchForItsEnd(connection, frame)) return std::nullopt;
    const std::optional<QMargins> margins =
        frame == XCB_WINDOW_NONE ? std::nullopt : marginsOf(connection, frame, client, root);
    // Forgotten, so that a later frame counts as new even with the same margins. The caller gets
    // the same none as when nothing changed.
    if (!margins) {
        m_frames.erase(client);
        return std::nullopt;
    }
    if (!anotherFrame && known->second.margins == *margins) return std::nullopt;
    m_frames[client] = X11TreeFrame{frame, *margins};
    return margins;
}

xcb_window_t X11FrameTree::clientOf(xcb_window_t frame) const {
    // The map goes by client, so a frame is found by looking through the values.
    const auto found = std::find_if(m_frames.begin(), m_frames.end(),
                                    [&](const auto& known) { return known.second.window == frame; });
    return found != m_frames.end() ? found->first : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace zelvo::platform
