/*
 * Turns Qt mouse, wheel and key events on the chart window into panning, zoom boxes, clicks, hover
 * info, wheel zoom and edits. A Qt button handler stores the pointer position, maps the physical
 * button to a logical one and calls a dispatcher, which runs the matching handler inside an
 * exception guard. Presses are offered to the on-chart tools first; what they leave feeds one
 * ClickDragTracker per button, whose state before and after an update tells a click from the start
 * or a step of a drag. Keys arrive through the chart's own focus or through an event filter on its
 * top-level window.
 */
#include "MDIChildWnd/MCW.h"

#include "AISReceiver/ArpaTarget.h"
#include "DepthDB/DepthDB.h"
#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/ChartTools.h"
#include "MDIChildWnd/ChartWindowServices.h"
#include "Vessel/DestinationMarker.h"
#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "platform/dialogs/CursorResources.h"
#include "platform/dialogs/Dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

namespace {

// One full wheel step in the units of Qt's angleDelta; fine-grained wheels and touchpads send
// smaller parts of it.
constexpr int kNotch = 120;
constexpr double kZoomPerNotch = 1.5;
constexpr char kSourcePath[] = "ZelvoCLibrary\\MDIChildWnd\\MCW";

// Windows key-state flags of a mouse message.
int mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    // The bits add up: a left button held together with Ctrl gives 0x0009. On a release Qt has
    // already taken the released button out of buttons(), so its bit is missing here.
    int flags = 0;
    if (buttons & Qt::LeftButton) flags |= 0x0001;
    if (buttons & Qt::RightButton) flags |= 0x0002;
    if (modifiers & Qt::ShiftModifier) flags |= 0x0004;
    if (modifiers & Qt::ControlModifier) flags |= 0x0008;
    if (buttons & Qt::MiddleButton) flags |= 0x0010;
    return flags;
}

QPoint clientPointOf(const QMouseEvent& event) { return event.position().toPoint(); }

// Each tool gets a copy of the list: a tool may leave the window while handling the event.
template <typename Tool>
std::vector<Tool*> snapshot(const std::vector<Tool*>& tools) {
    // Returning by value makes the copy. Only the pointers are copied, so a tool that takes itself
    // off the list during the loop must still stay alive until the loop has passed it.
    return tools;
}

} // namespace

// Runs one input handler and keeps its exceptions away from Qt, whose event loop does not support
// exceptions passing through it. Nothing is rolled back: whatever the work changed before it
// threw, such as a tracker state, stays changed.
void MCW::runInputGuard(const char* handler, const std::function<void()>& work) {
    try {
        work();
    } catch (const ZelvoCException& e) {
        ZELVO_LOG_CAUGHT(handler, e);
        zelvo::platform::messageBox(e.getReport(), "Exception caught", MB_TASKMODAL | MB_ICONSTOP | MB_OK);
    } catch (...) {
        ZELVO_LOG(handler, "caught an unknown exception");
        zelvo::platform::messageBox(formatCodeLocation(__TIMESTAMP__, __FILE__, handler, __LINE__),
                                    "Unhandled Exception caught", MB_TASKMODAL | MB_ICONSTOP | MB_OK);
        // The program goes on: the failure is reported, not thrown out of the event loop.
        zelvo::platform::reportUiException(std::make_exception_ptr(
            ZelvoCException(kSourcePath, handler, __LINE__, "caught an unexpected exception")));
    }
}

// Translates the physical button by the configured mapping, so that if buttonMapping.left is 2 the
// physical left button acts as the logical right one. Other buttons give -1, which dispatchButton
// and mouseButtonDblClk ignore.
int MCW::logicalButtonOf(Qt::MouseButton button) const {
    switch (button) {
    case Qt::LeftButton: return buttonMapping.left;
    case Qt::MiddleButton: return buttonMapping.middle;
    case Qt::RightButton: return buttonMapping.right;
    default: return -1;
    }
}

// Falls back on the system cursor position as long as no mouse event has stored a point.
QPoint MCW::pointerClientPoint() const { return pointer ? *pointer : mapFromGlobal(QCursor::pos()); }

