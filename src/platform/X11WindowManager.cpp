#include "platform/X11WindowManager.h"

#include <QCoreApplication>
#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <xcb/xfixes.h>

#include <algorithm>
#include <fstream>
#include <cstdlib>
#include <memory>

namespace zelvo::platform {

namespace {

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

constexpr char WatchName[] = "zelvo-desktop-watch";

// Has the X server tell when the window is destroyed; false when it is gone already.
bool watchForItsEnd(xcb_connection_t* connection, xcb_window_t window) {
    if (window == XCB_WINDOW_NONE) return false;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const Owned<xcb_generic_error_t> error(
        xcb_request_check(connection, xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask)),
        std::free);
    return !error;
}

xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection) {
    const Owned<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr), std::free);
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

// Whether a client holds the redirection of the root's children: the X server
// lets only one hold it, and a manager must, whether or not it owns the
// selection or names itself (twm, fluxbox, spectrwm do neither).
bool rootRedirected(xcb_connection_t* connection, xcb_window_t root) {
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr), std::free);
    return attributes && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
}

// The request's sequence number.
std::uint32_t sendToTheManager(const X11Screen& x, xcb_window_t window, X11Atom type, std::array<std::uint32_t, 5> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = (*x.atoms)[type];
    std::copy(data.begin(), data.end(), message.data.data32);
    return xcb_send_event(x.connection, 0, x.root,
                          XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                          reinterpret_cast<const char*>(&message))
        .sequence;
}

QRect outerOf(int x, int y, int width, int height, int border) { return QRect(x, y, width + 2 * border, height + 2 * border); }

} // namespace

DesktopWatch* DesktopWatch::instance() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication*>(application)) return nullptr;
    QObject* named = application->findChild<QObject*>(WatchName, Qt::FindDirectChildrenOnly);
    if (auto* watch = dynamic_cast<DesktopWatch*>(named)) return watch;
    std::unique_ptr<std::ostream> log;
    if (const char* file = std::getenv("ZELVO_X11_FACTS"); file && *file)
        log = std::make_unique<std::ofstream>(file, std::ios::app);
    // A connection of its own to the X server Qt shows on.
    X11Screen x = x11Screen();
    std::shared_ptr<xcb_connection_t> own;
    if (x.connection) {
        own.reset(xcb_connect(nullptr, nullptr), xcb_disconnect);
        if (xcb_connection_has_error(own.get())) own.reset();
    }
    x.connection = own.get();
    auto* watch = new DesktopWatch(application, x, log.get());
    watch->m_ownLog = std::move(log);
    watch->m_ownConnection = own;
    watch->setObjectName(WatchName);
    if (own) {
        auto* readable = new QSocketNotifier(xcb_get_file_descriptor(own.get()), QSocketNotifier::Read, watch);
        QObject::connect(readable, &QSocketNotifier::activated, watch, [watch] { watch->read(); });
        watch->read();
    }
    return watch;
}

