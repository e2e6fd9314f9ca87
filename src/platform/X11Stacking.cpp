/*
 * Tells its listeners when the stacking of the program's shown windows may have changed, and
 * answers questions about the root and its children. A single TopLevelStackingWatch, owned by the
 * application, selects structure events on the managers' frames in watchTopLevels, sorts them in
 * nativeEventFilter and posts one tell for a burst of them. tell looks for the top-levels again if
 * a window was mapped or reparented, then calls the listeners. These are held as bare pointers, so
 * each must stop following before it is destroyed.
 */
#include "platform/X11Stacking.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace zelvo::platform {

// Null without a QGuiApplication or when Qt runs on another platform than X11, which the watch
// takes as nothing to follow. The connection stays Qt's own and must not be closed.
xcb_connection_t* x11ShownConnection() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

int x11ProgramScreen() {
    char* host = nullptr;
    int display = 0, screenNumber = 0;
    // A null name makes xcb read DISPLAY: ":0.1" gives screen 1, ":0" gives screen 0.
    if (!xcb_parse_display(nullptr, &host, &display, &screenNumber)) screenNumber = 0;
    std::free(host);
    return screenNumber;
}

xcb_window_t x11ProgramRoot(xcb_connection_t* connection) {
    // Worked out once, with the first connection passed; later calls get the same root whatever
    // connection they bring.
    static const xcb_window_t root = [connection] {
        const int screenNumber = x11ProgramScreen();
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // Stops at the last screen, so a number too high still gives a root: screen 3 asked of a
        // server with two ends at screen 1.
        for (int i = 0; i < screenNumber && screens.rem > 1; ++i) xcb_screen_next(&screens);
        return screens.data ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
    }();
    return root;
}

// Climbs one parent at a time, each a round trip, and gives the window itself when it already
// stands on the root. None means that a window on the way is gone or that the root was not reached
// within 16 levels.
xcb_window_t x11TopLevelOf(xcb_connection_t* connection, xcb_window_t window) {
    for (int depth = 0; depth < 16 && window != XCB_WINDOW_NONE; ++depth) {
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), std::free);
        if (!tree) return XCB_WINDOW_NONE;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

std::vector<xcb_window_t> x11StackingOrder(xcb_connection_t* connection) {
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, x11ProgramRoot(connection)), nullptr), std::free);
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The server lists children bottom to top. They lie inside the reply, so they are copied out
    // before it is freed; the list holds other programs' windows and unmapped ones too.
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

namespace {

constexpr const char* WatchName = "zelvo-x11-stacking-watch";

// Follows the top-levels of the program's shown windows. The events of a
// manager's frame are asked for here and go nowhere else: Qt has no window of
// that name.
class TopLevelStackingWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TopLevelStackingWatch(QObject* application) : QObject(application) {
        setObjectName(WatchName);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TopLevelStackingWatch() override {
        // A child of the application is destroyed when QCoreApplication has already ended, and
        // instance() is null by then.
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    static TopLevelStackingWatch* instance() {
        QCoreApplication* application = QCoreApplication::instance();
        // Made at the first call that needs it and found by its name afterwards, so there is one
        // filter for the application.
        if (!application || !x11ShownConnection()) return nullptr;
        QObject* named = application->findChild<QObject*>(WatchName, Qt::FindDirectChildrenOnly);
        if (auto* watch = dynamic_cast<TopLevelStackingWatch*>(named)) return watch;
        return new TopLevelStackingWatch(application);
    }

    void add(StackingListener& listener) {
        // A set, so a listener added twice is told once and one removal ends it.
        m_listeners.insert(&listener);
        watchTopLevels();
    }
    void remove(StackingListener& listener) { m_listeners.erase(&listener); }

    // Asks the X server to tell of the current top-levels of the program's shown windows.
    void watchTopLevels() {
        xcb_connection_t* connection = x11ShownConnection();
        if (!connection) return;
        // The clients are gathered afresh each time, while the frames stay until destroyed, so
        // that no frame is asked for twice.
        m_clients.clear();
        for (QWindow* shown : QGuiApplication::topLevelWindows()) {
            // The handle is tested first because winId() would create a native window for one that
            // has none.
            if (!shown->handle() || !shown->isVisible()) continue;
            const auto client = static_cast<xcb_window_t>(shown->winId());
            const xcb_window_t top = x11TopLevelOf(connection, client);
            if (top == XCB_WINDOW_NONE) continue;
            // Selecting events here would replace the mask Qt set on the same window, both using
            // one connection, and Qt would lose its input events.
            if (top == client) {
                // Qt hears of its own windows already.
                m_clients.insert(client);
                continue;
            }
            if (m_frames.count(top)) continue;
            const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
                xcb_request_check(connection,
                                  xcb_change_window_attributes_checked(connection, top, XCB_CW_EVENT_MASK, &mask)),
                std::free);
            // A frame that vanished meanwhile is not recorded, so the next call may try again.
            if (!error) m_frames.insert(top);
        }
    }