void MCW::setPointer(const QPoint& clientPoint) { pointer = clientPoint; }

bool MCW::isPointOfInterestNearCursor(const QPoint& a, const QPoint& b) {
    // The limit is on the squared distance, so 10 pixels still count as near: offsets of 6 and 8
    // give 100 and pass, offsets of 1 and 10 give 101 and do not.
    return APIUtility::pointDistanceSq(POINT{a.x(), a.y()}, POINT{b.x(), b.y()}) < 101;
}

// --- Qt events ---------------------------------------------------------------------

void MCW::mousePressEvent(QMouseEvent* event) {
    const QPoint p = clientPointOf(*event);
    setPointer(p);
    mouseButtonDown(logicalButtonOf(event->button()), mouseFlags(event->buttons(), event->modifiers()), p.x(), p.y());
}

void MCW::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = clientPointOf(*event);
    // The window does not capture the mouse: a release outside it is not seen.
    if (!rect().contains(p)) return;
    setPointer(p);
    mouseButtonUp(logicalButtonOf(event->button()), mouseFlags(event->buttons(), event->modifiers()), p.x(), p.y());
}

// Qt delivers the second press of a double click here instead of as a press, and QWidget's own
// handler would treat it as one. Since it is not called, the second press never reaches
// leftMouseButtonDown.
void MCW::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint p = clientPointOf(*event);
    setPointer(p);
    mouseButtonDblClk(logicalButtonOf(event->button()), mouseFlags(event->buttons(), event->modifiers()), p.x(),
                      p.y());
}

void MCW::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = clientPointOf(*event);
    if (!rect().contains(p)) {
        // Qt keeps sending moves to the window while a button is held; the
        // pointer has left it all the same.
        if (leaveTrackingArmed) zelvo::platform::runGuarded([this] { mouseLeave(); });
        return;
    }
    setPointer(p);
    mouseMove(mouseFlags(event->buttons(), event->modifiers()), p.x(), p.y());
}

void MCW::wheelEvent(QWheelEvent* event) {
    const QPoint screenPoint = event->globalPosition().toPoint();
    const int flags = mouseFlags(event->buttons(), event->modifiers());
    zelvo::platform::runGuarded([&] { mouseWheel(flags, event->angleDelta().y(), screenPoint); });
}

void MCW::leaveEvent(QEvent*) {
    zelvo::platform::runGuarded([this] { mouseLeave(); });
}

// Hands a key to kernel.input and tells whether it was used. The result starts as false, so
// without an input host the key counts as unused and Qt can offer it elsewhere.
bool MCW::takeKey(const QKeyEvent& event, bool down) {
    const zelvo::platform::KeyMessage key = zelvo::platform::keyMessageOf(event);
    bool used = false;
    zelvo::platform::runGuarded([&] {
        if (!down) {
            used = kernel.input != nullptr && kernel.input->keyUp(key.key, key.repeatCount, key.flags);
            return;
        }
        // Ctrl+F5 and Ctrl+T flip the stern marker setting but do not use up the key: it still
        // goes on to keyDown, whose answer alone decides the result.
        if (event.modifiers().testFlag(Qt::ControlModifier) && (key.key == zelvo::platform::VK_F5 || key.key == 'T')) {
            KernalSettings* settings = KernalSettings::getInstance();
            settings->setShowSternMarker(!settings->getShowSternMarker());
        }
        used = kernel.input != nullptr && kernel.input->keyDown(key.key, key.repeatCount, key.flags);
    });
    return used;
}

void MCW::keyPressEvent(QKeyEvent* event) {
    // An ignored key event travels on to the parent widget; an accepted one stops here.
    if (!takeKey(*event, true)) event->ignore();
}

void MCW::keyReleaseEvent(QKeyEvent* event) {
    if (!takeKey(*event, false)) event->ignore();
}

bool MCW::event(QEvent* event) {
    if (showPostedChanges(event)) return true;
    // A new parent can mean another top-level window, so the key filter has to move with the
    // chart.
    if (event->type() == QEvent::ParentChange) watchWindowKeys();
    return QWidget::event(event);
}

