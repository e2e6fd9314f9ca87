#include "platform/X11OwnedAbove.h"

#include "platform/X11WindowManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace zelvo::platform {

namespace {

// A shown window the program owns whose top-level the X server stacks under
// its owner's.
struct Misplaced {
    XId client = 0, owner = 0;
    std::size_t at = 0;
    // Kept above the others (the alarm window): asked last, so it ends above them.
    bool keptOnTop = false;
};

class OwnedAbove : public QObject, public DesktopListener {
public:
    explicit OwnedAbove(DesktopWatch& watch) : QObject(&watch), m_watch(watch) {
        setObjectName(Name);
        watch.listen(*this);
    }
    ~OwnedAbove() override { m_watch.stopListening(*this); }

    void desktopChanged(const DesktopRecord::Change& change) override {
        if (change.what != DesktopRecord::Change::Stacking || m_posted) return;
        // Judged once Qt has taken in what came with it.
        m_posted = true;
        QMetaObject::invokeMethod(this, [this] { restacked(); }, Qt::QueuedConnection);
    }

private:
    void restacked() {
        m_posted = false;
        DesktopRecord& desktop = m_watch.record();
        std::vector<Misplaced> under;
        for (QWindow* owned : QGuiApplication::topLevelWindows()) {
            PlacedWindow* record = owned->handle() ? desktop.window(static_cast<XId>(owned->winId())) : nullptr;
            const QWindow* owner = owned->transientParent();
            const PlacedWindow* ownerRecord =
                owner && owner->handle() ? desktop.window(static_cast<XId>(owner->winId())) : nullptr;
            if (!record) continue;
            // A window shown anew, or another one under the same id, starts afresh.
            const Qt::WindowType type = owned->type();
            if (!ownerRecord || !owned->isVisible() || !owner->isVisible() ||
                owner->windowStates().testFlag(Qt::WindowMinimized) ||
                owned->windowStates().testFlag(Qt::WindowMinimized) || type == Qt::Popup || type == Qt::ToolTip ||
                type == Qt::SplashScreen) {
                record->stackedAboveOwner = false;
                continue;
            }
            // Only where the screen shows both and the manager stacks them.
            const TopLevel* top = desktop.topLevel(record->topLevel);
            const TopLevel* ownerTop = desktop.topLevel(ownerRecord->topLevel);
            if (!top || !ownerTop || !top->mapped || !ownerTop->mapped || top->overrideRedirect) continue;
            const std::size_t at = desktop.stackedAt(record->topLevel), ownerAt = desktop.stackedAt(ownerRecord->topLevel);
            // Only a window the manager once stacked above its owner is one it
            // buried: one it keeps below from the first (a splash window) is
            // where the manager wants it. Asked once for each stacking the
            // manager made: a manager that turns the restack down leaves the
            // stacking as it was, and is not asked again until it restacks
            // something itself.
            if (at > ownerAt)
                record->stackedAboveOwner = true;
            else if (record->stackedAboveOwner && record->restackAskedIn != desktop.restacks())
                under.push_back({record->client, ownerRecord->client, at, owned->flags().testFlag(Qt::WindowStaysOnTopHint)});
        }
        // Above the owner, each goes right over it: the topmost first keeps
        // their order. To the top of the stack, the lowest first does.
        const bool besideTheOwner = desktop.lists(X11Atom::RestackWindow);
        std::stable_sort(under.begin(), under.end(), [besideTheOwner](const Misplaced& a, const Misplaced& b) {
            if (a.keptOnTop != b.keptOnTop) return besideTheOwner ? a.keptOnTop : b.keptOnTop;
            return besideTheOwner ? a.at > b.at : a.at < b.at;
        });
        const std::uint64_t stacking = desktop.restacks();
        for (const Misplaced& window : under) {
            desktop.window(window.client)->restackAskedIn = stacking;
            m_watch.askRestack(window.client, window.owner);
        }
    }

    DesktopWatch& m_watch;
    bool m_posted = false;

public:
    static constexpr char Name[] = "zelvo-owned-windows-above";
};

} // namespace

void keepOwnedWindowsAboveTheirOwners() {
    DesktopWatch* watch = DesktopWatch::instance();
    if (!watch || !watch->onX() || watch->findChild<QObject*>(OwnedAbove::Name, Qt::FindDirectChildrenOnly)) return;
    new OwnedAbove(*watch);
}

} // namespace zelvo::platform