    // True keeps an event from Qt, which is right only for the frames' events. Those of the
    // program's own windows must pass on.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || m_listeners.empty()) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t window = XCB_WINDOW_NONE;
        bool restacked = false, framedAnew = false;
        // The high bit marks an event another client sent; without it both sorts reach the same
        // case.
        switch (event->response_type & ~0x80) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
            // An event told through the parent is skipped; window stays none and the filter ends
            // below without effect.
            if (configure->event != configure->window) break;
            window = configure->window;
            // A move alone leaves the stacking as it was.
            const auto known = m_under.find(window);
            // The first event for a window counts as a restack, since there is nothing to compare
            // it with. Later ones count only when the sibling beneath differs.
            restacked = known == m_under.end() || known->second != configure->above_sibling;
            m_under[window] = configure->above_sibling;
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* mapped = static_cast<const xcb_map_notify_event_t*>(message);
            if (mapped->event != mapped->window) break;
            window = mapped->window;
            // A mapped window may have come up anywhere in the stacking and in a new frame, so
            // both are assumed.
            restacked = framedAnew = true;
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* reparented = static_cast<const xcb_reparent_notify_event_t*>(message);
            window = reparented->event;
            restacked = framedAnew = reparented->event == reparented->window;
            break;
        }
        // Unmapping and gravity events set no flag; their window is read only so that those of a
        // frame are kept from Qt.
        case XCB_UNMAP_NOTIFY: window = static_cast<const xcb_unmap_notify_event_t*>(message)->event; break;
        case XCB_GRAVITY_NOTIFY: window = static_cast<const xcb_gravity_notify_event_t*>(message)->event; break;
        case XCB_CIRCULATE_NOTIFY: {
            const auto* circulated = static_cast<const xcb_circulate_notify_event_t*>(message);
            window = circulated->event;
            restacked = circulated->event == circulated->window;
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
            window = destroyed->event;
            // The server may give the id out again, and a new window must not inherit the old
            // one's sibling.
            m_under.erase(destroyed->window);
            if (destroyed->window == destroyed->event && m_frames.erase(destroyed->window)) return true;
            break;
        }
        default: return false;
        }
        const bool frame = m_frames.count(window) > 0;
        // A window of the program's that a manager frames or maps is a new top-level to follow.
        if (!frame && !m_clients.count(window) && !(framedAnew && ownsWindow(window))) return false;
        // Stays set until tell runs. framedAnew comes with restacked, so a tell is then already
        // posted or gets posted just below.
        if (framedAnew) m_topLevelsChanged = true;
        if (restacked && !m_telling) {
            // Told once Qt has handled what came with it, outside the event's dispatch.
            m_telling = true;
            QTimer::singleShot(0, this, [this] { tell(); });
        }
        return frame;
    }

private:
    // Finds a window just mapped or reparented, which watchTopLevels has not yet entered in
    // m_clients.
    static bool ownsWindow(xcb_window_t window) {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        return std::any_of(windows.begin(), windows.end(), [window](const QWindow* shown) {
            return shown->handle() && static_cast<xcb_window_t>(shown->winId()) == window;
        });
    }

    void tell() {
        // Cleared before the listeners run, so that a restack they cause posts another tell.
        m_telling = false;
        if (m_topLevelsChanged) {
            m_topLevelsChanged = false;
            watchTopLevels();
        }
        // A listener may end itself while told.
        const std::set<StackingListener*> listeners = m_listeners;
        // Goes through a copy, as a listener may remove itself or others; the look into
        // m_listeners skips those removed meanwhile.
        for (StackingListener* listener : listeners)
            if (m_listeners.count(listener)) listener->stackingChanged();
    }

    std::set<StackingListener*> m_listeners;
    // Managers' frames whose events were asked for with success; being listed here is what keeps
    // an event from Qt.
    std::set<xcb_window_t> m_frames;
    // The program's windows that stand on the root without a frame.
    std::set<xcb_window_t> m_clients;
    // The sibling each watched top-level was last told to lie on.
    std::map<xcb_window_t, xcb_window_t> m_under;
    bool m_telling = false;
    bool m_topLevelsChanged = false;
};

} // namespace

void followTheProgramsStacking(StackingListener& listener) {
    if (TopLevelStackingWatch* watch = TopLevelStackingWatch::instance()) watch->add(listener);
}

void stopFollowingTheProgramsStacking(StackingListener& listener) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    // Looked up without instance(), which would make a watch only to remove a listener from it.
    QObject* named = application->findChild<QObject*>(WatchName, Qt::FindDirectChildrenOnly);
    if (auto* watch = dynamic_cast<TopLevelStackingWatch*>(named)) watch->remove(listener);
}

void watchTheProgramsTopLevels() {
    if (TopLevelStackingWatch* watch = TopLevelStackingWatch::instance()) watch->watchTopLevels();
}

} // namespace zelvo::platform