// Keeps the key filter on the chart's current top-level window. The old window loses the filter
// before the new one gets it, so keys from a window the chart has left no longer reach it. When
// the chart is itself top-level no filter is needed, as it gets its keys directly.
void MCW::watchWindowKeys() {
    QWidget* top = window() != this ? window() : nullptr;
    if (top == keyWindow) return;
    if (keyWindow) keyWindow->removeEventFilter(this);
    keyWindow = top;
    if (keyWindow) keyWindow->installEventFilter(this);
}

bool MCW::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    if (watched != keyWindow || (!press && event->type() != QEvent::KeyRelease)) return false;
    // A key the chart had itself and left unused goes on as it came.
    if (QApplication::focusWidget() == this) return false;
    // Returning true stops the event, so a key the chart used does not reach the top-level window
    // as well.
    return takeKey(*static_cast<QKeyEvent*>(event), press);
}

// --- dispatchers ---------------------------------------------------------------------

void MCW::dispatchButton(const char* handler, int button, const QPoint& point,
                         const std::array<void (MCW::*)(const QPoint&), 3>& handlers) {
    runInputGuard(handler, [&] {
        // The callers list their handlers in the order left, middle, right, matching the logical
        // numbers 0, 1 and 2. The range check also drops the -1 of an unmapped button before it
        // can become an array index.
        if (button >= 0 && button <= 2) (this->*handlers[static_cast<std::size_t>(button)])(point);
    });
}

void MCW::mouseButtonDown(int button, int, int x, int y) {
    dispatchButton("MCW::mouseButtonDown", button, QPoint(x, y),
                   {&MCW::leftMouseButtonDown, &MCW::middleMouseButtonDown, &MCW::rightMouseButtonDown});
}

void MCW::mouseButtonUp(int button, int, int x, int y) {
    dispatchButton("MCW::mouseButtonUp", button, QPoint(x, y),
                   {&MCW::leftMouseButtonUp, &MCW::middleMouseButtonUp, &MCW::rightMouseButtonUp});
}

void MCW::mouseButtonDblClk(int button, int, int x, int y) {
    runInputGuard("MCW::mouseButtonDblClk", [&] {
        // Only the logical left button has a double-click action.
        if (button == 0) leftMouseButtonDblClk(QPoint(x, y));
    });
}

void MCW::mouseMove(int, int x, int y) {
    const QPoint p(x, y);
    runInputGuard("MCW::OnMouseMove", [&] {
        // Measured from the last hover point, not from the previous move. The limit is 5 pixels:
        // offsets of 3 and 4 give 25 and do not count as moved, so a slight tremble keeps the
        // hover info on show.
        const bool moved = APIUtility::pointDistanceSq(POINT{hoverPoint.x(), hoverPoint.y()}, POINT{x, y}) > 25;
        if (moved) {
            hoverFlag = false;
            hoverImage.release();
            if (activeDepthDBEntry && !isPointOfInterestNearCursor(activeDepthDBEntry->clientPoint, p))
                activeDepthDBEntry.reset();
        }
        // The first move after a leave arms the leave tracking and starts the hover timer. Later
        // moves start the timer again only beyond the tolerance, so small jitter around the last
        // hover point does not ask for a new hover.
        if (!leaveTrackingArmed) {
            leaveTrackingArmed = true;
            trackMouseEvent(true);
        } else if (moved) {
            trackMouseEvent(true);
        }
        // The left handler must come first: it updates the cursor position in kernel.input and is
        // the one that offers the move to the tools. The middle and right handlers only follow
        // their own trackers.
        handleLeftCursorStateOnMouseMove(p);
        handleMiddleCursorStateOnMouseMove(p);
        handleRightCursorStateOnMouseMove(p);
    });
    // A guard of its own, so the depth readout and the cursor shape are still updated when the
    // work above has thrown.
    zelvo::platform::runGuarded([&] {
        // The depth is read only while no left press or drag is going on, because depthAt may
        // first have to make the depth picture.
        if (leftTracker.getState() == ClickDragTracker::Idle && KernalSettings::getInstance()->getMapCursorShowDepth()) {
            double depth = 0.0;
            // depthAt yields a height, so the sign is turned to report a depth: a surface at -12.5
            // is shown as 12.5.
            if (depthViews != nullptr && depthViews->depthAt(*this, p, depth) && kernel.input != nullptr)
                kernel.input->setDepthAtCursor(-depth);
        }
        updateCursorShape(p);
    });
    // Outside both guards, since the zoom box, the tools and a pan all change what has to be
    // painted.
    invalidate();
}