DesktopWatch::DesktopWatch(QObject* parent, const X11Screen& x, std::ostream* log)
    : QObject(parent), m_x(x), m_log(log) {
    if (!onX()) return;
    xcb_connection_t* connection = m_x.connection;
    // Every change of the root's children, besides the root's properties Qt
    // listens to (the connection's mask on the root is one, and only grows).
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, m_x.root), nullptr),
        std::free);
    const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE |
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, m_x.root, XCB_CW_EVENT_MASK, &mask);
    // The root's children as they stand, bottom to top; from now on their changes are told.
    const Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, m_x.root), nullptr),
                                             std::free);
    const xcb_window_t* children = tree ? xcb_query_tree_children(tree.get()) : nullptr;
    for (int i = 0; tree && i < xcb_query_tree_children_length(tree.get()); ++i) {
        const Owned<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr), std::free);
        const Owned<xcb_get_window_attributes_reply_t> child(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr),
            std::free);
        if (!geometry || !child) continue;
        m_record.take({DesktopFact::TopCreated, children[i], 0, 0,
                       outerOf(geometry->x, geometry->y, geometry->width, geometry->height, geometry->border_width),
                       geometry->border_width, child->override_redirect != 0});
        if (child->map_state != XCB_MAP_STATE_UNMAPPED) m_record.take({DesktopFact::TopMapped, children[i]});
    }
    // The X server tells who owns the manager selection: a manager that takes
    // the desktop owns it (not every manager announces itself to the program's
    // mask: openbox does not), and one that ends, killed or not, leaves it.
    const xcb_atom_t selection = (*m_x.atoms)[X11Atom::ManagerSelection];
    m_owner = selectionOwner(connection, selection);
    if (!watchForItsEnd(connection, m_owner)) m_owner = XCB_WINDOW_NONE;
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        m_xfixesEvents = xfixes->first_event;
        const Owned<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 1, 0), nullptr), std::free);
        xcb_xfixes_select_selection_input(connection, m_x.root, selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    }
    beginTurn(m_owner != XCB_WINDOW_NONE || rootRedirected(connection, m_x.root), 0);
    xcb_flush(connection);
}

DesktopWatch::~DesktopWatch() = default;

void DesktopWatch::read() {
    m_readPosted = false;
    if (!onX()) return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_x.connection)) {
        handle(event);
        std::free(event);
    }
}

void DesktopWatch::readLater() {
    // Events that came with the replies of its own round trips wait in the
    // connection's queue, which the socket tells nothing of.
    xcb_flush(m_x.connection);
    if (std::exchange(m_readPosted, true) || !m_ownConnection) return;
    QMetaObject::invokeMethod(this, [this] { read(); }, Qt::QueuedConnection);
}

PlacedWindow& DesktopWatch::follow(XId client, bool frameless) {
    if (onX() && !m_record.window(client)) {
        // Qt makes its windows on its own connection: the X server knows the
        // window once it has handled Qt's requests so far. Told from before
        // Qt maps it: the server has the ask once the answer is in.
        if (xcb_connection_t* qt = x11Screen().connection)
            std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        std::free(xcb_request_check(m_x.connection, xcb_change_window_attributes_checked(m_x.connection, client,
                                                                                           XCB_CW_EVENT_MASK, &mask)));
        m_record.add(client, frameless);
        if (m_log)
            *m_log << "program 0x" << std::hex << client << std::dec << ' '
                   << x11Text(m_x.connection, client, (*m_x.atoms)[X11Atom::WmName], (*m_x.atoms)[X11Atom::Utf8String]) << '\n';
        readNow(client);
        readLater();
    }
    return m_record.add(client, frameless);
}

void DesktopWatch::readNow(XId client) {
    // A window Qt made anew behind the widget's back (it does so for a window
    // kept above as it shows it) may be mapped and taken up before it is
    // followed: what the X server holds of it now.
    const Owned<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_x.connection, xcb_query_tree(m_x.connection, client), nullptr), std::free);
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_x.connection, xcb_get_window_attributes(m_x.connection, client), nullptr),
        std::free);
    const Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_x.connection, xcb_get_geometry(m_x.connection, client), nullptr), std::free);
    if (!tree || !attributes || !geometry) return;
    const X11Atoms& atoms = *m_x.atoms;
    const PlacedWindow& window = *m_record.window(client);
    if (tree->parent != m_x.root) {
        DesktopFact reparented{DesktopFact::Reparented, client, tree->parent, topLevelOf(tree->parent)};
        reparented.rect = onScreen(window, tree->parent, QRect(geometry->x, geometry->y, geometry->width, geometry->height));
        take(reparented);
    }
    take({DesktopFact::Shown, client, 0, 0, {}, 0, attributes->map_state != XCB_MAP_STATE_UNMAPPED});
    const std::vector<std::uint32_t> state = x11Values(m_x.connection, client, atoms[X11Atom::WmState], atoms[X11Atom::WmState]);
    if (!state.empty()) take({DesktopFact::State, client, 0, 0, {}, 0, state[0] == 1 || state[0] == 3});
    DesktopFact extents{DesktopFact::Extents, client};
    extents.values = x11Values(m_x.connection, client, atoms[X11Atom::FrameExtents], XCB_ATOM_CARDINAL);
    if (!extents.values.empty()) take(extents);
    // Where it stands, as its manager told it then.
    if (tree->parent != m_x.root) take({DesktopFact::Configured, client, 0, 0, window.onScreen, 0, true});
}

