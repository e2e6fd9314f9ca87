#include "platform/X11InSight.h"

#include "platform/X11Stacking.h"
#include "platform/X11Supported.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zelvo::platform {

namespace {

xcb_connection_t* shownConnection() { return x11ShownConnection(); }

xcb_window_t programRoot(xcb_connection_t* connection) { return x11ProgramRoot(connection); }

// The two atoms of keeping above, interned once for the connection.
struct KeepAboveAtoms {
    xcb_atom_t state = XCB_ATOM_NONE, above = XCB_ATOM_NONE;
};
const KeepAboveAtoms& keepAboveAtoms(xcb_connection_t* connection) {
    static const KeepAboveAtoms atoms{x11Atom(connection, "_NET_WM_STATE"),
                                      x11Atom(connection, "_NET_WM_STATE_ABOVE")};
    return atoms;
}

// The 32-bit values of a window's property; empty when it has none.
std::vector<std::uint32_t> propertyCardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                     xcb_atom_t type) {
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 256), nullptr),
        std::free);
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

} // namespace

bool managerOffersKeepAbove() {
    xcb_connection_t* connection = shownConnection();
    return connection && x11ManagerSupports(connection, programRoot(connection), keepAboveAtoms(connection).above);
}

bool keptAboveByManager(WId window) {
    xcb_connection_t* connection = shownConnection();
    if (!connection || !window) return false;
    const KeepAboveAtoms& atom = keepAboveAtoms(connection);
    const std::vector<std::uint32_t> states =
        propertyCardinals(connection, static_cast<xcb_window_t>(window), atom.state, XCB_ATOM_ATOM);
    return std::find(states.begin(), states.end(), atom.above) != states.end();
}

void askToRaise(WId window) {
    xcb_connection_t* connection = shownConnection();
    if (!connection || !window) return;
    // Sent as the client's own request: a manager redirects it to itself and
    // decides, and without one the window system restacks it at once.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection, static_cast<xcb_window_t>(window), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(connection);
}

namespace {

xcb_window_t topLevelOf(xcb_connection_t* connection, xcb_window_t window) {
    return x11TopLevelOf(connection, window);
}

// The program's shown top-level windows that should never lie over the
// window: neither modal (a question the navigator must answer) nor kept on
// top themselves.
std::vector<xcb_window_t> ownWindowsBelow(xcb_connection_t* connection, const QWidget& window) {
    std::vector<xcb_window_t> own;
    const QWindow* itself = window.windowHandle();
    for (QWindow* other : QGuiApplication::topLevelWindows()) {
        if (other == itself || !other->handle() || !other->isVisible()) continue;
        if (other->modality() != Qt::NonModal || other->flags().testFlag(Qt::WindowStaysOnTopHint)) continue;
        const Qt::WindowType type = other->type();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen) continue;
        own.push_back(topLevelOf(connection, static_cast<xcb_window_t>(other->winId())));
    }
    return own;
}

struct StackBox {
    int x = 0, y = 0, width = 0, height = 0;
};

std::optional<StackBox> stackBoxOf(xcb_connection_t* connection, xcb_get_geometry_cookie_t cookie) {
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, cookie, nullptr), std::free);
    if (!geometry) return std::nullopt;
    const int border = 2 * geometry->border_width;
    return StackBox{geometry->x, geometry->y, geometry->width + border, geometry->height + border};
}

} // namespace