void MCW::trackMouseEvent(bool hover) {
    if (hover) hoverTimer.start();
}

void MCW::updateCursorShape(const QPoint& clientPoint) {
    if (kernel.input == nullptr || !presLib) return;
    setCursor(zelvo::platform::loadCursorResource(kernel.input->getMCWCursorID(client2Geo(clientPoint))));
}

// --- offering events to the tools --------------------------------------------------------

bool MCW::handleDestinationMarkerMouseEvent(const QPoint& point, int code) {
    if (code != PointerMove && code != LeftDown && code != LeftUp) return false;
    if (kernel.window == nullptr || !presLib) return false;
    const GeoPos position = presLib->client2Geo(point);
    for (int number = 1; number <= 4; ++number) {
        DestinationMarker* marker = kernel.window->getDestinationMarker(number);
        if (marker == nullptr) continue;
        const bool consumed = code == PointerMove ? marker->mouseMove(position, *presLib)
                              : code == LeftDown  ? marker->mouseDown(position, *presLib)
                                                  : marker->mouseUp(position, *presLib);
        if (consumed) return true;
    }
    return false;
}

bool MCW::handleRubberRulerMouseEvent(const QPoint& point, int code) {
    if (code != PointerMove && code != LeftDown && code != LeftUp) return false;
    bool consumed = false;
    // Unlike the markers, the rulers all see the event even after one has used it; the result only
    // tells whether at least one did.
    for (RubberRulerBase* ruler : snapshot(rulers)) {
        const bool used = code == PointerMove ? ruler->mouseMove(point)
                          : code == LeftDown  ? ruler->leftButtonDown(point)
                                              : ruler->leftButtonUp(point);
        consumed = consumed || used;
    }
    return consumed;
}

bool MCW::handleAreaSelectorMouseEvent(const QPoint& point, int code) {
    bool consumed = false;
    for (AreaSelector* selector : snapshot(areaSelectors)) {
        bool used = false;
        if (code == PointerMove) used = selector->mouseMove(point);
        else if (code == LeftDown) used = selector->leftButtonDown(point);
        else if (code == LeftUp) used = selector->leftButtonUp(point);
        // An unfinished selector takes every event that reaches it.
        consumed = consumed || used || selector->getState() != AreaSelector::Complete;
    }
    return consumed;
}

bool MCW::offerToTools(const QPoint& point, int code) {
    // The order is the priority, and the short circuit keeps later tools from seeing an event
    // already taken. Middle and right button events can be taken only by the area selectors, as
    // the other two refuse those codes.
    return handleDestinationMarkerMouseEvent(point, code) || handleRubberRulerMouseEvent(point, code) ||
           handleAreaSelectorMouseEvent(point, code);
}

// --- logical left button -------------------------------------------------------------------

void MCW::leftMouseButtonDown(const QPoint& point) {
    if (offerToTools(point, LeftDown)) {
        // A press taken by a tool must not leave the tracker pressed, or the following moves would
        // pan the chart as well.
        leftTracker.reset();
        return;
    }
    leftTracker.update(ClickDragTracker::Down, point);
}

