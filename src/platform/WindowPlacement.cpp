#include "platform/WindowPlacement.h"

#include "platform/OwnerWindow.h"

#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <tuple>

namespace zelvo::platform {

namespace {

const PlacementGuide* g_guide = nullptr;

long long overlapArea(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

double centreDistanceSq(const QRect& a, const QPointF& point) {
    const QPointF d = QRectF(a).center() - point;
    return d.x() * d.x() + d.y() * d.y();
}

// The frame a window manager puts round a window that has none yet: the main
// window's, the program's windows all being decorated alike.
QMargins expectedFrame(const QWidget* window) {
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
    if (const QWindow* handle = window->windowHandle(); handle && handle->isVisible()) {
        const QMargins own = handle->frameMargins();
        if (!own.isNull()) return own;
    }
    const QWidget* main = applicationMainWindow();
    const QWindow* mainHandle = main ? main->windowHandle() : nullptr;
    return mainHandle ? mainHandle->frameMargins() : QMargins();
}

bool isOwnedWindow(const QWidget* widget) {
    if (!widget->isWindow() || !widget->parentWidget()) return false;
    switch (widget->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::SubWindow: return false;
    default: return true;
    }
}

// A window manager reads a window's type once, when the window is mapped, and
// iconifies a window with all the windows of its owner; a toolbar may not be
// iconified at all. Qt's X11 window takes extra types from this property
// whenever its flags are applied.
constexpr char X11WindowTypeProperty[] = "_q_xcb_wm_window_type";
constexpr int X11ToolbarType = 0x000008;

void keepFromIconifying(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!handle || handle->property(X11WindowTypeProperty).isValid()) return;
    handle->setProperty(X11WindowTypeProperty, X11ToolbarType);
    // The flags applied anew write the window's types with the new one first.
    const Qt::WindowFlags flags = handle->flags();
    handle->setFlags(flags ^ Qt::WindowDoesNotAcceptFocus);
    handle->setFlags(flags);
}

class OwnedWindowRules : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Show reaches the widget before its window is mapped.
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!isOwnedWindow(widget)) return false;
        keepFromIconifying(widget);
        if (!widget->testAttribute(Qt::WA_Moved)) placeInChart(widget);
        return false;
    }
};

} // namespace

QRect clearPlace(const QSize& size, const QRect& area, const std::optional<QRect>& keepClear,
                 const std::vector<QRect>& others) {
    const int width = size.width(), height = size.height();
    if (width > area.width() || height > area.height()) return QRect(area.topLeft(), size);
    const int left = area.left(), top = area.top();
    const int right = area.left() + area.width() - width, bottom = area.top() + area.height() - height;
    std::vector<int> xs = {left, right}, ys = {top, bottom};
    for (const QRect& other : others) {
        xs.push_back(other.left() + other.width());
        xs.push_back(other.left() - width);
        ys.push_back(other.top() + other.height());
        ys.push_back(other.top() - height);
    }
    const QPointF away = keepClear ? QRectF(*keepClear).center() : QRectF(area).center();
    std::optional<QRect> best;
    std::tuple<long long, long long, double> bestScore;
    for (const int y : ys)
        for (const int x : xs) {
            if (x < left || x > right || y < top || y > bottom) continue;
            const QRect place(x, y, width, height);
            long long covered = 0;
            for (const QRect& other : others) covered += overlapArea(place, other);
            const std::tuple<long long, long long, double> score{keepClear ? overlapArea(place, *keepClear) : 0,
                                                                 covered, -centreDistanceSq(place, away)};
            if (!best || score < bestScore) {
                best = place;
                bestScore = score;
            }
        }
    return best.value_or(QRect(area.topLeft(), size));
}

const PlacementGuide* setPlacementGuide(const PlacementGuide* guide) {
    const PlacementGuide* previous = g_guide;
    g_guide = guide;
    return previous;
}

bool placeInChart(QWidget* window) {
    if (!window || !window->isWindow() || !g_guide) return false;
    const std::optional<QRect> area = g_guide->chartArea();
    if (!area || area->isEmpty()) return false;
    std::vector<QRect> others;
    const QWidget* main = applicationMainWindow();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != window && top != main && top->isVisible() && isOwnedWindow(top))
            others.push_back(top->frameGeometry());
    const QSize outer = window->size().grownBy(expectedFrame(window));
    const QRect place = clearPlace(outer, *area, g_guide->keepClearArea(), others);
    window->move(place.topLeft());
    return true;
}

void installOwnedWindowRules() {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application) return;
    application->installEventFilter(new OwnedWindowRules(application));
}

} // namespace zelvo::platform
