#include "GuiUtility/APIUtility.h"

#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "Registry/Registry.h"
#include "Utility/StringUtility.h"
#include "Vector2D/Vector2D.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/dialogs/ListViewControl.h"
#include "platform/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

constexpr int IntMax = 2147483647;

int capToInt(double value) { return value >= 2147483647.0 ? IntMax : static_cast<int>(value); }

QScreen* screenAt(int x, int y) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().contains(x, y)) return screen;
    return nullptr;
}

// The frame the window system draws around a top-level window, when it is known.
// A window that has not been on screen has no frame yet, and some window systems
// tell it only once the window is shown: nullopt until then.
std::optional<QMargins> knownFrameMargins(const QWidget* window) {
    if (!window->isWindow() || window->windowType() == Qt::Popup ||
        window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return QMargins();
    const QWindow* handle = window->windowHandle();
    if (!window->testAttribute(Qt::WA_WState_Created) || !handle || !handle->handle()) return std::nullopt;
    return zelvo::platform::reportedFrame(*handle);
}

// Whether the window has a place of its own: it was moved or is on the screen.
bool isPlaced(const QWidget* window) { return window->isVisible() || window->testAttribute(Qt::WA_Moved); }

void resizeClient(QWidget* window, const QSize& size) {
    // A window of fixed size moves to its new size as well.
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(size);
    else
        window->resize(size);
}

// The client rectangle inside the outer rectangle; the frame is known.
void placeClient(QWidget* window, const QRect& client) {
    resizeClient(window, client.size());
    window->setGeometry(client);
}

// Moves the window's outer top-left corner to the point, keeping its size.
void moveOuterTopLeft(QWidget* window, const QPoint& topLeft) {
    if (const std::optional<QMargins> margins = knownFrameMargins(window))
        placeClient(window, QRect(topLeft + QPoint(margins->left(), margins->top()), window->size()));
    else if (window->testAttribute(Qt::WA_WState_Created))
        window->setGeometry(QRect(topLeft, window->size()));
    else
        window->move(topLeft);
}

// The stored rectangle is the outer one. Until a window knows its frame it is
// given the whole rectangle as its own size; this trims that size by the frame as
// soon as the frame is known (normally when it is shown), so that the outer size
// is the stored one, and puts the window where it was asked to be once more: a
// window manager that takes up a window just shown may place it by its own rule,
// whatever the program asked while it was doing so. Anyone else sizing the
// window in between takes over.
class PendingFrameTrim : public QObject {
public:
    static void arm(QWidget* window, const QRect& outer) {
        PendingFrameTrim* trim = of(window);
        if (!trim) {
            trim = new PendingFrameTrim(window);
            window->installEventFilter(trim);
        }
        trim->m_outer = outer;
    }

    static void disarm(QWidget* window) {
        if (PendingFrameTrim* trim = of(window)) trim->finish();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window) return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            // Moves and sizes sent before the window is shown are the caller's own.
            if (m_window->isVisible()) trim();
            break;
        case QEvent::Hide:
            finish();
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit PendingFrameTrim(QWidget* window) : QObject(window), m_window(window) {}

    static PendingFrameTrim* of(QWidget* window) {
        for (QObject* child : window->children())
            if (auto* trim = dynamic_cast<PendingFrameTrim*>(child); trim && !trim->m_done) return trim;
        return nullptr;
    }

    void trim() {
        if (m_window->size() != m_outer.size()) {
            finish();
            return;
        }
        const std::optional<QMargins> margins = knownFrameMargins(m_window);
        if (!margins) return;
        finish();
        placeClient(m_window, m_outer.marginsRemoved(*margins));
    }

    void finish() {
        if (m_done) return;
        m_done = true;
        m_window->removeEventFilter(this);
        deleteLater();
    }

    QWidget* m_window;
    QRect m_outer;
    bool m_done = false;
};

} // namespace

// --- geometry ---------------------------------------------------------------