void MCW::handleLeftCursorStateOnMouseMove(const QPoint& point) {
    const GeoPos position = client2Geo(point);
    if (kernel.input != nullptr) kernel.input->updateCursorPos(position);
    // Once the chart is being dragged the tools no longer get the moves, so a pan that passes over
    // a marker or ruler is not taken over by it.
    if (leftTracker.getState() != ClickDragTracker::Dragging && offerToTools(point, PointerMove)) {
        leftTracker.reset();
        return;
    }
    // Read before the update, because only the pair of old and new state separates the first step
    // of a drag from the later ones.
    const int previous = leftTracker.getState();
    if (leftTracker.update(ClickDragTracker::Move, point) == ClickDragTracker::Dragging) {
        bool handled = false;
        if (kernel.input != nullptr) {
            if (previous == ClickDragTracker::Pressed) handled = kernel.input->leftMouseButtonDraggedFrom(position, *this);
            else if (previous == ClickDragTracker::Dragging) handled = kernel.input->leftMouseButtonDraggingAt(position, *this);
        }
        bool advance = true;
        if (!handled && presLib) {
            // Pan: the chart follows the pointer by the distance since the last
            // accepted centre. A centre the gate dropped leaves the press point,
            // so the chart catches up with the pointer on the next move.
            const QPoint press = leftTracker.getPressPoint();
            const RECT r = presLib->getClientRECT();
            // The new centre is shifted against the pointer movement. With a client area from 0 to
            // 800, a press at x 300 and the pointer now at 320, the centre becomes 400 + 300 - 320
            // = 380, and the chart content moves 20 pixels to the right.
            const QPoint centre((r.left + r.right) / 2 + press.x() - point.x(),
                                (r.top + r.bottom) / 2 + press.y() - point.y());
            advance = presLib->setMapCentre(client2Geo(centre));
            chartDirty = true;
        }
        // The press point moves along so the next step measures only the new distance. It also
        // advances when kernel.input handled the drag itself.
        if (advance) leftTracker.setPressPoint(point);
    } else if (previous == ClickDragTracker::Idle && kernel.input != nullptr) {
        kernel.input->mouseMovingAt(position, *this);
    }
}

void MCW::leftMouseButtonUp(const QPoint& point) {
    // The same test as for moves: the release that ends a chart drag belongs to the chart, even
    // over a tool.
    if (leftTracker.getState() != ClickDragTracker::Dragging && offerToTools(point, LeftUp)) {
        leftTracker.reset();
        return;
    }
    const int previous = leftTracker.getState();
    leftTracker.update(ClickDragTracker::Up, point);
    const GeoPos position = client2Geo(point);
    if (previous == ClickDragTracker::Dragging) {
        if (kernel.input != nullptr) kernel.input->leftMouseButtonDraggedTo(position, *this);
        // The layer skipped while dragging goes back on the chart image.
        paintDepthDB();
        if (depthViews != nullptr) {
            // The buffers are rebuilt before the 3D view is updated, so the view gets the surface
            // for the new map position.
            depthViews->update3DBuffers(*this);
            depthViews->updateOGLDialog(*this);
        }
        invalidate();
        return;
    }
    ChartInputHost* input = kernel.input;
    // The click is passed on first, and the questions about what is ready for deletion are asked
    // only if it was handled. The order matters, as the click can change what is ready.
    if (input != nullptr && input->leftMouseButtonClickedAt(position, *this) && input->getDeleteObjectActive() &&
        (input->readyToDeleteUserLine() || input->readyToDeleteUserLinePoint() || input->readyToDeleteUserPoint() ||
         input->readyToDeleteBitmap()))
        showDeleteObjectPopupMenu();
}

// Finds the depth entry closest to the point within 10 pixels. With equal distances the earlier
// entry stays, and the search ends early at distance 0, which cannot be beaten. If nothing is
// found, index is left as it was, so callers must check the result before using it.
bool MCW::findNearestDepthDBEditInfo(const QPoint& point, int& best, int& index) const {
    best = 2147483647;
    bool found = false;
    if (!presLib) return false;
    const std::vector<DepthDBEditInfo>& infos = presLib->getDepthDBEditInfos();
    for (std::size_t i = 0; i < infos.size() && best >= 1; ++i) {
        const int d = APIUtility::pointDistanceSq(POINT{infos[i].clientPoint.x(), infos[i].clientPoint.y()},
                                                  POINT{point.x(), point.y()});
        if (d < 101 && d < best) {
            index = static_cast<int>(i);
            best = d;
            found = true;
        }
    }
    return found;
}