double shareInSight(const QWidget& window, bool ownWindowsOnly) {
    xcb_connection_t* connection = shownConnection();
    if (!connection || !window.windowHandle() || !window.windowHandle()->handle()) return 1.0;
    const xcb_window_t top = topLevelOf(connection, static_cast<xcb_window_t>(window.winId()));
    if (top == XCB_WINDOW_NONE) return 1.0;
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, programRoot(connection)), nullptr), std::free);
    if (!tree) return 1.0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Bottom to top: the ones after the window's lie over it.
    const int at = static_cast<int>(std::find(children, children + count, top) - children);
    const std::optional<StackBox> itself = stackBoxOf(connection, xcb_get_geometry(connection, top));
    if (at >= count || !itself || itself->width <= 0 || itself->height <= 0) return 1.0;
    const std::vector<xcb_window_t> own = ownWindowsOnly ? ownWindowsBelow(connection, window) : std::vector<xcb_window_t>();
    std::vector<xcb_window_t> above;
    for (int i = at + 1; i < count; ++i)
        if (!ownWindowsOnly || std::find(own.begin(), own.end(), children[i]) != own.end()) above.push_back(children[i]);
    std::vector<xcb_get_window_attributes_cookie_t> attributeAsks;
    std::vector<xcb_get_geometry_cookie_t> geometryAsks;
    for (const xcb_window_t other : above) {
        attributeAsks.push_back(xcb_get_window_attributes(connection, other));
        geometryAsks.push_back(xcb_get_geometry(connection, other));
    }
    std::vector<bool> covered(static_cast<std::size_t>(itself->width) * itself->height, false);
    for (std::size_t i = 0; i < above.size(); ++i) {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection, attributeAsks[i], nullptr), std::free);
        const std::optional<StackBox> box = stackBoxOf(connection, geometryAsks[i]);
        // A menu or a tooltip (override-redirect) goes by itself; an input-only
        // or unmapped window shows nothing.
        if (!attributes || !box || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT || attributes->override_redirect)
            continue;
        const int left = std::max(box->x, itself->x) - itself->x;
        const int right = std::min(box->x + box->width, itself->x + itself->width) - itself->x;
        const int top = std::max(box->y, itself->y) - itself->y;
        const int bottom = std::min(box->y + box->height, itself->y + itself->height) - itself->y;
        for (int y = top; y < bottom; ++y)
            std::fill(covered.begin() + static_cast<std::ptrdiff_t>(y) * itself->width + std::max(left, 0),
                      covered.begin() + static_cast<std::ptrdiff_t>(y) * itself->width + std::max(right, left), true);
    }
    const auto hidden = std::count(covered.begin(), covered.end(), true);
    return 1.0 - static_cast<double>(hidden) / static_cast<double>(covered.size());
}

namespace {

// Sets the urgency hint of the window's WM_HINTS (ICCCM 4.1.2.4), the one
// way of asking for the navigator's attention that managers without the
// newer hints know too. It stands while the window does: it holds alarms the
// navigator has not acknowledged.
void setUrgencyHint(xcb_connection_t* connection, xcb_window_t window) {
    constexpr std::uint32_t Urgency = 1u << 8;
    std::vector<std::uint32_t> hints = propertyCardinals(connection, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    hints.resize(std::max<std::size_t>(hints.size(), 9), 0);
    if (hints[0] & Urgency) return;
    hints[0] |= Urgency;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(connection);
}

// How long a manager may take to restack a window it was asked to before
// the window is taken as not raised: only a safety net, the manager's own
// restack ends the wait.
constexpr std::chrono::milliseconds RaiseAnswerLimit{400};

// Withdraws the shown window and maps it anew, taking no keys as it comes:
// a manager gives the keys to the windows it maps unless they refuse them,
// and some (herbstluftwm, sway) hand them on a while after the window shows.
// It takes keys again once the navigator turns to it (presses a button on it).
void mapAnewWithoutKeys(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (!handle) return;
    const bool refusedBefore = window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
    if (!refusedBefore) {
        window.overrideWindowFlags(window.windowFlags() | Qt::WindowDoesNotAcceptFocus);
        handle->setFlags(handle->flags() | Qt::WindowDoesNotAcceptFocus);
    }
    window.hide();
    window.show();
    if (refusedBefore) return;
    class TakesKeysOnceTurnedTo : public QObject {
    public:
        TakesKeysOnceTurnedTo(QWidget& shown, QWindow& native) : QObject(&native), m_shown(&shown) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonPress) {
                auto* native = static_cast<QWindow*>(watched);
                native->setFlags(native->flags() & ~Qt::WindowDoesNotAcceptFocus);
                if (m_shown) m_shown->overrideWindowFlags(m_shown->windowFlags() & ~Qt::WindowDoesNotAcceptFocus);
                native->removeEventFilter(this);
                deleteLater();
            }
            return false;
        }

    private:
        QPointer<QWidget> m_shown;
    };
    handle->installEventFilter(new TakesKeysOnceTurnedTo(window, *handle));
}

