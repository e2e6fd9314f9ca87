// What the navigator confirms in a dialog over an object being edited stays:
// each road runs as the navigator takes it, through the chart window's own mouse,
// the toolbox and the menu commands, with the object's editor live; the dialog is
// answered by script; then come the next click, the end of the edit and the end
// of the program; finally a program of its own reads the store afresh.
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
#include "FastPlotEditor/ManuelPosDialog.h"
#include "GuiUtility/APIUtility.h"
#include "Instrument/GPS.h"
#include "MDIChildWnd/MCW.h"
#include "PointSettingsDialog/BitmapAnchorPointsDlg.h"
#include "PointSettingsDialog/FastLinePointDetailsDlg.h"
#include "PointSettingsDialog/PointOffsetDialog.h"
#include "PointSettingsDialog/PointSettingsDialog.h"
#include "Registry/SettingsPaths.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "UserMapDialog/UserMapDialog.h"
#include "Vessel/Vessel.h"
#include "KernalSettings/KernalSettings.h"
#include "platform/SettingsStore.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/dialogs/ListViewControl.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>

#include <cmath>
#include <cstdio>
#include <functional>

using namespace kerneltest;
using namespace zelvo::platform;

namespace {

// Writes a fixed number of decimals, so texts can be compared letter by letter: number(12.5, 6)
// gives "12.500000".
std::string number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Latitude first, six decimals each and a comma without a space, the form in which the reading
// program must print a position for the lines to match.
std::string positionText(const GeoPos& p) { return number(p.getLat(), 6) + "," + number(p.getLon(), 6); }

// The objects as a program started afresh on the same store reads them, one
// line per request ("point:3", "bitmap:1", "line:0").
std::vector<std::string> readInAFreshProcess(const std::vector<std::string>& requests) {
    std::string base;
    // EXPECT and not ASSERT, because this function returns a value and googletest's ASSERT macros
    // need one that returns void.
    EXPECT_TRUE(getFastPlotPath(base));
    std::vector<std::string> lines;
    for (const std::string& request : requests) {
        // A request such as "Roads|point:3" is split into the map name "Roads" and the object
        // "point:3", which become separate arguments.
        const std::size_t bar = request.find('|');
        QProcess reader;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Its own settings store: nothing but the files is shared.
        environment.insert("ZELVO_REGISTRY",
                           QString::fromStdString((zelvo::test::freshDir("reader") / "registry.db").string()));
        reader.setProcessEnvironment(environment);
        reader.start(USERPLOT_DUMP_PATH, {QString::fromStdString(base), QString::fromStdString(request.substr(0, bar)),
                                          QString::fromStdString(request.substr(bar + 1))});
        // Waits up to a minute. The exit code is looked at only afterwards, since it means nothing
        // while the process is still running.
        EXPECT_TRUE(reader.waitForFinished(60000)) << request;
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        // Trimmed, so that the line end of the output does not spoil the comparison with the
        // expected text.
        lines.push_back(reader.readAllStandardOutput().trimmed().toStdString());
    }
    return lines;
}

// Builds the answer to one dialog: first the optional filling in, then the button. Both are
// captured by value, because the action runs later, when the dialog opens and this call has long
// returned.
ScriptedDialogs::Action pressing(int button, std::function<void(Dialog&)> before = {}) {
    return [button, before](Dialog& d) {
        if (before) before(d);
        d.sendCommand(button, Notify::Clicked);
    };
}

// Sets the box and then sends its click, because setting the state alone is not the command a real
// click would give the dialog.
void check(Dialog& d, int box) {
    d.setButtonCheck(box, 1);
    d.sendCommand(box, Notify::Clicked);
}

// The symbol chooser of the point settings dialog, answered with the symbol.
void chooseSymbol(ScriptedDialogs& script, int symbol) {
    // Opened from inside the settings dialog, so callers queue it after that dialog's own answer.
    script.push(PointOffsetDialog::IDD, [symbol](Dialog& d) {
        auto* list = d.itemAs<QListWidget>(PointOffsetDialog::IDC_SYMBOLS);
        ASSERT_NE(list, nullptr);
        list->clearSelection();
        // The symbol number serves as the row of the list, so 120 selects row 120. The selection
        // is cleared first to leave only this one.
        list->item(symbol)->setSelected(true);
        d.sendCommand(IDOK, Notify::Clicked);
    });
}

// Starts the kernel on a fresh store with one map and plays the navigator's mouse and toolbox on
// the chart window. Pixels are turned into positions by the same window that receives the mouse,
// so an object stored at a pixel can be hit at that pixel.
class KernelEditRoadsTest : public KernelTest {
protected:
    ZelvoKernal& startWithMap(const char* map) {
        // The store is restarted and the map made, activated and shown before the kernel starts,
        // so the chart has it from its first paint.
        fastplot_test::restartStore();
        EXPECT_EQ(FastPlotDB::createNewMap(map, 0), map);
        FastPlotDB::setActiveMap(map);
        FastPlotDB::setShowMap(map, true);
        ZelvoKernal& k = start();
        // Kept for the helpers below; it belongs to the kernel and must not be used after stop().
        chart = k.getActiveMCW();
        EXPECT_NE(chart, nullptr);
        // The projection settles with the first paint.
        chart->grab();
        // The command is given only when there is no toolbox yet. toolbox() uses the pointer
        // without a check, so one must exist from here on.
        if (!k.getDrawToolbox()) {
            EXPECT_TRUE(k.doCommandByString("cmd_SHOW_DRAW_TOOLBOX"));
        }
        return k;
    }
    // Valid only after startWithMap, once the projection has settled and for as long as the chart
    // is not moved.
    GeoPos at(QPoint p) const { return chart->client2Geo(p); }
    // Puts a point straight into the store without an editor. Symbol 65 is the mark of a point
    // whose symbol nobody has changed, and the first road expects it back.
    std::int32_t storePoint(const std::string& map, QPoint p) {
        FastPoint point;
        point.attributes.symbolActive = true;
        point.attributes.symbol = 65;
        point.setPosition(at(p));
        EXPECT_TRUE(FastPlotDB::addFastPoint(map, point));
        // The store assigns the id while adding, so it can be read only afterwards.
        return point.getId();
    }
    // Stores a line through the given pixels in their order, again without an editor, and returns
    // the id it was given.
    std::int32_t storeLine(const std::string& map, std::initializer_list<QPoint> pixels) {
        FastLine line;
        for (const QPoint& p : pixels) line.appendPoint(at(p));
        EXPECT_TRUE(FastPlotDB::addFastLine(map, line));
        return line.getId();
    }
    // The chart window's own mouse.
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held) {
        // Qt wants the button that changed and the buttons still held. A move changes none, and a
        // release names the left button but holds nothing, so held is empty there. During a drag
        // the moves carry the left button.
        QMouseEvent event(type, QPointF(p), chart->mapToGlobal(QPointF(p)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        // Delivered at once and not queued, so the window has handled the event when this returns.
        QApplication::sendEvent(chart, &event);
    }
    void clickAt(QPoint p) {
        // The pointer moves there first, as a real mouse would, so that what lies under it is
        // known before the press.
        mouse(QEvent::MouseMove, p, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    // Press, release, the second press as the double click, and its release.
    void doubleClickAt(QPoint p) {
        mouse(QEvent::MouseMove, p, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
        mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    // The drag starts with the first move past the window's threshold (4 pixels),
    // 5 pixels on from the press towards the drop.
    void dragFromTo(QPoint from, QPoint to) {
        // One step for each axis: from (200, 300) to (230, 330) the first move goes to (205, 305).
        // An axis that does not change stays at 0.
        const auto towards = [](int d) { return d > 0 ? 5 : d < 0 ? -5 : 0; };
        mouse(QEvent::MouseMove, from, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, from + QPoint(towards(to.x() - from.x()), towards(to.y() - from.y())), Qt::LeftButton);
        // A point halfway, so the object is seen to follow the mouse and does not jump straight to
        // the drop.
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // Sends the button's command to the toolbox, so its own handler runs.
    void toolbox(ZelvoKernal& k, int button) { k.getDrawToolbox()->sendCommand(button, Notify::Clicked); }

    MCW* chart = nullptr;
};

// One road: it runs with the kernel up and gives the fresh-process request
// ("<map>|<kind>:<id>") and the line that must come back.
struct Road {
    const char* what;
    // Runs as part of the test with the kernel up. The pair it returns is checked only after the
    // program has ended, so the expected text must be complete by then.
    std::function<std::pair<std::string, std::string>(ZelvoKernal&)> run;
};

// The roads run one after another on one kernel and one map, each leaving no edit open. Their
// results are collected and compared only after the kernel has stopped, so a value that lived in
// memory alone, or was overwritten by an editor storing an older copy, shows up as a difference.
TEST_F(KernelEditRoadsTest, EveryConfirmedEditSurvivesTheNextClickTheEndOfTheEditAndARestart) {
    ZelvoKernal& k = startWithMap("Roads");
    const std::string map = "Roads";
    // A spot near the lower right corner, away from the objects of all roads. A click there ends
    // the edit of whatever was selected.
    const QPoint empty(chart->width() - 20, chart->height() - 20);
    ScriptedDialogs script;

    const Road roads[] = {
        {"point text, depth and note by a double click on the point",
         [&](ZelvoKernal&) {
             const QPoint p(300, 300);
             const std::int32_t id = storePoint(map, p);
             script.push(PointSettingsDialog::IDD, pressing(IDOK, [](Dialog& d) {
                             check(d, PointSettingsDialog::IDC_TEXT_SHOWN);
                             d.setItemText(PointSettingsDialog::IDC_TEXT, "Wreck");
                             check(d, PointSettingsDialog::IDC_DEPTH_SHOWN);
                             d.setItemText(PointSettingsDialog::IDC_DEPTH, "12.5");
                             d.setItemText(PointSettingsDialog::IDC_NOTE, "Mast above water");
                         }));
             doubleClickAt(p);
             // An answer left in the queue means that its dialog did not open, so this catches a
             // road that would otherwise go on without the edit.
             EXPECT_EQ(script.pending(), 0u) << "the double click opens the point's settings";
             // This click ends the edit. An editor still holding the point as it was before the
             // dialog would now store that over the confirmed values.
             clickAt(empty);
             return std::pair{map + "|point:" + std::to_string(id),
                              "point " + std::to_string(id) + " symbol=1/65 text=1/Wreck depth=1/12.50 note=Mast above water pos=" +
                                  positionText(at(p))};
         }},
        {"point symbol by the menu on the selected point, then a drag of the point",
         [&](ZelvoKernal&) {
             const QPoint p(200, 300);
             const QPoint dropped(230, 330);
             const std::int32_t id = storePoint(map, p);
             // A single click selects the point and brings up its editor, which the menu command
             // then has to work with.
             clickAt(p);
             EXPECT_TRUE(k.hasPointEditor());
             // Two nested dialogs: the settings press their symbol button, the chooser answers
             // with 120 and closes, and only then are the settings confirmed.
             script.push(PointSettingsDialog::IDD,
                         pressing(IDOK, [](Dialog& d) { d.sendCommand(PointSettingsDialog::IDC_SYMBOL, Notify::Clicked); }));
             chooseSymbol(script, 120);
             EXPECT_TRUE(k.doCommandByString("cmd_SHOW_CURRENT_DRAW_SYMBOL_SETTINGS"));
             EXPECT_EQ(script.pending(), 0u);
             // The drag makes the editor store the point once more. The expected line holds both
             // the new symbol 120 and the dropped position, so the editor must have taken up what
             // the dialog changed.
             dragFromTo(p, dropped);
             clickAt(empty);
             return std::pair{map + "|point:" + std::to_string(id),
                              "point " + std::to_string(id) + " symbol=1/120 text=0/ depth=0/0.00 note= pos=" +
                                  positionText(at(dropped))};
         }},
        {"next-point symbol and depth set up before the first click, with toolbox button 1052",
         [&](ZelvoKernal&) {
             // Button 1050 switches symbol drawing on, and pressed again at the end of the road it
             // switches it off, which ends the edit.
             toolbox(k, 1050);
             EXPECT_TRUE(k.getSymbolDrawingActive());
             script.push(PointSettingsDialog::IDD, pressing(IDOK, [](Dialog& d) {
                             // The map field is empty because the point these settings are for
                             // does not exist yet and so belongs to no map.
                             EXPECT_EQ(d.itemText(PointSettingsDialog::IDC_MAP), "") << "the next point's settings";
                             d.sendCommand(PointSettingsDialog::IDC_SYMBOL, Notify::Clicked);
                             check(d, PointSettingsDialog::IDC_DEPTH_SHOWN);
                             d.setItemText(PointSettingsDialog::IDC_DEPTH, "7.5");
                         }));
             chooseSymbol(script, 99);
             toolbox(k, 1052);
             EXPECT_EQ(script.pending(), 0u) << "button 1052 opens the settings before the first click";
             const QPoint p(400, 200);
             clickAt(p);
             std::int32_t id = -1;
             // The point just placed is the one being edited, which is the only way to learn the
             // id it was given.
             EXPECT_TRUE(k.getEditManager().getEditedPointId(id));
             toolbox(k, 1050);
             return std::pair{map + "|point:" + std::to_string(id),
                              "point " + std::to_string(id) + " symbol=1/99 text=0/ depth=1/7.50 note= pos=" + positionText(at(p))};
         }},
        {"next-point symbol set up after a click, for the point after it",
         [&](ZelvoKernal&) {
             toolbox(k, 1050);
             // This point stays in its editor while the settings are opened, so there is a point
             // the dialog could wrongly be applied to.
             clickAt(QPoint(420, 250));
             std::int32_t first = -1;
             EXPECT_TRUE(k.getEditManager().getEditedPointId(first));
             script.push(PointSettingsDialog::IDD, pressing(IDOK, [](Dialog& d) {
                             EXPECT_EQ(d.itemText(PointSettingsDialog::IDC_MAP), "") << "not the point placed last";
                             d.sendCommand(PointSettingsDialog::IDC_SYMBOL, Notify::Clicked);
                         }));
             chooseSymbol(script, 77);
             toolbox(k, 1052);
             const QPoint p(440, 270);
             clickAt(p);
             std::int32_t second = -1;
             EXPECT_TRUE(k.getEditManager().getEditedPointId(second));
             // The second click must place a new point and not move the first, or the symbol would
             // be checked on the wrong one.
             EXPECT_NE(first, second);
             toolbox(k, 1050);
             return std::pair{map + "|point:" + std::to_string(second),
                              "point " + std::to_string(second) + " symbol=1/77 text=0/ depth=0/0.00 note= pos=" +
                                  positionText(at(p))};
         }},
        {"a point placed at a typed position after the manual-position dialog was closed on fresh settings",
         [&](ZelvoKernal&) {
             // Removes the attributes that the roads before have left, so the symbol 77 set there
             // does not carry over. The point clicked at the end is expected with symbol 0.
             SettingsStore::instance().deleteKey(std::string(UserPlotSettings::registryKey) + "\\UserPlotSettingsAttributes");
             toolbox(k, 1050);
             ManuelPosDialog* dialog = k.getEditManager().getManuelPosDialog();
             EXPECT_NE(dialog, nullptr);
             const GeoPos typed = at(QPoint(150, 150));
             // A failed EXPECT does not end the road, so each use of the dialog checks the pointer
             // again.
             if (dialog) {
                 dialog->setPosition(typed);
                 // Places a point at the typed position without any click on the chart.
                 dialog->sendCommand(ManuelPosDialog::IDC_SET, Notify::Clicked);
             }
             std::int32_t typedId = -1;
             EXPECT_TRUE(k.getEditManager().getEditedPointId(typedId));
             // Copied now, because the dialog is gone after the next lines.
             const GeoPos shown = dialog ? dialog->position : GeoPos();
             if (dialog) dialog->window()->close();
             // The dialog goes away only while events are handled; without this the manager could
             // still return it below.
             processEvents();
             EXPECT_EQ(k.getEditManager().getManuelPosDialog(), nullptr);
             const QPoint p(160, 200);
             // Closing the dialog must not end the drawing: an ordinary click still places a
             // point.
             clickAt(p);
             std::int32_t id = -1;
             EXPECT_TRUE(k.getEditManager().getEditedPointId(id));
             toolbox(k, 1050);
             // At the position the dialog shows (its text keeps thousandths of a minute).
             const auto placed = FastPlotDB::getFastPoint(map, typedId);
             // A thousandth of a minute is about 0.000017 degrees, so 0.0001 leaves room for the
             // rounding of the dialog's text and still rejects a wrong position.
             EXPECT_TRUE(placed && std::abs(placed->getPosition().getLat() - typed.getLat()) < 1e-4 &&
                         std::abs(placed->getPosition().getLon() - typed.getLon()) < 1e-4);
             // Against the position the dialog itself showed, the match must be exact to six
             // decimals.
             EXPECT_TRUE(placed && positionText(placed->getPosition()) == positionText(shown));
             return std::pair{map + "|point:" + std::to_string(id),
                              "point " + std::to_string(id) + " symbol=1/0 text=0/ depth=0/0.00 note= pos=" + positionText(at(p))};
         }},
        {"picture scale and anchor pixels while its editor is live, then a drag and a click",
         [&](ZelvoKernal&) {
             const std::filesystem::path folder = zelvo::test::freshDir("pictures");
             QImage image(40, 20, QImage::Format_RGB32);
             image.fill(Qt::red);
             EXPECT_TRUE(image.save(QString::fromStdString((folder / "harbour.png").string())));
             ScriptedFileDialogs files;
             files.push(folder / "harbour.png");
             // Takes the queued file and leaves the new picture in its editor, which stays live
             // while the settings are opened below.
             EXPECT_TRUE(k.doCommandByString("cmd_DRAW_NEW_BITMAP"));
             std::int32_t id = -1;
             EXPECT_TRUE(k.getEditManager().getEditedBitmapId(id));
             // Taken before the dialog, since the minimum scale is not touched there and must come
             // back with this value.
             const auto before = FastPlotDB::getFastBitmap(map, id);
             // Only the maximum scale, the first anchor's pixels and the note are changed; the
             // second anchor must survive the dialog as it was.
             script.push(BitmapAnchorPointsDlg::IDD, pressing(IDOK, [](Dialog& d) {
                             d.setItemText(BitmapAnchorPointsDlg::IDC_MAX_SCALE, "80000");
                             d.setItemText(BitmapAnchorPointsDlg::IDC_X1, "3");
                             d.setItemText(BitmapAnchorPointsDlg::IDC_Y1, "4");
                             d.setItemText(BitmapAnchorPointsDlg::IDC_NOTE, "Harbour plan");
                         }));
             EXPECT_TRUE(k.doCommandByString("cmd_BITMAP_SETTINGS"));
             EXPECT_EQ(script.pending(), 0u);
             // The positions as the dialog gave them back (its texts keep
             // thousandths of a minute).
             const auto confirmed = FastPlotDB::getFastBitmap(map, id);
             // Ends the edit after the confirmed state has been read, so the later comparison
             // shows whether the editor kept that state or stored an older one.
             clickAt(empty);
             // If the picture is missing, an empty anchor is used, so the road goes on and fails
             // in the comparison instead of reading an empty optional.
             const BitmapAnchorPoint a1 = confirmed ? confirmed->getAnchorPoint1() : BitmapAnchorPoint{};
             const BitmapAnchorPoint a2 = confirmed ? confirmed->getAnchorPoint2() : BitmapAnchorPoint{};
             EXPECT_NEAR(a1.position.getLat(), before ? before->getAnchorPoint1().position.getLat() : 0, 1e-4);
             return std::pair{map + "|bitmap:" + std::to_string(id),
                              "bitmap " + std::to_string(id) + " scale=" + number(before ? before->getMinScale() : 0, 0) +
                                  "/80000 anchor1=3,4," + positionText(a1.position) + " anchor2=" + std::to_string(a2.x) + "," +
                                  std::to_string(a2.y) + "," + positionText(a2.position) + " note=Harbour plan"};
         }},
        {"points pasted in the line-point list, then a vertex inserted by a drag",
         [&](ZelvoKernal&) {
             const std::int32_t id = storeLine(map, {{100, 450}, {300, 450}});
             // Two pixels below the line, which is near enough to pick it and bring up its editor.
             clickAt(QPoint(200, 452));
             EXPECT_TRUE(k.hasLineEditor());
             // The digits after the point are minutes with their decimals: 55.3030 is 55 degrees
             // 30.30 minutes, or 55.505, and 8.1500 is 8.25. The second row gives 55.75 and 8.5.
             // These are the last two points of the expected line.
             copyTextToClipboard("55.3030 8.1500\n55.4500 8.3000\n");
             // The dialog is left with Cancel on purpose: pasted points belong to the line as soon
             // as they are pasted, and leaving the list does not take them back.
             script.push(FastLinePointDetailsDlg::IDD, pressing(IDCANCEL, [](Dialog& d) {
                             // With Ctrl and Shift held, the copy button pastes instead. The
                             // script supplies the keys, as no real keyboard is pressed.
                             static_cast<FastLinePointDetailsDlg&>(d).keyboardModifiers = [] {
                                 return Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
                             };
                             d.sendCommand(FastLinePointDetailsDlg::IDC_COPY, Notify::Clicked);
                         }));
             EXPECT_TRUE(k.doCommandByString("cmd_SHOW_CURRENT_LINE_POINT_DETAILS"));
             EXPECT_EQ(script.pending(), 0u);
             // A drag from the middle of the first leg inserts a vertex there.
             const QPoint inserted(150, 480);
             // Pressed one pixel off the first leg and away from its ends, so the press takes the
             // leg and not a vertex. The new vertex goes between the first two points and ends at
             // the drop.
             dragFromTo(QPoint(150, 451), inserted);
             clickAt(empty);
             // Two stored points, two pasted and one inserted make five. An editor that had missed
             // the paste would store only three.
             return std::pair{map + "|line:" + std::to_string(id),
                              "line " + std::to_string(id) + " points=5 " + positionText(at({100, 450})) + " " +
                                  positionText(at(inserted)) + " " + positionText(at({300, 450})) + " " +
                                  positionText(GeoPos(55.505, 8.25)) + " " + positionText(GeoPos(55.75, 8.5))};
         }},
    };

    // Both lists are filled in the order of the roads, so one index serves for request, expected
    // line and the road's name in a message.
    std::vector<std::string> requests, expected;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        const auto [request, line] = road.run(k);
        // An edit left open would be carried into the next road and could be stored in the middle
        // of it.
        EXPECT_FALSE(k.getEditManager().isEditing()) << "the road ends its edit";
        requests.push_back(request);
        expected.push_back(line);
    }
    // The end of the program: the editors that are left store their objects.
    stop();
    // The store is let go after the kernel has stopped and before the other program opens the same
    // files, so nothing is still held in this one.
    FastPlotDB::release();
    const std::vector<std::string> read = readInAFreshProcess(requests);
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], expected[i]) << roads[i].what;
}

// A dialog's values the store does not take are reported, not taken for done.
TEST_F(KernelEditRoadsTest, AnEditTheStoreRefusesIsReportedToTheNavigator) {
    ZelvoKernal& k = startWithMap("Refusing");
    // The folder of the map's own files, from which the script below removes one at a time.
    const std::filesystem::path folder = FastPlotDB::getMapFolderPath("Refusing");
    storePoint("Refusing", QPoint(300, 300));
    FastBitmap picture;
    picture.setFileName("harbour.png");
    // The anchors tie pixel (0, 0) and pixel (39, 19) to two places on the chart, 40 by 20 screen
    // pixels apart.
    picture.setAnchorPoint1(BitmapAnchorPoint{at(QPoint(100, 100)), 0, 0});
    picture.setAnchorPoint2(BitmapAnchorPoint{at(QPoint(140, 120)), 39, 19});
    ASSERT_TRUE(FastPlotDB::addFastBitmap("Refusing", picture));

    const struct {
        const char* what;
        int dialog;
        // The file this kind of object is stored in; removing it makes the store refuse just this
        // edit.
        const char* file;
        // Brings the object into its editor and opens the dialog. An ASSERT in here leaves only
        // this function, so the loop still checks that the dialog was shown.
        std::function<void()> open;
    } cases[] = {
        {"point settings on the selected point", PointSettingsDialog::IDD, "points.dat",
         [&] {
             clickAt(QPoint(300, 300));
             ASSERT_TRUE(k.hasPointEditor());
             ASSERT_TRUE(k.doCommandByString("cmd_SHOW_CURRENT_DRAW_SYMBOL_SETTINGS"));
         }},
        {"picture settings", BitmapAnchorPointsDlg::IDD, "raster.dat",
         [&] {
             ASSERT_TRUE(k.getEditManager().startEditFastBitmap("Refusing", picture.getId(), nullptr));
             ASSERT_TRUE(k.doCommandByString("cmd_BITMAP_SETTINGS"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs script;
        // The answer to the error message, queued beforehand because the box opens inside the
        // command.
        boxes.push(IDOK);
        // The boxes add up over both cases, so the check is for exactly one more than before.
        const std::size_t shownBefore = boxes.count();
        // The file goes while the dialog is open: the store cannot write.
        script.push(c.dialog, pressing(IDOK, [&](Dialog&) { std::filesystem::remove(folder / c.file); }));
        c.open();
        EXPECT_EQ(script.pending(), 0u);
        ASSERT_EQ(boxes.count(), shownBefore + 1);
        EXPECT_EQ(boxes.boxes().back().text, languageText("str_KERNAL_STORE_FAILED"));
        // The refused edit is ended here, so the next case starts without an editor.
        k.getEditManager().stopEditing();
    }
}

// The line-point list opens at the vertex under the mouse, not at the one a
// click selected before.
TEST_F(KernelEditRoadsTest, TheLinePointListOpensAtThePickedVertex) {
    ZelvoKernal& k = startWithMap("Vertices");
    // The vertices lie 150 pixels apart, so a pointer near one cannot pick another.
    storeLine("Vertices", {{100, 200}, {250, 200}, {400, 200}});
    // Selects vertex 0, the one the list must not open at.
    clickAt(QPoint(102, 201));
    ASSERT_TRUE(k.hasLineEditor());
    EXPECT_EQ(k.getEditManager().getLineEditor()->getSelectedPointIndex(), 0);
    // The mouse rests on the last vertex.
    mouse(QEvent::MouseMove, QPoint(399, 201), Qt::NoButton);
    // Resting the mouse changes the picked vertex to 2 without a click, so picked and selected now
    // differ and the list has to choose between them.
    ASSERT_EQ(k.getEditManager().getLineEditor()->getPickedPointIndex(), 2);

    // All selected rows are collected and not just the first, so vertex 0 being selected as well
    // would also be found.
    std::vector<int> selectedRows;
    ScriptedDialogs script;
    script.push(FastLinePointDetailsDlg::IDD, pressing(IDCANCEL, [&](Dialog& d) {
                    auto* list = d.itemAs<ListViewControl>(FastLinePointDetailsDlg::IDC_LIST);
                    for (int row = 0; row < list->getItemCount(); ++row)
                        if (list->isItemSelected(row)) selectedRows.push_back(row);
                }));
    // Button 1064 opens the line-point list for the line being edited.
    toolbox(k, 1064);
    ASSERT_EQ(script.runs().size(), 1u);
    EXPECT_EQ(selectedRows, std::vector<int>{2});
}

// After a change of the active map the finished track is painted from its own
// map, not a line of the same id in the new one.
TEST_F(KernelEditRoadsTest, AfterAChangeOfTheActiveMapTheFinishedTrackOfTheOldMapIsPainted) {
    ZelvoKernal& k = startWithMap("Old");
    const std::string next = FastPlotDB::createNewMap("New", 0);
    // The new map is not shown: only the wrong road paints its line.
    FastPlotDB::setShowMap(next, false);
    // Set small, so that the ship's move of 40 pixels below is accepted as a new position of the
    // track.
    KernalSettings::getInstance()->setPositionFilterDistance(1);
    // The ship has its first position before the track is started; the second one gives the track
    // a length to paint.
    k.getVessel()->getGPS()->setPosition(chart->client2Geo(QPoint(100, 100)));
    k.cmStartOwnShipTrack();
    k.getVessel()->getGPS()->setPosition(chart->client2Geo(QPoint(140, 100)));
    const std::vector<std::int32_t> tracks = FastPlotDB::getFastLines("Old");
    // The old map was empty, so its only line is the ship's track.
    ASSERT_EQ(tracks.size(), 1u);
    const std::int32_t track = tracks[0];
    // A line of the same id in the new map, green and far from the track.
    FastLine other;
    other.appendPoint(at(QPoint(300, 400)));
    other.appendPoint(at(QPoint(500, 400)));
    other.setLineAttributes(UserLineAttributes(0, 5, ColorRGBA(0, 255, 0, 255)));
    // Lines are added until one has the track's id. The first test makes sure that at least one is
    // added, because the id of a line not yet stored says nothing.
    while (FastPlotDB::getFastLines(next).empty() || other.getId() < track) {
        // Set back to -1, so the store takes it as a new line and gives it the next id.
        other.setId(-1);
        ASSERT_TRUE(FastPlotDB::addFastLine(next, other));
    }
    // The same id in both maps is what the test depends on; without it a mix-up of the maps could
    // not show.
    ASSERT_EQ(other.getId(), track);

    ScriptedDialogs script;
    // The active map changes while the map dialog is open, so the command finds another active map
    // on return than the one the track was started in.
    script.push(UserMapDialog::IDD, [&](Dialog& d) {
        FastPlotDB::setActiveMap(next);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_USERMAP_SETUP"));
    // What the chart image got before its next full repaint.
    const QImage image = chart->getChartBitmap();
    int green = 0;
    // Looks along the green line, every fifth pixel from 300 to 500 and four rows to either side
    // of y = 400, which makes 41 times 9 samples.
    for (int x = 300; x <= 500; x += 5)
        for (int y = 396; y <= 404; ++y) {
            const QColor c = image.pixelColor(x, y);
            // Counts a pixel as green with some tolerance, so softened edges do not matter. The
            // condition adds 1 or 0, and one green pixel is enough to fail the test.
            green += c.green() > 200 && c.red() < 60 && c.blue() < 60;
        }
    EXPECT_EQ(green, 0) << "the new map's line of the same id was painted";
}

} // namespace