bool MCW::openTidePortAt(const GeoPos& position, const QPoint& point) {
    if (kernel.input == nullptr || tidePorts == nullptr || !kernel.input->getShowCM93e2TidalWaveInfo()) return false;
    // The nearest port is looked up by position and may be far away on screen, so the 10 pixel
    // limit is tested afterwards in client pixels; exactly 10 still counts.
    const int port = tidePorts->findNearestTidePort(position);
    if (port < 0) return false;
    const QPoint portPoint = geo2Client(tidePorts->getTidePortPosition(port));
    if (APIUtility::pointDistance(POINT{portPoint.x(), portPoint.y()}, POINT{point.x(), point.y()}) > 10) return false;
    // The dialog is opened before the port is set, so that it is there to receive the choice.
    if (!kernel.input->isCM93e2TidalWaveDlgOpen() && kernel.commands != nullptr)
        kernel.commands->doCommandByString("cmd_SHOW_CM93E2TIDALDIALOG");
    kernel.input->setCM93e2TidalWaveDlgPortIndex(port);
    return true;
}

// Tries the candidates in a fixed order and stops at the first hit: ARPA target, editable depth,
// user object, tide port, and last the map objects at the point.
void MCW::leftMouseButtonDblClk(const QPoint& point) {
    const zelvo::platform::WaitCursor wait;
    const GeoPos position = client2Geo(point);
    if (kernel.window != nullptr) {
        const ArpaTarget* target = kernel.window->findNearestArpaTarget(position);
        if (target != nullptr && isPointOfInterestNearCursor(geo2Client(target->getPosition()), point)) {
            if (kernel.input != nullptr) kernel.input->cmOpenArpaTargetDetails(target->getId());
            return;
        }
    }
    int best = 0;
    int index = 0;
    if (DepthDB::getEditDepthDB() && presLib && findNearestDepthDBEditInfo(point, best, index)) {
        activeDepthDBEntry = presLib->getDepthDBEditInfos()[static_cast<std::size_t>(index)];
        // Only a successful edit drops the triangulation and repaints, as both depend on the depth
        // data. A cancelled edit also ends the double click and does not fall through to the
        // candidates below.
        if (kernel.input != nullptr && kernel.input->editDepthDBData(activeDepthDBEntry->fileOffset)) {
            resetTriangleAPI();
            forceRepaintOfAllObjects();
        }
        return;
    }
    if (kernel.input != nullptr && kernel.input->trySelectingUserObjectNear(position, *this)) {
        kernel.input->drawToolboxButtonPressed(ToolboxObjectInfoButton);
        return;
    }
    if (openTidePortAt(position, point)) return;
    if (!presLib) return;
    if (presLib->showsOwnObjectInfoDialog()) {
        presLib->showObjectInfoDialog(point);
    } else {
        const MapObjectInfoNode info = presLib->getMapObjectInfo(position);
        if (objectInfoPresenter != nullptr) objectInfoPresenter->showMapObjectInfo(info, this);
    }
}

// --- logical middle button -----------------------------------------------------------------

void MCW::middleMouseButtonDown(const QPoint& point) {
    if (offerToTools(point, MiddleDown)) return;
    middleTracker.update(ClickDragTracker::Down, point);
}

void MCW::handleMiddleCursorStateOnMouseMove(const QPoint& point) { middleTracker.update(ClickDragTracker::Move, point); }

void MCW::middleMouseButtonUp(const QPoint& point) {
    if (offerToTools(point, MiddleUp)) return;
    middleTracker.update(ClickDragTracker::Up, point);
    // Centres the chart on every release the tools leave, whether or not the pointer was dragged
    // in between.
    centerAtCursor(nullptr);
}

// --- logical right button ------------------------------------------------------------------

void MCW::rightMouseButtonDown(const QPoint& point) {
    if (offerToTools(point, RightDown)) return;
    rightTracker.update(ClickDragTracker::Down, point);
}