int APIUtility::pointDistanceSq(const POINT& a, const POINT& b) {
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    return capToInt(dx * dx + dy * dy);
}

int APIUtility::pointDistance(const POINT& a, const POINT& b) {
    return static_cast<int>(std::sqrt(static_cast<double>(pointDistanceSq(a, b))));
}

bool APIUtility::clipSegmentToRect(POINT& first, POINT& second, const RECT& rect) {
    const int x0 = first.x, y0 = first.y;
    const int dx = second.x - x0, dy = second.y - y0;
    const int p[4] = {-dx, dx, -dy, dy};
    const int q[4] = {x0 - rect.left, rect.right - x0, y0 - rect.top, rect.bottom - y0};
    for (int i = 0; i < 4; ++i)
        if (p[i] == 0 && q[i] < 0) return false;
    float u1 = 0.0f, u2 = 1.0f;
    for (int i = 0; i < 4; ++i)
        if (p[i] < 0) {
            const float r = static_cast<float>(q[i]) / static_cast<float>(p[i]);
            if (r > u1) u1 = r;
        }
    for (int i = 0; i < 4; ++i)
        if (p[i] > 0) {
            const float r = static_cast<float>(q[i]) / static_cast<float>(p[i]);
            if (r < u2) u2 = r;
        }
    if (u1 > u2) return false;
    second.x = x0 + static_cast<int>(static_cast<float>(dx) * u2);
    second.y = y0 + static_cast<int>(static_cast<float>(dy) * u2);
    first.x = x0 + static_cast<int>(static_cast<float>(dx) * u1);
    first.y = y0 + static_cast<int>(static_cast<float>(dy) * u1);
    return true;
}

POINT APIUtility::clampPointToRect(const POINT& point, const RECT& rect, int xMargin, int yMargin) {
    POINT result = point;
    if (result.x < rect.left + xMargin) result.x = rect.left + xMargin;
    if (result.x > rect.right - xMargin) result.x = rect.right - xMargin;
    if (result.y < rect.top + yMargin) result.y = rect.top + yMargin;
    if (result.y > rect.bottom - yMargin) result.y = rect.bottom - yMargin;
    return result;
}

bool APIUtility::intersectLineWithRect(POINT& first, POINT& second, const RECT& rect) {
    const int dx = second.x - first.x;
    const int dy = second.y - first.y;
    if (dx == 0) {
        if (first.x < rect.left || first.x > rect.right) return false;
        const bool downwards = first.y < second.y;
        first.y = downwards ? rect.top : rect.bottom;
        second.y = downwards ? rect.bottom : rect.top;
        return true;
    }
    if (dy == 0) {
        if (first.y < rect.top || first.y > rect.bottom) return false;
        const bool rightwards = first.x < second.x;
        first.x = rightwards ? rect.left : rect.right;
        second.x = rightwards ? rect.right : rect.left;
        return true;
    }
    const float m = static_cast<float>(dy) / static_cast<float>(dx);
    const float c = static_cast<float>(first.y) - static_cast<float>(first.x) * m;
    std::vector<POINT> candidates;
    for (const int x : {rect.left, rect.right}) {
        const int y = static_cast<int>(m * static_cast<float>(x) + c);
        if (y >= rect.top && y <= rect.bottom) candidates.push_back({x, y});
    }
    for (const int y : {rect.top, rect.bottom}) {
        const int x = static_cast<int>((static_cast<float>(y) - c) * (1.0f / m));
        if (x >= rect.left && x <= rect.right) candidates.push_back({x, y});
    }
    if (candidates.empty()) return false;
    // A corner is found from both of its edges: keep distinct points only.
    std::vector<POINT> distinct;
    for (const POINT& candidate : candidates)
        if (std::find(distinct.begin(), distinct.end(), candidate) == distinct.end()) distinct.push_back(candidate);
    if (distinct.size() == 1) {
        first = distinct[0];
    } else {
        std::size_t a = 0, b = 1;
        int best = -1;
        for (std::size_t i = 0; i < distinct.size(); ++i)
            for (std::size_t j = i + 1; j < distinct.size(); ++j)
                if (const int d = pointDistanceSq(distinct[i], distinct[j]); d > best) {
                    best = d;
                    a = i;
                    b = j;
                }
        first = distinct[a];
        second = distinct[b];
    }
    // Keep the given direction. The crossings of a nearly horizontal or vertical
    // line can share one truncated coordinate, so the sign of each coordinate
    // difference alone would turn such a line round: the direction is the sign
    // of the projection on the given one.
    const double along = static_cast<double>(second.x - first.x) * dx + static_cast<double>(second.y - first.y) * dy;
    if (along < 0.0) std::swap(first, second);
    return true;
}

