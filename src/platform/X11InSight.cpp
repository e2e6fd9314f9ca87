#include "platform/X11InSight.h"

#include "platform/X11WindowManager.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace zelvo::platform {

namespace {

// The program's shown top-level windows that should never lie over another
// of its windows: neither modal (a question the navigator must answer) nor
// kept on top themselves.
bool mayNotCover(const QWindow& other) {
    const Qt::WindowType type = other.type();
    return other.handle() && other.isVisible() && other.modality() == Qt::NonModal &&
           !other.flags().testFlag(Qt::WindowStaysOnTopHint) && type != Qt::Popup && type != Qt::ToolTip &&
           type != Qt::SplashScreen;
}

// The share (0 to 1) of the shown window, with its frame, that no other shown
// window lies over, as the X server stacks them. Only windows that should not
// cover it count: with ownWindowsOnly, the program's own (mayNotCover); else
// any other program's too (a menu or a tooltip, override-redirect, goes by
// itself; an input-only window shows nothing).
double shareInSight(DesktopWatch& watch, const PlacedWindow& window, bool ownWindowsOnly) {
    const DesktopRecord& desktop = watch.record();
    const std::size_t at = desktop.stackedAt(window.topLevel);
    if (at >= desktop.stacking().size()) return 1.0;
    const QRect itself = desktop.stacking()[at].outer;
    if (itself.isEmpty()) return 1.0;
    std::vector<XId> own;
    for (QWindow* other : QGuiApplication::topLevelWindows())
        if (const PlacedWindow* record = mayNotCover(*other) ? watch.record().window(static_cast<XId>(other->winId())) : nullptr)
            own.push_back(record->topLevel);
    xcb_connection_t* connection = watch.connection();
    std::vector<bool> covered(static_cast<std::size_t>(itself.width()) * itself.height(), false);
    for (std::size_t i = at + 1; i < desktop.stacking().size(); ++i) {
        const TopLevel& other = desktop.stacking()[i];
        const QRect shared = other.outer.intersected(itself).translated(-itself.topLeft());
        if (!other.mapped || other.overrideRedirect || shared.isEmpty()) continue;
        if (ownWindowsOnly ? std::find(own.begin(), own.end(), other.window) == own.end() : connection == nullptr)
            continue;
        if (!ownWindowsOnly) {
            const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, other.window), nullptr),
                std::free);
            if (!attributes || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) continue;
        }
        for (int y = shared.top(); y <= shared.bottom(); ++y)
            std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(y) * itself.width() + shared.left(), shared.width(),
                        true);
    }
    if (!ownWindowsOnly) watch.readLater();
    return 1.0 - static_cast<double>(std::count(covered.begin(), covered.end(), true)) /
                     static_cast<double>(covered.size());
}

// A manager that turns a raise down need not tell it (ICCCM lets it stay
// silent): with no restack heard by then the raise counts as turned down.
// Only a safety net; the manager's answer ends the wait at once.
constexpr std::chrono::seconds RaiseUnanswered{1};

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

// Follows the stacking of the program's windows that are to be in sight: a
// raise the manager turned to tells whether it was granted, and a restack may
// have put another window of the program's over one kept above them.
class InSight : public QObject, public DesktopListener {
public:
    explicit InSight(DesktopWatch& watch) : QObject(&watch), m_watch(watch) {
        setObjectName(Name);
        watch.listen(*this);
    }
    ~InSight() override { m_watch.stopListening(*this); }

    static InSight& of(DesktopWatch& watch) {
        if (auto* found = dynamic_cast<InSight*>(watch.findChild<QObject*>(Name, Qt::FindDirectChildrenOnly)))
            return *found;
        return *new InSight(watch);
    }

    void desktopChanged(const DesktopRecord::Change& change) override {
        if (change.what == DesktopRecord::Change::RaiseAnswered)
            QMetaObject::invokeMethod(this, [this, id = change.window] { raiseAnswered(id); }, Qt::QueuedConnection);
        if (change.what != DesktopRecord::Change::Stacking || m_posted) return;
        // Judged once Qt has taken in what came with it.
        m_posted = true;
        QMetaObject::invokeMethod(this, [this] { restacked(); }, Qt::QueuedConnection);
    }

    // The raise of the window was asked: its answer, or the safety net, tells
    // whether it came into sight.
    void raiseAsked(XId id) {
        QTimer::singleShot(RaiseUnanswered, this, [this, id] {
            PlacedWindow* record = m_watch.record().window(id);
            if (!record || !record->raiseAsked) return;
            record->raiseAsked.reset();
            raiseAnswered(id);
        });
    }

private:
    void restacked() {
        m_posted = false;
        for (auto& [client, record] : m_watch.record().windows())
            // Where the manager keeps it above, nothing of the program's comes over it.
            if (record.aboveTheProgramsWindows && !record.keptAbove && !record.raiseAsked && x11ShownWidget(client) &&
                shareInSight(m_watch, record, true) < 1.0)
                m_watch.askRestack(client, 0);
    }

    void raiseAnswered(XId id) {
        QWidget* window = x11ShownWidget(id);
        const PlacedWindow* record = m_watch.record().window(id);
        if (window && record && !window->isMinimized() && shareInSight(m_watch, *record, record->keptAbove) < 1.0)
            mapAnewWithoutKeys(*window);
    }

    static constexpr char Name[] = "zelvo-alarm-in-sight";
    DesktopWatch& m_watch;
    bool m_posted = false;
};

} // namespace

void bringIntoSightWithoutActivating(QWidget& window) {
    DesktopWatch* watch = DesktopWatch::instance();
    PlacedWindow* record = watch && watch->onX() ? watch->record().window(x11WindowOf(window)) : nullptr;
    if (!record) {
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
    // Kept above by the manager, only a window of the program's own that lies
    // over it is wrong; other programs' windows lie under it.
    if (shareInSight(*watch, *record, record->keptAbove) >= 1.0) return;
    QApplication::alert(&window);
    watch->setUrgent(record->client);
    record->raiseAsked = watch->askRestack(record->client, 0);
    InSight::of(*watch).raiseAsked(record->client);
}

void keepAboveTheProgramsWindows(QWidget& window) {
    DesktopWatch* watch = DesktopWatch::instance();
    if (!watch || !watch->onX()) return;
    watch->follow(x11WindowOf(window), window.windowFlags().testFlag(Qt::FramelessWindowHint))
        .aboveTheProgramsWindows = true;
    InSight::of(*watch);
}

} // namespace zelvo::platform
