#include "platform/X11OwnedAbove.h"

#include "platform/X11Stacking.h"
#include "platform/X11Supported.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace zelvo::platform {

namespace {

// Whether the screen shows the window and its manager stacks it: a window Qt
// takes as shown may not be mapped yet, or its manager may have hidden it
// (minimised with its owner); one that bypasses the manager stacks itself.
bool stackedShown(xcb_connection_t* connection, xcb_window_t window) {
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
        std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect;
}

// A shown window the program owns whose top-level the X server stacks under
// its owner's.
struct Misplaced {
    xcb_window_t client = XCB_WINDOW_NONE, owner = XCB_WINDOW_NONE;
    std::ptrdiff_t at = 0;
    // Kept above the others (the alarm window): asked last, so it ends above them.
    bool keptOnTop = false;
};

class OwnedAbove : public QObject, public StackingListener {
public:
    explicit OwnedAbove(QObject* application) : QObject(application) {
        setObjectName(Name);
        followTheProgramsStacking(*this);
    }
    ~OwnedAbove() override { stopFollowingTheProgramsStacking(*this); }

    static constexpr const char* Name = "zelvo-owned-windows-above";

    void stackingChanged() override {
        xcb_connection_t* connection = x11ShownConnection();
        if (!connection) return;
        const std::vector<xcb_window_t> order = x11StackingOrder(connection);
        const auto at = [&order](xcb_window_t top) {
            return std::find(order.begin(), order.end(), top) - order.begin();
        };
        std::vector<Misplaced> under;
        std::set<xcb_window_t> shown;
        for (QWindow* owned : QGuiApplication::topLevelWindows()) {
            const QWindow* owner = owned->transientParent();
            if (!owner || !owned->handle() || !owned->isVisible() || !owner->handle() || !owner->isVisible() ||
                owner->windowStates().testFlag(Qt::WindowMinimized) ||
                owned->windowStates().testFlag(Qt::WindowMinimized))
                continue;
            const Qt::WindowType type = owned->type();
            if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen) continue;
            const auto client = static_cast<xcb_window_t>(owned->winId());
            shown.insert(client);
            const auto ownerClient = static_cast<xcb_window_t>(owner->winId());
            const std::ptrdiff_t ownedAt = at(x11TopLevelOf(connection, client));
            const std::ptrdiff_t ownerAt = at(x11TopLevelOf(connection, ownerClient));
            const auto count = static_cast<std::ptrdiff_t>(order.size());
            if (ownedAt >= count || ownerAt >= count || !stackedShown(connection, client) ||
                !stackedShown(connection, ownerClient))
                continue;
            // Only a window the manager once stacked above its owner is one it
            // buried: one it keeps below from the first (a splash window) is
            // where the manager wants it.
            if (ownedAt > ownerAt) m_seenAbove.insert(client);
            else if (m_seenAbove.count(client))
                under.push_back({client, ownerClient, ownedAt, owned->flags().testFlag(Qt::WindowStaysOnTopHint)});
        }
        // A window mapped anew, or another one under the same id, starts afresh.
        std::erase_if(m_seenAbove, [&shown](xcb_window_t window) { return !shown.count(window); });
        // Once for each stacking the manager made: a manager that turns the
        // restack down leaves the stacking as it was, and is not asked again
        // until it restacks something itself. Once all stand above their
        // owners, the next raise of an owner (the navigator's next click on
        // the chart) is a new one, whatever stacking it makes.
        if (under.empty()) {
            m_askedAt.clear();
            return;
        }
        if (order == m_askedAt) return;
        m_askedAt = order;
        const xcb_window_t root = x11ProgramRoot(connection);
        const xcb_atom_t restack = x11Atom(connection, "_NET_RESTACK_WINDOW");
        const bool besideTheOwner = x11ManagerSupports(connection, root, restack);
        // Above the owner, each goes right over it: the topmost first keeps
        // their order. To the top of the stack, the lowest first does.
        std::stable_sort(under.begin(), under.end(), [besideTheOwner](const Misplaced& a, const Misplaced& b) {
            if (a.keptOnTop != b.keptOnTop) return besideTheOwner ? a.keptOnTop : b.keptOnTop;
            return besideTheOwner ? a.at > b.at : a.at < b.at;
        });
        for (const Misplaced& window : under) {
            if (besideTheOwner) {
                xcb_client_message_event_t message{};
                message.response_type = XCB_CLIENT_MESSAGE;
                message.format = 32;
                message.window = window.client;
                message.type = restack;
                message.data.data32[0] = 1;  // from an application
                message.data.data32[1] = window.owner;
                message.data.data32[2] = XCB_STACK_MODE_ABOVE;
                xcb_send_event(connection, 0, root,
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                               reinterpret_cast<const char*>(&message));
            } else {
                // Redirected to the manager as a ConfigureRequest; with none,
                // the window system restacks it at once.
                const std::uint32_t above = XCB_STACK_MODE_ABOVE;
                xcb_configure_window(connection, window.client, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            }
        }
        xcb_flush(connection);
    }

private:
    std::vector<xcb_window_t> m_askedAt;
    std::set<xcb_window_t> m_seenAbove;
};

} // namespace

void keepOwnedWindowsAboveTheirOwners() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !x11ShownConnection()) return;
    if (application->findChild<QObject*>(OwnedAbove::Name, Qt::FindDirectChildrenOnly)) return;
    new OwnedAbove(application);
}

} // namespace zelvo::platform