int APIUtility::distanceToSegmentSq(const POINT& a, const POINT& b, const POINT& c) {
    const auto logPoints = [&] {
        ZELVO_LOG("APIUtility::distanceToSegmentSq", "A.x = " + std::to_string(a.x));
        ZELVO_LOG("APIUtility::distanceToSegmentSq", "A.y = " + std::to_string(a.y));
        ZELVO_LOG("APIUtility::distanceToSegmentSq", "B.x = " + std::to_string(b.x));
        ZELVO_LOG("APIUtility::distanceToSegmentSq", "B.y = " + std::to_string(b.y));
        ZELVO_LOG("APIUtility::distanceToSegmentSq", "C.x = " + std::to_string(c.x));
        ZELVO_LOG("APIUtility::distanceToSegmentSq", "C.y = " + std::to_string(c.y));
    };
    try {
        const Vector2D point(c.x, c.y);
        return capToInt(point.distanceToSegmentSq(Vector2D(a.x, a.y), Vector2D(b.x, b.y)));
    } catch (ZelvoCException& e) {
        ZELVO_LOG("APIUtility::distanceToSegmentSq", "caught an exception: " + e.getReport());
        logPoints();
        throw;
    } catch (...) {
        ZELVO_LOG("APIUtility::distanceToSegmentSq", "caught an unknown exception");
        logPoints();
        throw ZelvoCException("ZelvoCLibrary/Utility/APIUtility", "APIUtility::distanceToSegmentSq", __LINE__,
                              "unknown exception caught");
    }
}

// --- windows and monitors ---------------------------------------------------