void MCW::handleRightCursorStateOnMouseMove(const QPoint& point) {
    const int previous = rightTracker.getState();
    if (rightTracker.update(ClickDragTracker::Move, point) != ClickDragTracker::Dragging) {
        // Any move that is not part of a right drag clears the box, so a plain right click ends in
        // the popup menu.
        zoomBoxActive = false;
    } else if (previous == ClickDragTracker::Pressed) {
        zoomBoxActive = true;
        // The box starts at the press point, not where the drag was recognised. Both corners are
        // the same on this first step; the box gets its size from the next move on.
        zoomBoxStart = zoomBoxCurrent = client2Geo(rightTracker.getPressPoint());
    } else if (previous == ClickDragTracker::Dragging) {
        zoomBoxCurrent = client2Geo(point);
    }
}

void MCW::rightMouseButtonUp(const QPoint& point) {
    // In delete mode the release belongs to the delete menu and is offered neither to the tools
    // nor to the zoom box.
    if (kernel.input != nullptr && kernel.input->getDeleteObjectActive()) {
        rightTracker.update(ClickDragTracker::Up, point);
        showDeleteObjectPopupMenu();
        forceRepaintOfAllObjects();
        return;
    }
    if (offerToTools(point, RightUp)) return;
    rightTracker.update(ClickDragTracker::Up, point);
    if (zoomBoxActive) {
        zoomBoxActive = false;
        RECT box;
        // A box too small does nothing at all.
        if (calculateResultingZoomBox(box)) zoomToBox(box);
        return;
    }
    showChartPopupMenu(point);
}