// Follows the stacking of the window and of the program's other windows, as
// the X server tells it of their top-levels: a restack of the window tells
// whether a raise asked was granted, and one of another window of the program
// may have put it over the window.
class StackingWatch : public QObject, public StackingListener {
public:
    explicit StackingWatch(QWidget& window) : QObject(&window), m_window(&window) {
        followTheProgramsStacking(*this);
    }
    ~StackingWatch() override { stopFollowingTheProgramsStacking(*this); }

    // The window's raise was asked: the next restack, or the safety net,
    // tells whether it was granted.
    void raiseAsked() {
        watchTheProgramsTopLevels();
        m_raiseAsked = true;
        QTimer::singleShot(RaiseAnswerLimit, this, [this] { answerToRaise(); });
    }
    // Keeps the window above the program's other windows from now on.
    void keepAboveOwnWindows() {
        m_keepAboveOwn = true;
        watchTheProgramsTopLevels();
    }

    void stackingChanged() override {
        if (!m_window || !m_window->isVisible()) return;
        if (m_raiseAsked) {
            answerToRaise();
            return;
        }
        // Where the manager keeps it above, nothing of the program's comes over it.
        if (!m_keepAboveOwn || keptAboveByManager(m_window->winId())) return;
        if (shareInSight(*m_window, true) < 1.0) askToRaise(m_window->winId());
    }

private:
    void answerToRaise() {
        if (!m_raiseAsked || !m_window) return;
        m_raiseAsked = false;
        if (!m_window->isVisible() || m_window->isMinimized()) return;
        const bool keptAbove = keptAboveByManager(m_window->winId());
        if (shareInSight(*m_window, keptAbove) < 1.0) mapAnewWithoutKeys(*m_window);
    }

    QPointer<QWidget> m_window;
    bool m_raiseAsked = false;
    bool m_keepAboveOwn = false;
};

StackingWatch& stackingWatchOf(QWidget& window) {
    for (QObject* child : window.children())
        if (auto* watch = dynamic_cast<StackingWatch*>(child)) return *watch;
    return *new StackingWatch(window);
}

} // namespace

void bringIntoSightWithoutActivating(QWidget& window) {
    xcb_connection_t* connection = shownConnection();
    if (!connection) {
        // A window of native Wayland cannot be stacked by the program: the
        // compositor shows a window it maps on top, as far as it lets it.
        if (QGuiApplication::platformName().startsWith("wayland")) {
            QApplication::alert(&window);
            mapAnewWithoutKeys(window);
        } else {
            window.raise();
        }
        return;
    }
    const bool keptAbove = keptAboveByManager(window.winId());
    // Kept above by the manager, only a window of the program's own that lies
    // over it is wrong; other programs' windows lie under it.
    if (shareInSight(window, keptAbove) >= 1.0) return;
    QApplication::alert(&window);
    setUrgencyHint(connection, static_cast<xcb_window_t>(window.winId()));
    askToRaise(window.winId());
    stackingWatchOf(window).raiseAsked();
}

void keepAboveTheProgramsWindows(QWidget& window) {
    if (!shownConnection()) return;
    stackingWatchOf(window).keepAboveOwnWindows();
}

} // namespace zelvo::platform