RECT APIUtility::windowRect(const QWidget* window) {
    if (!window) return {};
    // A window without a frame is its own outer rectangle. A known frame is
    // taken from the window system as it is now: what the widget keeps of it is
    // stale once a caption has come or gone on the shown window.
    const std::optional<QMargins> margins = knownFrameMargins(window);
    const QRect frame = margins ? window->geometry().marginsAdded(*margins) : window->frameGeometry();
    return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

void APIUtility::moveWindow(QWidget* window, const RECT& rect) {
    if (!window) return;
    PendingFrameTrim::disarm(window);
    const QRect outer(rect.left, rect.top, std::max(0, rect.right - rect.left), std::max(0, rect.bottom - rect.top));
    if (const std::optional<QMargins> margins = knownFrameMargins(window)) {
        placeClient(window, outer.marginsRemoved(*margins));
    } else {
        resizeClient(window, outer.size());
        // Before the window exists on screen a move places its frame, once there
        // is one; afterwards there is none to allow for yet.
        if (window->testAttribute(Qt::WA_WState_Created))
            window->setGeometry(outer);
        else
            window->move(outer.topLeft());
        PendingFrameTrim::arm(window, QRect(outer.topLeft(), window->size()));
    }
    window->update();
}

bool APIUtility::isPointInWindow(const QWidget* window, const POINT& point) {
    if (!window) return false;
    const RECT r = windowRect(window);
    return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
}

bool APIUtility::windowIntersectsRect(const QWidget* window, const RECT& rect) {
    if (!window) return false;
    const RECT r = windowRect(window);
    const int left = std::max(r.left, rect.left), right = std::min(r.right, rect.right);
    const int top = std::max(r.top, rect.top), bottom = std::min(r.bottom, rect.bottom);
    return left < right && top < bottom;
}

bool APIUtility::isRectOnOneMonitor(const RECT& rect) {
    QScreen* first = screenAt(rect.left, rect.top);
    if (!first) return false;
    for (const POINT& corner : {POINT{rect.left, rect.bottom}, POINT{rect.right, rect.bottom}, POINT{rect.right, rect.top}})
        if (screenAt(corner.x, corner.y) != first) return false;
    return true;
}

void APIUtility::restoreWindowPlacement(QWidget* window, const std::string& keyPath, bool checkMonitors,
                                        bool restoreSize) {
    if (!window) return;
    const RECT current = windowRect(window);
    RECT rect = current;
    bool stored = readRegistryInt(keyPath, "left", rect.left);
    stored = readRegistryInt(keyPath, "top", rect.top) || stored;
    stored = readRegistryInt(keyPath, "right", rect.right) || stored;
    stored = readRegistryInt(keyPath, "bottom", rect.bottom) || stored;
    // A window that has no place yet would be pinned to the screen's corner by
    // its own rectangle: it stays unplaced, and the dialog layer centres it over
    // its owner when it opens.
    if (!stored && !isPlaced(window)) return;
    if (!restoreSize) {
        rect.right = current.right + (rect.left - current.left);
        rect.bottom = current.bottom + (rect.top - current.top);
    }
    if (checkMonitors) {
        const bool cornersOnMonitors = screenAt(rect.left, rect.top) && screenAt(rect.left, rect.bottom) &&
                                       screenAt(rect.right, rect.bottom) && screenAt(rect.right, rect.top);
        if (!cornersOnMonitors) {
            QScreen* screen = screenAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
            if (!screen) {
                // Centred over the owner, or on the screen without one.
                QRect area;
                if (QWidget* owner = window->parentWidget(); owner && owner->isVisible())
                    area = owner->window()->frameGeometry();
                else if (QScreen* primary = QGuiApplication::primaryScreen())
                    area = primary->availableGeometry();
                QRect frame = window->frameGeometry();
                frame.moveCenter(area.center());
                moveOuterTopLeft(window, frame.topLeft());
                window->update();
                return;
            }
            const QRect monitor = screen->geometry();
            const int monitorRight = monitor.left() + monitor.width();
            const int monitorBottom = monitor.top() + monitor.height();
            const auto shift = [](RECT& r, int dx, int dy) {
                r.left += dx;
                r.right += dx;
                r.top += dy;
                r.bottom += dy;
            };
            if (rect.right > monitorRight) shift(rect, monitorRight - rect.right, 0);
            if (rect.left < monitor.left()) shift(rect, monitor.left() - rect.left, 0);
            if (rect.bottom > monitorBottom) shift(rect, 0, monitorBottom - rect.bottom);
            if (rect.top < monitor.top()) shift(rect, 0, monitor.top() - rect.top);
        }
    }
    if (restoreSize) {
        moveWindow(window, rect);
    } else {
        // The current size stays as it is, frame or not.
        moveOuterTopLeft(window, QPoint(rect.left, rect.top));
        window->update();
    }
}

void APIUtility::saveWindowPlacement(const QWidget* window, const std::string& keyPath) {
    if (!window) return;
    const RECT rect = windowRect(window);
    writeRegistryInt(keyPath, "left", rect.left);
    writeRegistryInt(keyPath, "top", rect.top);
    writeRegistryInt(keyPath, "right", rect.right);
    writeRegistryInt(keyPath, "bottom", rect.bottom);
}

bool APIUtility::browseForFolder(const std::string& title, std::string& folder) {
    return zelvo::platform::browseForFolder(nullptr, title, folder);
}

// --- menus ------------------------------------------------------------------

QMenu* APIUtility::findParentMenu(QMenu* menu, const QMenu* subMenu) {
    if (!menu || !subMenu) return nullptr;
    for (QAction* action : menu->actions())
        if (action->menu() == subMenu) return menu;
    for (QAction* action : menu->actions())
        if (QMenu* child = action->menu())
            if (QMenu* found = findParentMenu(child, subMenu)) return found;
    return nullptr;
}

int APIUtility::indexOfSubMenu(const QMenu* menu, const QMenu* subMenu) {
    if (!menu) return -1;
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->menu() == subMenu && subMenu) return i;
    return -1;
}

