// The keyboard's mouse: the arrow keys move the pointer, Delete, End and Page
// Down press and release the left, middle and right buttons where it stands.
// And the chart window's cursor: its shape and the read-outs of its position.
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/AreaSelectors.h"
#include "MDIChildWnd/ChartCursors.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/RubberRuler.h"
#include "Panels/CursorDialog.h"
#include "PresLib/PresLib.h"
#include "Sar/SARPattern.h"
#include "Vessel/DestinationMarker.h"
#include "ZelvoKernal/ChartCursorChoice.h"
#include "ZelvoKernal/SystemPointer.h"
#include "ZelvoKernal/ZelvoKernal.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace {

Qt::MouseButton qtButton(SystemPointer::Button button) {
    switch (button) {
    case SystemPointer::Button::Left: return Qt::LeftButton;
    case SystemPointer::Button::Middle: return Qt::MiddleButton;
    case SystemPointer::Button::Right: return Qt::RightButton;
    }
    return Qt::NoButton;
}

class QtSystemPointer : public SystemPointer {
public:
    bool position(QPoint& screenPoint) const override {
        if (QGuiApplication::instance() == nullptr) return false;
        screenPoint = QCursor::pos();
        return true;
    }

    void moveTo(const QPoint& screenPoint) override { QCursor::setPos(screenPoint); }

    void sendButton(Button button, bool down) override {
        const QPoint global = QCursor::pos();
        const Qt::MouseButton which = qtButton(button);
        // A release goes where the press went, as the mouse's own would.
        QWidget* target = down ? QApplication::widgetAt(global) : pressedOn.data();
        if (!target) target = QApplication::widgetAt(global);
        if (down)
            held |= which;
        else
            held &= ~Qt::MouseButtons(which);
        if (down) pressedOn = target;
        if (!target) return;
        const QPointF local = target->mapFromGlobal(QPointF(global));
        QCoreApplication::postEvent(target, new QMouseEvent(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                                                            local, QPointF(global), which, held,
                                                            QGuiApplication::keyboardModifiers()));
    }

private:
    Qt::MouseButtons held;
    QPointer<QWidget> pressedOn;
};

} // namespace

SystemPointer& SystemPointer::system() {
    static QtSystemPointer pointer;
    return pointer;
}

// --- moving the pointer -----------------------------------------------------------------

// The step grows with every auto-repeat of the held key (the count is raised
// before the key is handled): 2, 3, 4 ... pixels.
void ZelvoKernal::moveCursorBy(int dx, int dy) {
    QPoint at;
    if (!pointer->position(at)) return;
    const int step = keyRepeatCount + 1;
    pointer->moveTo(at + QPoint(dx * step, dy * step));
}

void ZelvoKernal::cmMoveCursorLeft() { moveCursorBy(-1, 0); }
void ZelvoKernal::cmMoveCursorRight() { moveCursorBy(1, 0); }
void ZelvoKernal::cmMoveCursorUp() { moveCursorBy(0, -1); }
void ZelvoKernal::cmMoveCursorDown() { moveCursorBy(0, 1); }

// --- the buttons ------------------------------------------------------------------------------

// A held key repeats its key-down; the button is pressed once, or the window
// would take the repeats for double clicks.
void ZelvoKernal::sendMouseButton(int button, bool down) {
    const unsigned bit = 1u << button;
    if (down == ((keyButtonsDown & bit) != 0)) return;
    keyButtonsDown = down ? (keyButtonsDown | bit) : (keyButtonsDown & ~bit);
    pointer->sendButton(static_cast<SystemPointer::Button>(button), down);
}

void ZelvoKernal::cmLeftMouseButtonDown() { sendMouseButton(0, true); }
void ZelvoKernal::cmLeftMouseButtonUp() { sendMouseButton(0, false); }
void ZelvoKernal::cmMiddleMouseButtonDown() { sendMouseButton(1, true); }
void ZelvoKernal::cmMiddleMouseButtonUp() { sendMouseButton(1, false); }
void ZelvoKernal::cmRightMouseButtonDown() { sendMouseButton(2, true); }
void ZelvoKernal::cmRightMouseButtonUp() { sendMouseButton(2, false); }

// --- the chart window's cursor -------------------------------------------------------------

int chooseChartCursor(const ChartCursorTools& tools, const GeoPos& position) {
    if (tools.view)
        for (DestinationMarker* marker : tools.destinations)
            if (marker && marker->hitTest(position, *tools.view)) return ChartCursor::Grab;
    if (tools.rectangle) {
        if (tools.rectangle->getState() != AreaSelector::Complete) return ChartCursor::RectangleDrawing;
        if (tools.rectangle->isNearVertex(position)) return ChartCursor::Grab;
    }
    if (tools.polygon) {
        if (tools.polygon->isNearVertex(position)) return ChartCursor::Grab;
        if (tools.polygon->getState() != AreaSelector::Complete) return ChartCursor::PolygonDrawing;
    }
    for (RubberRuler* ruler : tools.rulers) {
        if (!ruler) continue;
        if (ruler->getState() != RubberRuler::Complete) return ChartCursor::RulerDrawing;
        if (ruler->isNearEndPoint(position)) return ChartCursor::Grab;
    }
    if (tools.pattern && tools.pattern->isBeingEdited()) return tools.pattern->getCursorId();
    switch (tools.mapCursorType) {
    case 0: return ChartCursor::Plain;
    case 1: return ChartCursor::SmallIcon;
    default: return ChartCursor::LargeIcon;
    }
}

int ZelvoKernal::getMCWCursorID(const GeoPos& position) {
    // An editor at work chooses first.
    if (const int editorCursor = editingCursorId()) return editorCursor;
    ChartCursorTools tools;
    tools.destinations = destinationMarkers;
    tools.view = activeMCW ? activeMCW->getPresLib() : nullptr;
    tools.rectangle = rectangularAreaSelector;
    tools.polygon = polygonalAreaSelector;
    tools.rulers = rubberRulers;
    tools.pattern = getActiveSARPattern();
    tools.mapCursorType = KernalSettings::getInstance()->getMapCursorType();
    return chooseChartCursor(tools, position);
}

// The 3D view shows the cursor only while the cursor panel follows it.
void ZelvoKernal::updateCursorPos(const GeoPos& position) {
    if (!cursorDialog) return;
    cursorDialog->updateCursorPos(position);
    setChartCursorIn3DView(position);
}

void ZelvoKernal::setDepthAtCursor(double depth) {
    if (cursorDialog) cursorDialog->setDepthAtCursor(depth);
}
