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
// Set on a window that opened before there was a chart to open in.
constexpr char WaitsForTheChart[] = "zelvo_waitsForTheChart";

long long overlapArea(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

double centreDistanceSq(const QRect& a, const QPointF& point) {
    const QPointF d = QRectF(a).center() - point;
    return d.x() * d.x() + d.y() * d.y();
}

// Set on a window placed before its frame was known: it is placed again once the
// frame is there, should the frame reach out of the chart.
constexpr char FrameGuessed[] = "zelvo_frameGuessed";

std::optional<QMargins> knownFrame(const QWidget* window) {
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return QMargins();
    const QWindow* handle = window->windowHandle();
    if (!handle || !handle->isVisible() || handle->frameMargins().isNull()) return std::nullopt;
    return handle->frameMargins();
}

// The frame a window manager will put round a window that has none yet: that of
// another of the program's windows, these being decorated alike.
QMargins expectedFrame(const QWidget* window) {
    const QWidget* main = applicationMainWindow();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != window && top != main && top->isVisible() && top->parentWidget())
            if (const std::optional<QMargins> frame = knownFrame(top); frame && !frame->isNull()) return *frame;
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
        const QEvent::Type type = event->type();
        if (!watched->isWidgetType() || (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize))
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (type != QEvent::Show) {
            if (widget->property(FrameGuessed).toBool() && knownFrame(widget)) {
                widget->setProperty(FrameGuessed, QVariant());
                if (g_guide && g_guide->chartArea() && !g_guide->chartArea()->contains(widget->frameGeometry()))
                    placeInChart(widget);
            }
            return false;
        }
        // Show reaches the widget before its window is mapped.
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
    if (!window || !window->isWindow()) return false;
    const std::optional<QRect> area = g_guide ? g_guide->chartArea() : std::nullopt;
    if (!area || area->isEmpty()) {
        window->setProperty(WaitsForTheChart, true);
        return false;
    }
    window->setProperty(WaitsForTheChart, QVariant());
    std::vector<QRect> others;
    const QWidget* main = applicationMainWindow();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != window && top != main && top->isVisible() && isOwnedWindow(top))
            others.push_back(top->frameGeometry());
    const std::optional<QMargins> frame = knownFrame(window);
    window->setProperty(FrameGuessed, frame ? QVariant() : QVariant(true));
    const QSize outer = window->size().grownBy(frame ? *frame : expectedFrame(window));
    const QRect place = clearPlace(outer, *area, g_guide->keepClearArea(), others);
    window->move(place.topLeft());
    return true;
}

void placeWindowsWaitingForTheChart() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->property(WaitsForTheChart).toBool() && top->isVisible()) placeInChart(top);
}

void installOwnedWindowRules() {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application) return;
    application->installEventFilter(new OwnedWindowRules(application));
}

} // namespace zelvo::platform