QMenu* APIUtility::findMenuWithCommand(QMenu* menu, int commandId) {
    if (!menu) return nullptr;
    for (QAction* action : menu->actions()) {
        if (QMenu* child = action->menu()) {
            if (QMenu* found = findMenuWithCommand(child, commandId)) return found;
            continue;
        }
        const int id = menuCommandId(action);
        if (id != 0 && id == commandId) return menu;
    }
    return nullptr;
}

bool APIUtility::removeMenuCommand(QMenu* menu, int commandId) {
    if (!menu) return false;
    for (QAction* action : menu->actions())
        if (!action->menu() && menuCommandId(action) == commandId) {
            menu->removeAction(action);
            if (action->parent() == menu) delete action;
            return true;
        }
    return false;
}

int APIUtility::removeMenuCommandEverywhere(QMenu* menu, int commandId) {
    if (!menu) return 0;
    int removed = 0;
    while (removeMenuCommand(menu, commandId)) ++removed;
    for (QAction* action : menu->actions())
        if (QMenu* child = action->menu()) removed += removeMenuCommandEverywhere(child, commandId);
    return removed;
}

void APIUtility::deleteMenuTree(QMenu* menu) {
    if (!menu) return;
    const QList<QAction*> actions = menu->actions();
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        if (QMenu* child = (*it)->menu()) deleteMenuTree(child);
    delete menu;
}

int APIUtility::findMenuItemByText(const QMenu* menu, const std::string& text) {
    if (!menu) return -1;
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        const std::string itemText = actions[i]->text().toStdString();
        if (!itemText.empty() && itemText == text) return i;
    }
    return -1;
}

// --- list controls ----------------------------------------------------------

void APIUtility::restoreListColumnWidths(zelvo::platform::ListViewControl* list, const std::string& keyPath) {
    if (!list) return;
    std::string widths;
    if (!readRegistryString(keyPath, "column width", widths)) return;
    std::vector<std::string> pieces;
    splitString(widths, ',', pieces);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const int column = static_cast<int>(i);
        if (column >= list->getColumnCount()) break;
        // The width travels as a 16-bit value; -1 and -2 size the column to its contents.
        const auto width = static_cast<short>(std::atoi(pieces[i].c_str()) & 0xFFFF);
        if (width == -1 || width == -2)
            list->resizeColumnToContents(column);
        else
            list->setColumnWidthPx(column, std::max<int>(0, width));
    }
}

void APIUtility::saveListColumnWidths(const zelvo::platform::ListViewControl* list, const std::string& keyPath) {
    if (!list) return;
    std::vector<std::string> widths;
    for (int column = 0; column < list->getColumnCount(); ++column)
        widths.push_back(std::to_string(list->getColumnWidth(column)));
    writeRegistryString(keyPath, "column width", joinStrings(widths, ','));
}

// --- clipboard --------------------------------------------------------------

bool copyTextToClipboard(const std::string& text) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(QString::fromStdString(text));
    return true;
}

bool copyBitmapToClipboard(QWidget*, const QImage& bitmap) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setImage(copyBitmap(bitmap));
    return true;
}

std::string getClipboardText() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return {};
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasText()) return {};
    return data->text().toStdString();
}