void DesktopWatch::take(const DesktopFact& fact) {
    const std::vector<DesktopRecord::Change> changes = m_record.take(fact);
    if (m_log) {
        *m_log << factText(fact) << '\n';
        for (const DesktopRecord::Change& change : changes)
            if (change.what != DesktopRecord::Change::Stacking)
                *m_log << "#   -> " << DesktopRecord::nameOf(change.what) << std::hex << " 0x" << change.window << std::dec
                       << '\n';
        m_log->flush();
    }
    // A listener may stop listening while told.
    for (const DesktopRecord::Change& change : changes)
        for (DesktopListener* listener : std::vector<DesktopListener*>(m_listeners))
            if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
                listener->desktopChanged(change);
}

void DesktopWatch::beginTurn(bool runs, std::uint32_t sequence) {
    m_namedThisTurn = false;
    take({DesktopFact::Turn, 0, m_owner, 0, {}, 0, runs, false, sequence});
    readSupported();
    tellName();
}

void DesktopWatch::managerSeen(bool takesUp, std::uint32_t sequence) {
    // A manager that owns the selection has its turns told by it; a window
    // withdrawn goes back to the root while its manager runs on.
    if (m_owner != XCB_WINDOW_NONE || takesUp == m_record.managerRuns() ||
        selectionOwner(m_x.connection, (*m_x.atoms)[X11Atom::ManagerSelection]) != XCB_WINDOW_NONE)
        return;
    if (rootRedirected(m_x.connection, m_x.root) == takesUp) beginTurn(takesUp, sequence);
}

void DesktopWatch::readSupported() {
    // What a manager that ended left on the root counts for nothing: the list
    // counts while the check window names itself.
    const X11Atoms& atoms = *m_x.atoms;
    const std::vector<std::uint32_t> check =
        x11Values(m_x.connection, m_x.root, atoms[X11Atom::SupportingWmCheck], XCB_ATOM_WINDOW);
    const bool running = !check.empty() && check[0] != XCB_WINDOW_NONE &&
                         x11Values(m_x.connection, check[0], atoms[X11Atom::SupportingWmCheck], XCB_ATOM_WINDOW) ==
                             std::vector<std::uint32_t>{check[0]};
    DesktopFact fact{DesktopFact::Supported};
    for (const std::uint32_t atom :
         running ? x11Values(m_x.connection, m_x.root, atoms[X11Atom::Supported], XCB_ATOM_ATOM) : std::vector<std::uint32_t>())
        if (X11Atom hint{}; atoms.known(atom, hint)) fact.values.push_back(static_cast<std::uint32_t>(hint));
    take(fact);
}

void DesktopWatch::tellName() {
    const X11Atoms& atoms = *m_x.atoms;
    const std::vector<std::uint32_t> check =
        x11Values(m_x.connection, m_x.root, atoms[X11Atom::SupportingWmCheck], XCB_ATOM_WINDOW);
    // None names itself while one gives the desktop up to the next; a manager
    // may write its check window anew while it runs. One that comes names
    // itself before or after it has taken the selection (mutter before, while
    // the manager it replaces still runs): a name is the manager's whose turn
    // it is, the first since its turn began.
    if (check.empty() || check[0] == XCB_WINDOW_NONE || check[0] == m_check || m_namedThisTurn) return;
    if (x11Values(m_x.connection, check[0], atoms[X11Atom::SupportingWmCheck], XCB_ATOM_WINDOW) != check) return;
    m_check = check[0];
    m_namedThisTurn = true;
    DesktopFact fact{DesktopFact::Named};
    fact.text = x11Text(m_x.connection, m_check, atoms[X11Atom::WmName], atoms[X11Atom::Utf8String]);
    if (!fact.text.empty()) take(fact);
}

