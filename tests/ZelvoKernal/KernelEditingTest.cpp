// The kernel's side of editing on a real store and chart window: selecting the
// object nearest a click, ending states, the area selectors, the toolbox, the
// drawing and line commands, route editing, and one whole edit with the mouse.
#include "KernelTestSupport.h"

#include "FastPlot/FastBitmap.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPoint.h"
#include "FastPlot/FreshStore.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotEditor/DrawToolboxDialog.h"
#include "FastPlotEditor/FastLineEditor.h"
#include "FastPlotEditor/FastPlotEditManager.h"
#include "FastPlotEditor/LineSettingsDialog.h"
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/AreaSelectors.h"
#include "MDIChildWnd/MCW.h"
#include "UserMapDialog/SelectUserMapDlg.h"
#include "Registry/SettingsPaths.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/FileDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <fstream>

using namespace kerneltest;
using zelvo::platform::Dialog;
using zelvo::platform::Notify;
using zelvo::platform::ScriptedDialogs;

namespace {

// The one map that startWithMap creates, activates and shows. storeLine and pixelsOf use it by
// default, storePoint uses it without a choice.
constexpr const char* kMap = "Kort";

// The tests think in client pixels of the chart window: at() turns a pixel into a position for the
// store or the kernel, and pixelsOf() turns stored positions back. Both directions and the mouse
// helpers need the chart pointer, so a test calls startWithMap before using any of them.
class KernelEditingTest : public KernelTest {
protected:
    // The store is emptied and given its active, shown map before start(), so the kernel finds the
    // map in place when it comes up. The checks are EXPECT and not ASSERT, because a failing
    // ASSERT returns without a value, which a method returning a reference does not allow.
    ZelvoKernal& startWithMap() {
        fastplot_test::restartStore();
        EXPECT_EQ(FastPlotDB::createNewMap(kMap, 0), kMap);
        FastPlotDB::setActiveMap(kMap);
        FastPlotDB::setShowMap(kMap, true);
        ZelvoKernal& k = start();
        chart = k.getActiveMCW();
        EXPECT_NE(chart, nullptr);
        // The projection settles with the first paint.
        chart->grab();
        return k;
    }
    GeoPos at(int x, int y) const { return chart->client2Geo(QPoint(x, y)); }
    // Goes straight to the store and starts no edit. The id is read from the local object after
    // the add, so it relies on addFastLine writing the new id into its argument.
    std::int32_t storeLine(std::initializer_list<QPoint> pixels, const std::string& map = kMap) {
        FastLine line;
        for (const QPoint& p : pixels) line.appendPoint(at(p.x(), p.y()));
        EXPECT_TRUE(FastPlotDB::addFastLine(map, line));
        return line.getId();
    }
    // Works like storeLine: the id is valid only because addFastPoint fills it in on the object
    // passed to it.
    std::int32_t storePoint(int x, int y) {
        FastPoint point;
        point.attributes.symbolActive = true;
        point.setPosition(at(x, y));
        EXPECT_TRUE(FastPlotDB::addFastPoint(kMap, point));
        return point.getId();
    }
    // Reads the line afresh from the store on each call, so it shows what has been saved and not
    // what an editor may still hold. An unknown id gives an empty vector. Going through the
    // projection can cost a pixel, so compare with a tolerance or with another result of this
    // method.
    std::vector<QPoint> pixelsOf(std::int32_t id, const std::string& map = kMap) const {
        std::vector<QPoint> out;
        if (const auto line = FastPlotDB::getFastLine(map, id))
            for (int i = 0; i < line->getNumberOfPoints(); ++i) out.push_back(chart->geo2Client(line->getPointPos(i)));
        return out;
    }
    // The chart window's own mouse: a press, moves and a release.
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held) {
        // Qt expects NoButton as the causing button of a move. The held buttons are the state
        // after the event: a press passes the left button, a release passes none.
        QMouseEvent event(type, QPointF(p), chart->mapToGlobal(QPointF(p)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        // sendEvent runs the handlers before it returns, so a test can check their effect on the
        // next line. It doesn't take ownership, which is why the event may live on the stack.
        QApplication::sendEvent(chart, &event);
    }
    // The move comes first so that the window has seen the pointer at p, and whatever lies under
    // it, before the button goes down.
    void clickAt(QPoint p) {
        mouse(QEvent::MouseMove, p, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    // The halfway move makes this a real drag with more than one step: from (200, 100) to (200,
    // 180) the window also sees (200, 140) with the button held.
    void dragFromTo(QPoint from, QPoint to) {
        mouse(QEvent::MouseMove, from, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // Null until startWithMap, and not renewed afterwards. A change of view destroys the window it
    // points to, so a test that changes the view must ask the kernel for the active window
    // instead.
    MCW* chart = nullptr;
};

// The line runs along y = 203 and the point sits at (200, 207). The last two clicks are at x =
// 120, about 80 pixels from the point, so they test the reach of the line alone.
TEST_F(KernelEditingTest, APointWithinReachWinsOverANearerLineAndNothingBeyondTenPixelsIsTaken) {
    ZelvoKernal& k = startWithMap();
    // Positions go through the chart's projection and back: a pixel may be
    // lost on the way, so no distance lies within two pixels of the limit.
    storeLine({{100, 203}, {300, 203}});
    const std::int32_t point = storePoint(200, 207);
    // The line is 3 pixels away, the point 7: the point is taken.
    ASSERT_TRUE(k.trySelectingUserObjectNear(at(200, 200), *chart));
    std::int32_t id = -1;
    ASSERT_TRUE(k.getEditManager().getEditedPointId(id));
    EXPECT_EQ(id, point);
    EXPECT_FALSE(k.hasLineEditor());

    // A failed selection leaves a running edit open, as the last check of this test shows. Without
    // this stop, hasPointEditor below would still report the editor from the first click.
    k.getEditManager().stopEditing();
    // The point 13 pixels away and the line 17 are both out of reach.
    EXPECT_FALSE(k.trySelectingUserObjectNear(at(200, 220), *chart));
    EXPECT_FALSE(k.hasPointEditor());
    // The line within 10 pixels (8) is taken; beyond them (13) nothing is, and the edit stays.
    ASSERT_TRUE(k.trySelectingUserObjectNear(at(120, 211), *chart));
    EXPECT_TRUE(k.hasLineEditor());
    EXPECT_FALSE(k.trySelectingUserObjectNear(at(120, 216), *chart));
    EXPECT_TRUE(k.hasLineEditor());
}

TEST_F(KernelEditingTest, AClickOnEmptyChartEndsTheEditAndASecondOneHasNothingToEnd) {
    ZelvoKernal& k = startWithMap();
    storeLine({{100, 100}, {300, 100}});
    ASSERT_TRUE(k.leftMouseButtonClickedAt(at(200, 102), *chart));
    EXPECT_TRUE(k.hasLineEditor());
    EXPECT_TRUE(k.readyToDeleteUserLine());
    // The result tells whether the click was used. Ending an edit counts as use, so the same click
    // gives true the first time and false the second.
    EXPECT_TRUE(k.leftMouseButtonClickedAt(at(600, 500), *chart));
    EXPECT_FALSE(k.hasLineEditor());
    EXPECT_FALSE(k.leftMouseButtonClickedAt(at(600, 500), *chart));
}

TEST_F(KernelEditingTest, EndObjectStateEndsExactlyTheNamedStates) {
    ZelvoKernal& k = startWithMap();
    const std::int32_t line = storeLine({{100, 100}, {300, 100}});
    // The selector command renews the edit manager: it is asked for afresh.
    const auto setUp = [&] {
        // The command is a switch, so running it on an active selector would turn that off. It
        // also ends every edit, so it has to come before the line and point edits are started.
        if (!k.getAreaSelectorActive()) k.cmStartSelectArea();
        k.getEditManager().startEditFastLine(kMap, line, -1, nullptr);
        k.getEditManager().startEditFastPoint(kMap, -1, nullptr);
        k.getEditManager().setDeleteObjectActive(true);
    };
    // The columns say what must survive. Bit 0x01 ends the line edit and 0x02 the point edit,
    // while 0x04 and 0x08 together end delete mode and the selector. -18 is every bit except 0x01
    // and 0x10, so only the line stays; -19 is every bit except 0x02 and 0x10, so only the point
    // stays.
    const struct {
        int flags;
        bool line, point, deleteMode, selector;
    } cases[] = {
        {-18, true, false, false, false}, {-19, false, true, false, false},
        {0x01, false, true, true, true},   {0x0C, true, true, false, false},
    };
    for (const auto& c : cases) {
        setUp();
        ASSERT_TRUE(k.getAreaSelectorActive());
        k.endObjectState(c.flags);
        EXPECT_EQ(k.hasLineEditor(), c.line) << c.flags;
        EXPECT_EQ(k.hasPointEditor(), c.point) << c.flags;
        EXPECT_EQ(k.getDeleteObjectActive(), c.deleteMode) << c.flags;
        EXPECT_EQ(k.getAreaSelectorActive(), c.selector) << c.flags;
    }
}

// A started area selector goes with the chart onto the new window of a view
// change: registered there once, drawn there, taking that window's mouse, and
// gone from it when it ends.
TEST_F(KernelEditingTest, AnAreaSelectorFollowsAChangeOfView) {
    ZelvoKernal& k = startWithMap();
    // Qt ignores repaint() on a hidden widget, so the frame must be visible for the drawing check
    // further down.
    frame.show();
    processEvents();
    for (const bool polygon : {false, true}) {
        SCOPED_TRACE(polygon ? "polygon" : "rectangle");
        if (polygon)
            k.cmStartSelectPolyArea();
        else
            k.cmStartSelectArea();
        // The base class pointer lets both rounds share the steps below, since the two getters
        // return different types.
        AreaSelector* selector = polygon ? static_cast<AreaSelector*>(k.getPolygonalAreaSelector())
                                         : static_cast<AreaSelector*>(k.getRectangularAreaSelector());
        ASSERT_NE(selector, nullptr);
        // The square from (100, 100) to (300, 300).
        selector->leftButtonDown(QPoint(100, 100));
        // The rectangle is spanned by opposite corners, so it is released at (300, 300). The
        // polygon is led past three corners and released at the fourth, (100, 300). Both cover the
        // same square, which makes (200, 200) an inside pixel in either round.
        for (const QPoint& p : {QPoint(100, 100), QPoint(300, 100), QPoint(300, 300)}) selector->mouseMove(p);
        selector->leftButtonUp(polygon ? QPoint(100, 300) : QPoint(300, 300));
        ASSERT_EQ(selector->getState(), AreaSelector::Complete);

        // A QPointer becomes null when its object is destroyed, and that is what proves the old
        // window is gone. Comparing raw addresses would not do, as a new window may be given the
        // old address.
        const QPointer<MCW> old = k.getActiveMCW();
        ASSERT_TRUE(k.doCommandByString("cmd_MAPVIEW_TYPE_MERCATOR"));
        processEvents();
        MCW* window = k.getActiveMCW();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(old.isNull()) << "a fresh window replaced the old one";
        EXPECT_EQ(selector->getMCW(), window);
        const std::vector<AreaSelector*>& attached = window->getAreaSelectors();
        EXPECT_EQ(std::count(attached.begin(), attached.end(), selector), 1);

        // Drawn: its translucent red fill lies over the chart inside the area only.
        window->repaint();
        const QColor inside = window->getClientBitmap().pixelColor(200, 200);
        const QColor outside = window->getClientBitmap().pixelColor(600, 500);
        // The fill is translucent, so the exact colour depends on the chart below it. The excess
        // of red over green is compared instead: where the chart outside is grey the excess is 0,
        // and the inside must then show more than 30.
        EXPECT_GT(inside.red() - inside.green(), outside.red() - outside.green() + 30) << "the area is drawn";

        // Its corner is taken on the new window: the press re-opens it.
        EXPECT_TRUE(selector->leftButtonDown(QPoint(100, 100)) || selector->leftButtonDown(QPoint(300, 300)));
        EXPECT_NE(selector->getState(), AreaSelector::Complete);
        // Releases the button again so that the next round does not begin in the middle of a
        // press.
        selector->leftButtonUp(QPoint(120, 120));
    }
    MCW* window = k.getActiveMCW();
    // At this point the polygon selector from the second round is the active one, and the single
    // bit 0x08 is enough to end it.
    k.endObjectState(0x08);
    EXPECT_TRUE(window->getAreaSelectors().empty()) << "an ended selector leaves the window";
}

TEST_F(KernelEditingTest, EachSelectorCommandSwitchesItsSelectorAndEndsEveryEdit) {
    ZelvoKernal& k = startWithMap();
    const std::int32_t line = storeLine({{100, 100}, {300, 100}});
    k.getEditManager().startEditFastLine(kMap, line, -1, nullptr);
    k.cmStartSelectArea();
    EXPECT_TRUE(k.getAreaSelectorActive());
    EXPECT_FALSE(k.hasLineEditor());
    // The two selectors exclude each other: starting the polygon switches the rectangle off.
    // Running the same command again then switches the polygon off too.
    k.cmStartSelectPolyArea();
    EXPECT_FALSE(k.getAreaSelectorActive());
    EXPECT_TRUE(k.getPolyAreaSelectorActive());
    k.cmStartSelectPolyArea();
    EXPECT_FALSE(k.getPolyAreaSelectorActive());
}

TEST_F(KernelEditingTest, DrawingCommandsNeedAnActiveMapAndSwitchTheirTool) {
    ZelvoKernal& k = startWithMap();
    FastPlotDB::setActiveMap("");
    // The answer is queued before the command, because the message box is answered while the
    // command is still running.
    boxes.push(IDOK);
    k.cmStartDrawingNewLine();
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_FALSE(k.hasLineEditor());

    FastPlotDB::setActiveMap(kMap);
    ASSERT_TRUE(k.doCommandByString("cmd_DRAW_NEW_LINE"));
    EXPECT_EQ(k.getLineEditMode(), FastLineEditor::Append);
    EXPECT_NE(k.getEditManager().getManuelPosDialog(), nullptr);
    // Starting another tool ends the line edit. The same command a second time finds its own tool
    // active and switches it off.
    ASSERT_TRUE(k.doCommandByString("cmd_DRAW_NEW_SYMBOL"));
    EXPECT_FALSE(k.hasLineEditor());
    EXPECT_TRUE(k.getSymbolDrawingActive());
    ASSERT_TRUE(k.doCommandByString("cmd_DRAW_NEW_SYMBOL"));
    EXPECT_FALSE(k.getSymbolDrawingActive());
}

TEST_F(KernelEditingTest, TheToolboxOpensWithTheCommandLightsItsModesAndSwitchesTheDeleteMode) {
    ZelvoKernal& k = startWithMap();
    // The first run's window layout may have opened it already.
    if (k.getDrawToolbox()) {
        // The command is a switch, so here it closes an open toolbox and the test starts from a
        // known closed state.
        ASSERT_TRUE(k.doCommandByString("cmd_SHOW_DRAW_TOOLBOX"));
    }
    ASSERT_EQ(k.getDrawToolbox(), nullptr);
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_DRAW_TOOLBOX"));
    DrawToolboxDialog* toolbox = k.getDrawToolbox();
    ASSERT_NE(toolbox, nullptr);
    // The stored flag follows the window both ways: set on opening here, cleared on closing at the
    // end of the test.
    EXPECT_TRUE(productFlag("show toolbox"));
    EXPECT_TRUE(k.isDialogOpen(KernelDialog::DrawToolbox));

    toolbox->sendCommand(1050, Notify::Clicked);
    EXPECT_TRUE(k.getSymbolDrawingActive());
    const QImage lit = toolbox->window()->grab().toImage();
    // The button is known to be lit by one pixel, two in from its top left corner, which has the
    // highlight colour. lit() further down makes the same probe.
    EXPECT_EQ(lit.pixelColor(toolbox->item(1050)->geometry().topLeft() + QPoint(2, 2)), QColor(255, 183, 183));

    // Delete mode on stops nothing; off again ends the current edit.
    toolbox->sendCommand(1055, Notify::Clicked);
    EXPECT_TRUE(k.getDeleteObjectActive());
    EXPECT_TRUE(k.getSymbolDrawingActive());
    toolbox->sendCommand(1055, Notify::Clicked);
    EXPECT_FALSE(k.getDeleteObjectActive());
    EXPECT_FALSE(k.getSymbolDrawingActive());

    k.setLargeToolboxIcons(false);
    // The toolbox is exactly two buttons wide, so a change of icon size must resize the window
    // along with the buttons.
    EXPECT_EQ(toolbox->window()->width(), 2 * toolbox->item(1048)->width());
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_DRAW_TOOLBOX"));
    EXPECT_EQ(k.getDrawToolbox(), nullptr);
    EXPECT_FALSE(productFlag("show toolbox"));
}

TEST_F(KernelEditingTest, ALineDepthThatIsNoNumberKeepsTheStoredDepth) {
    ZelvoKernal& k = startWithMap();
    const std::int32_t line = storeLine({{100, 100}, {300, 100}});
    FastLineAttributeUpdate update;
    update.depthActive = true;
    // A depth other than zero is stored first, so that a bad input which reset the depth to 0
    // would be noticed.
    update.depth = 4.5;
    ASSERT_TRUE(FastPlotDB::updateFastLineAttributes(kMap, line, update));
    ScriptedDialogs script;
    // The handler is queued now and runs when the dialog with this id opens inside
    // editFastLineInfo. That call returns only after the dialog is done, so the store can be
    // checked right after it.
    script.push(LineSettingsDialog::IDD, [](Dialog& d) {
        auto* info = static_cast<LineSettingsDialog&>(d).findSubDialogAs<UserPolyLineInfoDialog>(
            LineSettingsDialog::IDC_INFO);
        ASSERT_NE(info, nullptr);
        info->setItemText(UserPolyLineInfoDialog::IDC_DEPTH, "dyb");
        // The note is changed together with the bad depth to show that the depth alone is held
        // back: one message box appears, yet the note is saved.
        info->setItemText(UserPolyLineInfoDialog::IDC_NOTE, "Vrag");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    boxes.push(IDOK);
    k.editFastLineInfo(kMap, line, -1);
    EXPECT_EQ(boxes.count(), 1u);
    const auto stored = FastPlotDB::getFastLine(kMap, line);
    EXPECT_DOUBLE_EQ(stored->getHeader().depth, 4.5);
    std::string note;
    // The line's header holds only the id of its note; the text is kept by the map and has to be
    // fetched separately.
    ASSERT_TRUE(FastPlotDB::getNote(kMap, stored->getHeader().noteId, note));
    EXPECT_EQ(note, "Vrag");
}

TEST_F(KernelEditingTest, ANewRouteIsNamedDrawnAndStoppedByTheSameCommand) {
    ZelvoKernal& k = startWithMap();
    ScriptedDialogs script;
    // An empty name is refused.
    script.push(SimpleInputDialog::IDD, [](Dialog& d) { d.sendCommand(IDOK, Notify::Clicked); });
    boxes.push(IDOK);
    k.cmStartDrawingNewRoute();
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_FALSE(k.isRouteBeingEdited());

    script.push(SimpleInputDialog::IDD, [](Dialog& d) {
        d.setItemText(SimpleInputDialog::IDC_VALUE, "Til Anholt");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_DRAW_NEW_ROUTE"));
    ASSERT_TRUE(k.isRouteBeingEdited());
    EXPECT_TRUE(k.getEditRouteActive());
    ASSERT_TRUE(k.leftMouseButtonClickedAt(at(100, 100), *chart));
    ASSERT_TRUE(k.leftMouseButtonClickedAt(at(200, 150), *chart));
    std::int32_t route = -1;
    // The id is fetched while the edit runs, because the edit manager is the only source for it
    // here and the next command ends the edit.
    ASSERT_TRUE(k.getEditManager().getEditedLineId(route));
    // The same command now stops the editing: no name is asked for.
    ASSERT_TRUE(k.doCommandByString("cmd_DRAW_NEW_ROUTE"));
    EXPECT_FALSE(k.isRouteBeingEdited());
    // Routes are ordinary lines kept under a map name of their own, so looking in kMap would not
    // find this one. The name typed in the dialog is stored as the line's note.
    const auto line = FastPlotDB::getFastLine(FastPlotDB::routeMapName, route);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->getNumberOfPoints(), 2);
    std::string name;
    ASSERT_TRUE(FastPlotDB::getNote(FastPlotDB::routeMapName, line->getHeader().noteId, name));
    EXPECT_EQ(name, "Til Anholt");

    // Ending route editing while an ordinary line is edited changes nothing.
    const std::int32_t other = storeLine({{100, 300}, {300, 300}});
    k.getEditManager().startEditFastLine(kMap, other, -1, nullptr);
    k.cmStopEditActiveRoute();
    EXPECT_TRUE(k.hasLineEditor());
}

TEST_F(KernelEditingTest, TheAreaSummaryListsOneKindPerLine) {
    ZelvoKernal& k = startWithMap();
    const std::string track = languageText("str_KERNAL_SELECTAREA_TRACK_LINE");
    // Two bits are set in 0x041, and two lines come out, each closed by a line break. With -1 a
    // single text for everything replaces the list and has no line break; with 0 the result is
    // empty.
    EXPECT_EQ(k.getAreaObjectsString(0x041), track + "\n" + languageText("str_KERNAL_SELECTAREA_ARPA") + " " + track + "\n");
    EXPECT_EQ(k.getAreaObjectsString(-1), languageText("str_KERNAL_SELECTAREA_ALL"));
    EXPECT_EQ(k.getAreaObjectsString(0), "");
}

// The whole road: toolbox button 1048, three clicks, a vertex drag, a split, the
// line settings dialog and a delete, all through the chart window's own mouse.
TEST_F(KernelEditingTest, ALineDrawnDraggedSplitSetUpAndDeletedWithTheMouse) {
    ZelvoKernal& k = startWithMap();
    // The command would close a toolbox that is already open, so it is run only when there is
    // none.
    if (!k.getDrawToolbox()) {
        ASSERT_TRUE(k.doCommandByString("cmd_SHOW_DRAW_TOOLBOX"));
    }
    k.getDrawToolbox()->sendCommand(1048, Notify::Clicked);
    ASSERT_EQ(k.getLineEditMode(), FastLineEditor::Append);
    clickAt({100, 100});
    clickAt({200, 100});
    clickAt({300, 100});
    std::int32_t line = -1;
    ASSERT_TRUE(k.getEditManager().getEditedLineId(line));
    // The points are read from the store while the edit is still open, so each click must have
    // been saved at once.
    ASSERT_EQ(pixelsOf(line).size(), 3u);

    // Editing the vertices: drag the middle one down.
    k.getEditManager().setLineEditMode(FastLineEditor::EditVertices);
    dragFromTo({200, 100}, {200, 180});
    const std::vector<QPoint> dragged = pixelsOf(line);
    ASSERT_EQ(dragged.size(), 3u);
    // Allows for pixels lost in the projection: a vertex at (201, 181) is 2 away and passes, one
    // at (202, 181) is 3 away and fails.
    EXPECT_LE((dragged[1] - QPoint(200, 180)).manhattanLength(), 2);

    // Pick the middle vertex and split the line there, keeping it in both parts.
    mouse(QEvent::MouseMove, dragged[1], Qt::NoButton);
    // Moving over the vertex is enough to pick it, no click is needed. The move goes to the stored
    // place of the vertex, which may differ slightly from where the drag was released.
    ASSERT_TRUE(k.readyToSplitUserLinePoint());
    ASSERT_TRUE(k.doCommandByString("cmd_DRAW_SPLIT_LINE_AT_POINT"));
    const std::vector<std::int32_t> lines = FastPlotDB::getFastLines(kMap);
    ASSERT_EQ(lines.size(), 2u);
    // Three points split at the middle one give two parts of two points each, as the middle point
    // is in both. The old id stays with one part, which is also the one the settings and delete
    // commands below work on.
    EXPECT_EQ(pixelsOf(line).size(), 2u);

    // The line settings dialog: a green pen.
    ScriptedDialogs script;
    script.push(LineSettingsDialog::IDD, [](Dialog& d) {
        auto& dialog = static_cast<LineSettingsDialog&>(d);
        d.sendCommand(IDOK, Notify::Clicked);
        // Set after OK on purpose: what the handler leaves in lineAttributes when it returns is
        // what gets stored, as the colour check below confirms.
        dialog.lineAttributes = UserLineAttributes(0, 3, ColorRGBA(0, 160, 0, 255));
    });
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_CURRENT_DRAW_LINE_SETTINGS"));
    // 160 is 0xA0 and green is the middle byte, so the expected value is the same whether red or
    // blue comes first.
    EXPECT_EQ(FastPlotDB::getFastLine(kMap, line)->getHeader().lineAttributes.getColour().getColorRef(), 0x00A000u);

    const QImage image = chart->grab().toImage();
    const QPoint mid = (pixelsOf(line)[0] + pixelsOf(line)[1]) / 2;
    bool green = false;
    // The drawn pen may lie a little off the computed middle, so seven pixels in a column are
    // tried until one is green. The limits leave room for edge pixels blended with the chart.
    for (int dy = -3; dy <= 3 && !green; ++dy) {
        const QColor c = image.pixelColor(mid + QPoint(0, dy));
        green = c.green() > 120 && c.red() < 80 && c.blue() < 80;
    }
    EXPECT_TRUE(green);

    ASSERT_TRUE(k.readyToDeleteUserLine());
    ASSERT_TRUE(k.doCommandByString("cmd_DRAW_DELETE_LINE"));
    EXPECT_EQ(FastPlotDB::getFastLine(kMap, line), nullptr);
    EXPECT_EQ(FastPlotDB::getFastLines(kMap).size(), 1u);
    EXPECT_FALSE(k.hasLineEditor());
}

TEST_F(KernelEditingTest, AreaOperationsAskFirstActOnShownMapsOnlyAndAMoveWithoutTargetMovesNothing) {
    ZelvoKernal& k = startWithMap();
    ASSERT_EQ(FastPlotDB::createNewMap("Skjult", 0), "Skjult");
    // The hidden map gets a line in exactly the same place as the shown one, so only the map's
    // visibility can be what spares it.
    FastPlotDB::setShowMap("Skjult", false);
    const std::int32_t shown = storeLine({{150, 150}, {250, 250}});
    const std::int32_t hidden = storeLine({{150, 150}, {250, 250}}, "Skjult");
    const std::int32_t outside = storeLine({{600, 500}, {700, 550}});

    // Without a selector nothing is asked.
    k.deleteSelectedAreaObjects(-1, true);
    EXPECT_EQ(boxes.count(), 0u);
    k.cmStartSelectArea();
    RectangularAreaSelector* selector = k.getRectangularAreaSelector();
    ASSERT_NE(selector, nullptr);
    selector->leftButtonDown(QPoint(100, 100));
    selector->mouseMove(QPoint(400, 400));
    selector->leftButtonUp(QPoint(400, 400));
    GeoPosPolygon area;
    ASSERT_TRUE(selector->getArea(area));

    // Answering No must leave the line in place, and the question must name what is about to go:
    // the same text that getAreaObjectsString(-1) returns.
    boxes.push(IDNO);
    k.deleteSelectedAreaObjects(-1, true);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find(languageText("str_KERNAL_SELECTAREA_ALL")), std::string::npos);
    EXPECT_NE(FastPlotDB::getFastLine(kMap, shown), nullptr);

    // OK in the map chooser with no map chosen: a move without a target is cancelled.
    ScriptedDialogs script;
    script.push(SelectUserMapDlg::IDD, [](Dialog& d) { d.sendCommand(IDOK, Notify::Clicked); });
    boxes.push(IDYES);
    k.moveSelectedAreaObjects(0x002, true);
    EXPECT_NE(FastPlotDB::getFastLine(kMap, shown), nullptr);

    // The pixels are taken before the delete, because the line may have a new id afterwards and
    // can then be recognised only by its shape.
    const std::vector<QPoint> kept = pixelsOf(outside);
    boxes.push(IDYES);
    // The selector is still in force after the refused delete and the cancelled move, so this call
    // works on the same area without drawing it again.
    k.deleteSelectedAreaObjects(-1, true);
    // What lies outside stays (the store numbers the kept lines anew).
    const std::vector<std::int32_t> left = FastPlotDB::getFastLines(kMap);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(pixelsOf(left[0]), kept);
    EXPECT_NE(FastPlotDB::getFastLine("Skjult", hidden), nullptr);
}

} // namespace

// Grabs the window anew on each call, so it shows the present state of the button. The button must
// exist in the toolbox, as its item is used without a check.
bool lit(DrawToolboxDialog& toolbox, int button) {
    const QImage image = toolbox.window()->grab().toImage();
    return image.pixelColor(toolbox.item(button)->geometry().topLeft() + QPoint(2, 2)) == QColor(255, 183, 183);
}

TEST_F(KernelEditingTest, TheToolboxRulerButtonsStartAndEndTheRulersWithTheirPanels) {
    ZelvoKernal& k = startWithMap();
    if (!k.getDrawToolbox()) {
        ASSERT_TRUE(k.doCommandByString("cmd_SHOW_DRAW_TOOLBOX"));
    }
    DrawToolboxDialog* toolbox = k.getDrawToolbox();
    ASSERT_NE(toolbox, nullptr);
    const struct {
        int button;
        int ruler;
    } cases[] = {{1063, 1}, {1072, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        toolbox->sendCommand(c.button, Notify::Clicked);
        EXPECT_NE(k.getRubberRuler(c.ruler), nullptr);
        EXPECT_TRUE(k.hasRubberRuler(c.ruler));
        EXPECT_TRUE(lit(*toolbox, c.button));
    }
    // Ending every object state ends both rulers through the same commands.
    k.endObjectState(0x10);
    for (const auto& c : cases) {
        EXPECT_EQ(k.getRubberRuler(c.ruler), nullptr) << c.ruler;
        EXPECT_FALSE(lit(*toolbox, c.button)) << c.button;
    }
}

TEST_F(KernelEditingTest, TheEditedLineIsWhatThePointCommandsWorkOnAndItsEditorChoosesTheCursor) {
    ZelvoKernal& k = startWithMap();
    const std::int32_t line = storeLine({{100, 100}, {300, 100}});
    ZelvoKernal::EditedObject object;
    EXPECT_FALSE(k.getEditedObject(ZelvoKernal::EditedKind::Line, object));
    // Index 1 is the second vertex, at (300, 100). It comes back as pointIndex, and the cursor is
    // asked for at that same place below.
    k.getEditManager().startEditFastLine(kMap, line, 1, nullptr);
    ASSERT_TRUE(k.getEditedObject(ZelvoKernal::EditedKind::Line, object));
    EXPECT_EQ(object.mapName, kMap);
    EXPECT_EQ(object.id, line);
    EXPECT_EQ(object.pointIndex, 1);
    EXPECT_FALSE(k.getEditedObject(ZelvoKernal::EditedKind::Point, object));
    // Over the edited line's point the editor's cursor wins over every other tool.
    const int editorCursor = k.editingCursorId();
    // Without this check two zeros would compare equal, and the last line would pass with no
    // editor cursor at all.
    ASSERT_NE(editorCursor, 0);
    EXPECT_EQ(k.getMCWCursorID(at(300, 100)), editorCursor);
}

TEST_F(KernelEditingTest, APictureFileIsCopiedIntoTheMapStoredOverTheMiddleHalfAndEditedWhileOtherFilesAreRefused) {
    ZelvoKernal& k = startWithMap();
    const std::filesystem::path folder = zelvo::test::freshDir("pictures");
    // The size matters for the end of the test: the last pixel of a 40 by 20 picture is (39, 19),
    // which is where the second anchor point must lie.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString((folder / "chart.png").string())));
    // The name ends like a picture's, so the refusal has to come from the content. The temporary
    // stream closes at the end of the statement, which puts the text on disk before the command
    // reads it.
    std::ofstream(folder / "notes.png") << "not a picture";
    const std::filesystem::path mapFolder = FastPlotDB::getMapFolderPath(kMap);

    // This local object hides the fixture's member of the same name, so the counts below cover
    // only the boxes shown from here on.
    zelvo::platform::ScriptedMessageBoxes boxes({IDOK});
    zelvo::platform::ScriptedFileDialogs files;
    files.push(folder / "notes.png");
    ASSERT_TRUE(k.doCommandByString("cmd_DRAW_NEW_BITMAP"));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, LanguageManager::getStr("str_KERNAL_DRAW_BITMAP_NOPICTURE"));
    EXPECT_FALSE(std::filesystem::exists(mapFolder / "notes.png"));
    EXPECT_EQ(k.getEditManager().getBitmapEditor(), nullptr);

    files.push(folder / "chart.png");
    ASSERT_TRUE(k.doCommandByString("cmd_DRAW_NEW_BITMAP"));
    EXPECT_TRUE(std::filesystem::exists(mapFolder / "chart.png"));
    std::int32_t id = -1;
    ASSERT_TRUE(k.getEditManager().getEditedBitmapId(id));
    const std::unique_ptr<FastBitmap> stored = FastPlotDB::getFastBitmap(kMap, id);
    ASSERT_NE(stored, nullptr);
    // Only the bare name is stored, without a folder, as the copy lies in the map's own folder.
    EXPECT_EQ(stored->getFileName(), "chart.png");
    const QRect client = chart->rect();
    const QPoint first = chart->geo2Client(stored->getAnchorPoint1().position);
    const QPoint second = chart->geo2Client(stored->getAnchorPoint2().position);
    // The picture starts a quarter in from the left and top and ends a quarter in from the right
    // and bottom. In a client area 800 wide, right() is 799, so the anchors are expected at x =
    // 200 and x = 599, give or take one pixel for the projection.
    EXPECT_NEAR(first.x(), client.width() / 4, 1);
    EXPECT_NEAR(first.y(), client.height() / 4, 1);
    EXPECT_NEAR(second.x(), client.right() - client.width() / 4, 1);
    EXPECT_NEAR(second.y(), client.bottom() - client.height() / 4, 1);
    EXPECT_EQ(stored->getAnchorPoint2().x, 39);
    EXPECT_EQ(stored->getAnchorPoint2().y, 19);

    // The same command again ends the picture's edit.
    ASSERT_TRUE(k.doCommandByString("cmd_DRAW_NEW_BITMAP"));
    EXPECT_EQ(k.getEditManager().getBitmapEditor(), nullptr);
}