// Turns the dragged corners into a client rectangle with the window's proportions. The box is only
// ever widened or heightened, never cut, so what the user framed stays in view apart from
// rounding. Returns false for an empty window or when both sides are 20 pixels or less; one longer
// side is enough.
bool MCW::calculateResultingZoomBox(RECT& r) const {
    const int w = width();
    const int h = height();
    if (w == 0 || h == 0) return false;
    const float aspect = static_cast<float>(h) / static_cast<float>(w);
    const QPoint a = geo2Client(zoomBoxStart);
    const QPoint b = geo2Client(zoomBoxCurrent);
    r = RECT{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
    const int boxWidth = r.right - r.left;
    const int boxHeight = r.bottom - r.top;
    if (boxWidth <= 20 && boxHeight <= 20) return false;
    // In a window of 800 by 600 the aspect is 0.75. A box of 200 by 100 has 0.5 and is too flat,
    // so half becomes 75 and the height 150. A box of 100 by 150 is too tall and gets a width of
    // 200. The width test avoids dividing by zero and sends a vertical line to the second branch.
    if (boxWidth != 0 && static_cast<float>(boxHeight) / static_cast<float>(boxWidth) < aspect) {
        const int cy = (r.top + r.bottom) / 2;
        const int half = static_cast<int>(static_cast<float>(boxWidth) * aspect) >> 1;
        r.top = cy - half;
        r.bottom = cy + half;
    } else {
        const int cx = (r.left + r.right) / 2;
        const int half = static_cast<int>(static_cast<float>(boxHeight) / aspect) >> 1;
        r.left = cx - half;
        r.right = cx + half;
    }
    return true;
}

void MCW::zoomToBox(const RECT& box) {
    if (!presLib) return;
    zoomBoxStart = client2Geo(QPoint(box.left, box.top));
    zoomBoxCurrent = client2Geo(QPoint(box.right, box.bottom));
    const GeoPos centre((zoomBoxStart.getCartesian() + zoomBoxCurrent.getCartesian()) * 0.5);
    const QPoint a = presLib->geo2Client(zoomBoxStart);
    const QPoint b = presLib->geo2Client(zoomBoxCurrent);
    // The animation runs before the scale changes, because its two corners are client points of
    // the chart as it is still shown.
    animateZoomIn(a, b);
    const RECT client = presLib->getClientRECT();
    const double area = std::abs(double(client.bottom - client.top) * double(client.right - client.left));
    // The root of the area ratio gives the factor per side: a box of 200 by 150 in a client area
    // of 800 by 600 covers 1/16 of it, so the map scale is multiplied by 0.25.
    const double factor = std::sqrt(std::abs(double(a.y() - b.y()) * double(a.x() - b.x())) / area);
    presLib->setMapScaleAndCentre(presLib->getMapScale() * factor, centre);
    forceRepaintOfAllObjects();
}

// --- wheel, hover, leave ----------------------------------------------------------------------

void MCW::mouseWheel(int, int delta, const QPoint& screenPoint) {
    if (delta == 0 || !presLib) return;
    // Part notches add up; each whole notch zooms by 1.5 and the rest waits for
    // the next turn.
    wheelRemainder += delta;
    // Integer division rounds toward zero, so both directions behave alike: a remainder of -180
    // gives -1 notch and leaves -60 for the next turn.
    const int notches = wheelRemainder / kNotch;
    if (notches == 0) return;
    wheelRemainder -= notches * kNotch;
    double factor = std::pow(kZoomPerNotch, std::abs(notches));
    const KernalSettings* settings = KernalSettings::getInstance();
    // The inversion turns the factor over and leaves the choice between zoomIn and zoomOut alone;
    // one notch then passes about 0.667 instead of 1.5.
    if (settings->getMouseWheelInverseZoom()) factor = 1.0 / factor;
    GeoPos centre = presLib->getMapCentre();
    if (settings->getMouseWheelGoogleZoom()) {
        // The position under the pointer stays under the pointer.
        const QPoint c = mapFromGlobal(screenPoint);
        const QPoint m = geo2Client(centre);
        const double k = notches < 0 ? 1.0 / factor : factor;
        // Scales the distance from pointer to centre by the same ratio as the map. With the
        // pointer at x 100, the centre at x 400 and one positive notch, k is 1.5 and the new
        // centre lies at 100 + 450 = 550. The conversion back must happen before the zoom, while
        // the old projection still applies.
        const QPoint n(c.x() + static_cast<int>((m.x() - c.x()) * k), c.y() + static_cast<int>((m.y() - c.y()) * k));
        centre = client2Geo(n);
    }
    if (notches < 0) zoomIn(&centre, factor);
    else zoomOut(&centre, factor);
}

void MCW::mouseHover(const QPoint& clientPoint) {
    activeDepthDBEntry.reset();
    hoverPoint = clientPoint;
    hoverFlag = true;
    int best = 0;
    int index = 0;
    if (!chartBitmap.isNull() && DepthDB::getEditDepthDB() && findNearestDepthDBEditInfo(hoverPoint, best, index)) {
        // presLib needs no test here, as findNearestDepthDBEditInfo returns false without it.
        activeDepthDBEntry = presLib->getDepthDBEditInfos()[static_cast<std::size_t>(index)];
        return;
    }
    // Object info is asked for only when no editable depth lies near, so the two kinds of hover
    // info do not compete.
    if (presLib) presLib->getHoverInfo(hoverPoint, presLib->getClientRECT(), hoverImage);
    invalidate();
}

void MCW::mouseLeave() {
    // Disarming makes the next mouseMove count as a fresh entry, which starts the hover timer
    // again.
    leaveTrackingArmed = false;
    hoverTimer.stop();
    // Forgetting all three buttons keeps a drag from resuming when the pointer comes back, since
    // the release may have happened outside unseen.
    leftTracker.reset();
    middleTracker.reset();
    rightTracker.reset();
    if (kernel.window != nullptr) {
        for (int number = 1; number <= 4; ++number) {
            DestinationMarker* marker = kernel.window->getDestinationMarker(number);
            // Only markers in the middle of an edit are stopped; the rulers and selectors below
            // are likewise completed only in certain states, and the others stay as they are.
            if (marker != nullptr && (marker->getEditState() == 1 || marker->getEditState() == 2)) marker->stopEditing();
        }
    }
    for (RubberRulerBase* ruler : snapshot(rulers))
        if (ruler->getState() == 3 || ruler->getState() == 5) ruler->complete();
    for (AreaSelector* selector : snapshot(areaSelectors))
        if (selector->getState() == 1 || selector->getState() == 2) selector->complete();
}