XId DesktopWatch::topLevelOf(XId window) {
    // A manager nests a client a few windows deep in its frame at most.
    for (int depth = 0; depth < 16 && window != XCB_WINDOW_NONE; ++depth) {
        if (m_record.topLevel(window)) return window;
        const Owned<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_x.connection, xcb_query_tree(m_x.connection, window), nullptr), std::free);
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return tree ? window : 0;
        window = tree->parent;
    }
    return 0;
}

QRect DesktopWatch::onScreen(const PlacedWindow& window, XId parent, const QRect& inParent) {
    if (parent == 0 || parent == m_x.root) return inParent;
    if (const TopLevel* frame = m_record.topLevel(parent))
        return inParent.translated(frame->outer.topLeft() + QPoint(frame->border, frame->border));
    // Deeper in the frame (kwin's and icewm's): where the X server has it now.
    const Owned<xcb_translate_coordinates_reply_t> place(
        xcb_translate_coordinates_reply(m_x.connection, xcb_translate_coordinates(m_x.connection, window.client, m_x.root, 0, 0),
                                        nullptr),
        std::free);
    return place ? QRect(QPoint(place->dst_x, place->dst_y), inParent.size()) : window.onScreen;
}

void DesktopWatch::handle(const xcb_generic_event_t* event) {
    const void* message = event;
    const std::uint8_t kind = event->response_type & ~0x80;
    const X11Atoms& atoms = *m_x.atoms;
    DesktopFact fact;
    fact.sequence = event->full_sequence;
    if (m_xfixesEvents && kind == m_xfixesEvents + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto* selection = static_cast<const xcb_xfixes_selection_notify_event_t*>(message);
        if (selection->selection != atoms[X11Atom::ManagerSelection] || selection->owner == m_owner) return;
        const xcb_window_t before = std::exchange(m_owner, selection->owner);
        m_leaving = XCB_WINDOW_NONE;
        if (selection->subtype != XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ||
            !watchForItsEnd(m_x.connection, m_owner)) {
            // The manager ended, or gave the desktop up to nobody.
            m_owner = XCB_WINDOW_NONE;
            beginTurn(false, fact.sequence);
        } else if (before != XCB_WINDOW_NONE) {
            // The manager before leaves the desktop: the windows it lets go and
            // what it writes as it goes are its own. Its turn is over once its
            // window is destroyed (what the new one waits for too).
            m_leaving = before;
            take({DesktopFact::Leaving});
        } else {
            beginTurn(true, fact.sequence);
        }
        return;
    }
    switch (kind) {
    case XCB_CREATE_NOTIFY: {
        const auto* created = static_cast<const xcb_create_notify_event_t*>(message);
        if (created->parent != m_x.root) break;
        fact = {DesktopFact::TopCreated, created->window, 0, 0,
                outerOf(created->x, created->y, created->width, created->height, created->border_width),
                created->border_width, created->override_redirect != 0, false, event->full_sequence};
        take(fact);
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        if (destroyed->event == m_x.root) take({DesktopFact::TopDestroyed, destroyed->window, 0, 0, {}, 0, false, false, fact.sequence});
        if (destroyed->window == m_leaving && m_leaving != XCB_WINDOW_NONE && destroyed->event == destroyed->window) {
            m_leaving = XCB_WINDOW_NONE;
            beginTurn(true, fact.sequence);
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
        const QRect rect(configure->x, configure->y, configure->width, configure->height);
        if (configure->event == m_x.root && configure->window != m_x.root) {
            fact = {DesktopFact::TopConfigured, configure->window, configure->above_sibling, 0,
                    outerOf(rect.x(), rect.y(), rect.width(), rect.height(), configure->border_width),
                    configure->border_width, configure->override_redirect != 0, false, event->full_sequence};
            take(fact);
        } else if (const PlacedWindow* window = m_record.window(configure->window);
                   window && configure->event == configure->window) {
            // A manager's own report (sent) is on the screen; the X server's is in the parent.
            const bool sent = (event->response_type & 0x80) != 0;
            fact = {DesktopFact::Configured, configure->window, 0, 0,
                    sent ? rect : onScreen(*window, window->parent, rect), 0, sent, false, event->full_sequence};
            take(fact);
        }
        break;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY: {
        // The window before the event in both: the one it is told to, then the one mapped.
        const auto* mapped = static_cast<const xcb_map_notify_event_t*>(message);
        if (mapped->event == mapped->window && m_record.window(mapped->window))
            take({DesktopFact::Shown, mapped->window, 0, 0, {}, 0, kind == XCB_MAP_NOTIFY, false, fact.sequence});
        if (mapped->event != m_x.root) break;
        take({kind == XCB_MAP_NOTIFY ? DesktopFact::TopMapped : DesktopFact::TopUnmapped, mapped->window, 0, 0, {}, 0,
              kind == XCB_MAP_NOTIFY && mapped->override_redirect, false, fact.sequence});
        break;
    }
    case XCB_CIRCULATE_NOTIFY: {
        const auto* circulated = static_cast<const xcb_circulate_notify_event_t*>(message);
        if (circulated->event == m_x.root)
            take({DesktopFact::TopCirculated, circulated->window, 0, 0, {}, 0, circulated->place == XCB_PLACE_ON_TOP, false,
                  fact.sequence});
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto* reparent = static_cast<const xcb_reparent_notify_event_t*>(message);
        const bool ontoTheRoot = reparent->parent == m_x.root;
        if (reparent->event == m_x.root) {
            fact = {DesktopFact::TopReparented, reparent->window, 0, 0, {}, 0, ontoTheRoot, false, event->full_sequence};
            if (ontoTheRoot) {
                const Owned<xcb_get_geometry_reply_t> geometry(
                    xcb_get_geometry_reply(m_x.connection, xcb_get_geometry(m_x.connection, reparent->window), nullptr),
                    std::free);
                const Owned<xcb_get_window_attributes_reply_t> attributes(
                    xcb_get_window_attributes_reply(m_x.connection,
                                                    xcb_get_window_attributes(m_x.connection, reparent->window), nullptr),
                    std::free);
                if (geometry)
                    fact.rect = outerOf(reparent->x, reparent->y, geometry->width, geometry->height, geometry->border_width);
                fact.mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
            }
            take(fact);
        }
        const PlacedWindow* window = m_record.window(reparent->window);
        if (!window || reparent->event != reparent->window) break;
        managerSeen(!ontoTheRoot, event->full_sequence);
        const XId frame = ontoTheRoot ? 0 : topLevelOf(reparent->parent);
        fact = {DesktopFact::Reparented, reparent->window, ontoTheRoot ? 0 : reparent->parent, frame};
        fact.rect = onScreen(*window, fact.other, QRect(QPoint(reparent->x, reparent->y), window->onScreen.size()));
        fact.sequence = event->full_sequence;
        take(fact);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        X11Atom name{};
        if (!atoms.known(change->atom, name)) break;
        if (change->window == m_x.root) {
            if (name == X11Atom::Supported || name == X11Atom::SupportingWmCheck) readSupported();
            if (name == X11Atom::SupportingWmCheck) tellName();
            break;
        }
        if (!m_record.window(change->window)) break;
        const bool deleted = change->state == XCB_PROPERTY_DELETE;
        const auto values = [&](xcb_atom_t type) {
            return deleted ? std::vector<std::uint32_t>() : x11Values(m_x.connection, change->window, change->atom, type);
        };
        fact.window = change->window;
        if (name == X11Atom::WmState) {
            const std::vector<std::uint32_t> state = values(atoms[X11Atom::WmState]);
            // Normal or iconic; withdrawn (0) is no manager's.
            fact.kind = DesktopFact::State;
            fact.flag = !state.empty() && (state[0] == 1 || state[0] == 3);
            if (fact.flag) managerSeen(true, fact.sequence);
        } else if (name == X11Atom::FrameExtents) {
            fact.kind = DesktopFact::Extents;
            fact.values = values(XCB_ATOM_CARDINAL);
        } else if (name == X11Atom::NetWmState) {
            const std::vector<std::uint32_t> states = values(XCB_ATOM_ATOM);
            fact.kind = DesktopFact::NetState;
            fact.flag = std::find(states.begin(), states.end(), atoms[X11Atom::StateAbove]) != states.end();
        } else {
            break;
        }
        take(fact);
        break;
    }
    default: break;
    }
}

// --- the program's requests --------------------------------------------------------------

void DesktopWatch::askPlace(XId client, const QRect& rect) {
    DesktopFact fact{DesktopFact::Asked, client};
    fact.rect = rect;
    // Off X nobody answers but who plays the manager.
    fact.sequence = ++m_requestsOffX;
    if (onX()) {
        const std::uint32_t place[] = {static_cast<std::uint32_t>(rect.x()), static_cast<std::uint32_t>(rect.y())};
        fact.sequence = xcb_configure_window(m_x.connection, client, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place).sequence;
        readLater();
    }
    take(fact);
}

std::uint32_t DesktopWatch::askRestack(XId client, XId sibling) {
    if (!onX()) return 0;
    std::uint32_t sequence = 0;
    if (m_record.lists(X11Atom::RestackWindow) && sibling != 0) {
        sequence = sendToTheManager(m_x, client, X11Atom::RestackWindow, {1, sibling, XCB_STACK_MODE_ABOVE, 0, 0});
    } else {
        // Redirected to the manager as a ConfigureRequest; with none, the X
        // server restacks it at once.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        sequence = xcb_configure_window(m_x.connection, client, XCB_CONFIG_WINDOW_STACK_MODE, &above).sequence;
    }
    readLater();
    return sequence;
}

void DesktopWatch::askState(XId client, bool add, X11Atom state, X11Atom other) {
    if (!onX()) return;
    const X11Atoms& atoms = *m_x.atoms;
    sendToTheManager(m_x, client, X11Atom::NetWmState,
                     {add ? 1u : 0u, atoms[state], other == X11Atom::Count ? 0 : atoms[other], 1, 0});
    readLater();
}

void DesktopWatch::askToRestoreTo(XId client, const QRect& rect) {
    if (!onX()) return;
    askState(client, false, X11Atom::StateMaximisedVertically, X11Atom::StateMaximisedHorizontally);
    const std::uint32_t place[] = {static_cast<std::uint32_t>(rect.x()), static_cast<std::uint32_t>(rect.y()),
                                   static_cast<std::uint32_t>(rect.width()), static_cast<std::uint32_t>(rect.height())};
    xcb_configure_window(m_x.connection, client,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         place);
    askState(client, true, X11Atom::StateMaximisedVertically, X11Atom::StateMaximisedHorizontally);
}

void DesktopWatch::setUserTime(XId client, std::uint32_t time) {
    if (!onX()) return;
    const X11Atoms& atoms = *m_x.atoms;
    const std::vector<std::uint32_t> named =
        x11Values(m_x.connection, client, atoms[X11Atom::UserTimeWindow], XCB_ATOM_WINDOW);
    xcb_change_property(m_x.connection, XCB_PROP_MODE_REPLACE, named.empty() || !named[0] ? client : named[0],
                        atoms[X11Atom::UserTime], XCB_ATOM_CARDINAL, 32, 1, &time);
    readLater();
}

void DesktopWatch::setUrgent(XId client) {
    if (!onX()) return;
    // It stands while the window does: it holds alarms the navigator has not acknowledged.
    constexpr std::uint32_t Urgency = 1u << 8;
    std::vector<std::uint32_t> hints = x11Values(m_x.connection, client, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    hints.resize(std::max<std::size_t>(hints.size(), 9), 0);
    if (hints[0] & Urgency) return;
    hints[0] |= Urgency;
    xcb_change_property(m_x.connection, XCB_PROP_MODE_REPLACE, client, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    readLater();
}

void DesktopWatch::tellThePlace(XId client, const std::optional<QRect>& place, bool asking) {
    // Told once: each follow of the chart tells every window's place again.
    const auto told = place ? std::optional(std::pair(*place, asking)) : std::nullopt;
    if (PlacedWindow* window = m_record.window(client)) {
        if (window->toldPlace == told) return;
        window->toldPlace = told;
    }
    if (!onX()) return;
    const xcb_atom_t property = (*m_x.atoms)[X11Atom::ProgramPlace];
    if (!place) {
        xcb_delete_property(m_x.connection, client, property);
    } else {
        const std::uint32_t values[] = {static_cast<std::uint32_t>(place->x()), static_cast<std::uint32_t>(place->y()),
                                        static_cast<std::uint32_t>(place->width()),
                                        static_cast<std::uint32_t>(place->height()), asking ? 1u : 0u};
        xcb_change_property(m_x.connection, XCB_PROP_MODE_REPLACE, client, property, XCB_ATOM_CARDINAL, 32, 5, values);
    }
    readLater();
}

// --- for the program's windows ------------------------------------------------------------------

XId x11WindowOf(QWidget& window) {
    if (!window.windowHandle() || !window.windowHandle()->handle()) {
        // winId() marks the window native, and by Qt's rule for siblings a
        // native window owned by the main window would make every child widget
        // of the main window native too: the chart would be a window of its
        // own, over whatever another program draws into the main window and
        // painted whole where only a part changed.
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        window.winId();
    }
    return window.windowHandle() ? static_cast<XId>(window.windowHandle()->winId()) : 0;
}

QWidget* x11ShownWidget(XId window) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowHandle() && top->windowHandle()->handle() &&
            static_cast<XId>(top->windowHandle()->winId()) == window)
            return top;
    return nullptr;
}

std::string x11WindowManagerName() {
    DesktopWatch* watch = DesktopWatch::instance();
    return watch && watch->onX() ? watch->record().managerName() : std::string();
}

void askToKeepAbove(WId window) {
    DesktopWatch* watch = DesktopWatch::instance();
    if (!watch) return;
    if (watch->record().lists(X11Atom::StateAbove))
        watch->askState(static_cast<XId>(window), true, X11Atom::StateAbove);
    else
        watch->askRestack(static_cast<XId>(window), 0);
}

void askToRestoreTo(WId window, const QRect& client) {
    if (DesktopWatch* watch = DesktopWatch::instance()) watch->askToRestoreTo(static_cast<XId>(window), client);
}

void keepAboveWithoutActivating(QWidget& window) {
    DesktopWatch* watch = DesktopWatch::instance();
    if (!watch || !watch->onX() || !watch->record().managerRuns()) {
        if (window.isVisible()) window.raise();
        return;
    }
    QWindow* handle = window.windowHandle();
    // A native window made before it shows would be made anew as it does:
    // it is made then, kept above from its first mapping.
    if (handle && handle->handle() && !handle->isVisible() && !handle->flags().testFlag(Qt::WindowStaysOnTopHint))
        handle->destroy();
    const bool created = handle && handle->handle();
    if (created) watch->setUserTime(x11WindowOf(window), 0);
    // Set on the widget and its native window as they stand: through the
    // widget's own setter the window would be withdrawn and mapped anew. A
    // native window made later takes the widget's flags; Qt tells the manager
    // of the state when the window is mapped, and of a change while it is.
    const bool kept = handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint);
    if (!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        window.overrideWindowFlags(window.windowFlags() | Qt::WindowStaysOnTopHint);
    if (handle && !kept) handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
    // Kept already: the manager is asked again, whatever it made of it since.
    if (kept && created && handle->isVisible()) askToKeepAbove(x11WindowOf(window));
}

} // namespace zelvo::platform
