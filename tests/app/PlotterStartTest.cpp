// Whole starts of the plotter object with its kernel on the test's empty
// settings: what the navigator sees first, the on-screen menu, and the close.
#include "ApplicationRun.h"
#include "ProgramStoreKeys.h"
#include "app/CMainFrame.h"
#include "app/CZelvoCApp.h"

#include "FastPlot/FastPlotDB.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/ZelvoPalette.h"
#include "PresLib/PresLib.h"
#include "Panels/MenuDisplayCell.h"
#include "Panels/ZelvoMenuDialog.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "ZelvoDialog/PickDialogs.h"
#include "ZelvoKernal/ZelvoKernal.h"
#include "ZelvoMenu/ZelvoMenu.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/FreshState.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using namespace zelvo::platform;

namespace {

using namespace zelvo::test::storekeys;

// Every chart window reads the tidal-stream data file; these tests are about
// the start, not about the box that says the file is missing.
const bool tidalDataInPlace = zelvo::test::resetBeforeEachTest([] {
    // Appending creates the file empty when it is missing and leaves the contents of an existing
    // one alone, while create_directories accepts a folder that is already there. So this can run
    // before each test whatever state the folder is in.
    std::filesystem::create_directories(zelvo::test::programDir() / "PolHydro");
    std::ofstream(zelvo::test::programDir() / "PolHydro" / "CS3_10HC.dat", std::ios::app);
});

// The text comes by value, so the action keeps its own. "&File" and "File" compare equal after
// this.
std::string withoutMnemonics(QString text) { return text.remove('&').toStdString(); }

// Separators are left out because they carry no label to compare; the order of the other actions
// is kept.
std::vector<std::string> texts(const QList<QAction*>& actions) {
    std::vector<std::string> all;
    for (const QAction* action : actions)
        if (!action->isSeparator()) all.push_back(withoutMnemonics(action->text()));
    return all;
}

// The top level of "MainMenu.txt" as the menu bar shows it.
std::vector<std::string> menuFileTopLevel() {
    // An unreadable file gives an empty list, which the caller must rule out before comparing, or
    // a missing menu would match an empty bar. The labels are copied into strings while the tree
    // still lives.
    std::unique_ptr<ZelvoMenu> tree = ZelvoMenu::readMenuFile(ZelvoMenu::mainMenuFilePath());
    if (!tree) return {};
    return texts(tree->createCMenu()->actions());
}

// Comparing this list with an empty one, rather than only counting the boxes, makes a failure
// print which box came up and what it said.
std::vector<std::string> boxTexts(const ScriptedMessageBoxes& boxes) {
    std::vector<std::string> all;
    for (const auto& box : boxes.boxes()) all.push_back(box.caption + ": " + box.text);
    return all;
}

// sendEvent delivers at once and straight to the target, so the events may live on the stack and
// the widget needs no keyboard focus. Work that the key merely posts still needs
// processEventsUntilIdle afterwards.
void pressKey(QWidget* target, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// The result of the read is not passed on, so the caller should choose a fallback that differs
// from the value it expects.
int registryInt(const char* key, const char* name, int fallback) {
    int value = fallback;
    readRegistryInt(key, name, value);
    return value;
}

} // namespace

// The scripted dialogs and boxes have to exist before initInstance, since the start itself opens
// the disclaimer and would otherwise find no prepared answer.
TEST(PlotterStartTest, AFirstStartShowsOnlyTheDisclaimerThenTheMercatorChartThePanelsAndTheMenuBar) {
    ScriptedDialogs dialogs;
    std::string disclaimer;
    // The caption is copied while the dialog is open, because it cannot be asked once endDialog
    // has let the start go on. The same dialog id also serves other texts, as the fatal error test
    // shows, so only the caption tells that this was the disclaimer.
    dialogs.push(MultiLineEditDialog::IDD, [&](Dialog& d) {
        disclaimer = d.caption();
        d.endDialog(IDOK);
    });
    ScriptedMessageBoxes boxes;

    CZelvoCApp app(false);
    ASSERT_TRUE(app.initInstance());
    processEventsUntilIdle();

    EXPECT_EQ(boxTexts(boxes), std::vector<std::string>{});
    ASSERT_EQ(dialogs.runs().size(), 1u);
    EXPECT_EQ(disclaimer, DisclaimerCaption);

    ZelvoKernal* kernel = app.getKernel();
    CMainFrame* frame = app.getMainFrame();
    ASSERT_NE(kernel, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(kernel->getMapMode(), 1);
    ASSERT_NE(kernel->getActiveMCW(), nullptr);
    EXPECT_EQ(frame->centralWidget(), kernel->getActiveMCW());

    // The first run lays out the instrument panels; the ruler panels close
    // again while there is no ruler.
    for (KernelPanel open : {KernelPanel::Gps, KernelPanel::Cursor, KernelPanel::Gyro, KernelPanel::EchoSounder,
                             KernelPanel::Scale, KernelPanel::TrackTimer})
        EXPECT_TRUE(kernel->isPanelOpen(open)) << static_cast<int>(open);
    for (KernelPanel closed : {KernelPanel::RubberRuler1, KernelPanel::RubberRuler2, KernelPanel::Destination1})
        EXPECT_FALSE(kernel->isPanelOpen(closed)) << static_cast<int>(closed);

    // Read from the file, not written out here, so the test follows the menu file. The list also
    // serves as the expected text of the on-screen menu further down.
    const std::vector<std::string> topLevel = menuFileTopLevel();
    ASSERT_FALSE(topLevel.empty());
    // The cast gives null for a missing menu widget as well as for one of another type, and the
    // assertion then stops the test before the bar is used.
    auto* bar = qobject_cast<QMenuBar*>(frame->menuWidget());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(texts(bar->actions()), topLevel);

    // Key M on the chart asks, and Yes puts the same tree on the screen in
    // place of the bar.
    boxes.push(IDYES);
    // The answer had to be queued first, because the question is asked while the key is being
    // handled.
    pressKey(kernel->getActiveMCW(), Qt::Key_M, "m");
    processEventsUntilIdle();
    ASSERT_EQ(boxes.count(), 1u);
    // In a yes/no box the second button is No, so the default answer leaves the menu bar where it
    // is.
    EXPECT_EQ(boxes.boxes()[0].type, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    ZelvoMenuDialog* menuPanel = kernel->getZelvoMenuDialog();
    ASSERT_NE(menuPanel, nullptr);
    EXPECT_EQ(frame->menuWidget(), nullptr);
    menuPanel->updateLabels();
    // Only the buttons of one page are read, and no more than the file has entries. With more
    // entries than PageSize the list would come out shorter and the comparison fail, so the whole
    // top level must fit on one page.
    std::vector<std::string> shown;
    for (int k = 0; k < ZelvoMenuDialog::PageSize && shown.size() < topLevel.size(); ++k)
        shown.push_back(menuPanel->getItemButton(k)->getValue());
    EXPECT_EQ(shown, topLevel);

    // The ordinary close without its question writes the settings.
    zelvo::test::closeInTheApplicationRun(*frame, [&] { frame->closeWithoutQuestion(); });
    EXPECT_EQ(app.exitInstance(0), 0);
    // This is the map mode 1 seen after the start; the fallback 0 makes a value that was never
    // written fail.
    EXPECT_EQ(registryInt(MapViewKey, "MapViewType", 0), 1);
    for (const char* flag : {"GPS Dialog open", "Cursor Dialog open", "Scale Dialog open",
                             "SOFTWARE\\Zelvo\\Zelvo-C III\\Zelvo Menu"}) {
        // Starting from false and asking for both a successful read and a true value keeps a
        // missing flag from passing as an open panel.
        bool open = false;
        EXPECT_TRUE(readRegistryBool(ProductRegistryKey, flag, open) && open) << flag;
    }
}

// Two plotters run one after the other in this process. The inner block destroys the first before
// the second is built, so the second gets its state from the settings store, and only the locals
// declared ahead of the block carry the expected values across.
TEST(PlotterStartTest, ASecondStartRestoresWhatTheCloseWrote) {
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    ASSERT_TRUE(writeRegistryString("SOFTWARE\\Zelvo\\Zelvo-C III\\palette", "type", "dark night"));
    double scale = 0.0;
    GeoPos centre;
    std::string palette;
    {
        CZelvoCApp first(false);
        ASSERT_TRUE(first.initInstance());
        processEventsUntilIdle();
        ZelvoKernal& kernel = *first.getKernel();
        PresLib* library = kernel.getChartPresLib();
        ASSERT_NE(library, nullptr);
        library->setMapCentre(55.25, 10.5, true);
        library->setMapScale(123456.0);
        kernel.cmOpenGpsDialog();  // closes the GPS panel of the first run's layout
        ASSERT_FALSE(kernel.isPanelOpen(KernelPanel::Gps));
        // The expected values are read back from the library instead of repeating the numbers set
        // above, so the second start is measured against what the first plotter really held.
        scale = library->getMapScale();
        centre = library->getMapCentre();
        palette = kernel.getPalette()->getName();
        CMainFrame& firstFrame = *first.getMainFrame();
        // Both the close and exitInstance come before the block ends, so whatever they save is in
        // the store when the second plotter starts.
        zelvo::test::closeInTheApplicationRun(firstFrame, [&] { firstFrame.closeWithoutQuestion(); });
        first.exitInstance(0);
    }
    CZelvoCApp second(false);
    ASSERT_TRUE(second.initInstance());
    processEventsUntilIdle();
    ZelvoKernal& kernel = *second.getKernel();
    PresLib* library = kernel.getChartPresLib();
    ASSERT_NE(library, nullptr);
    // This comparison allows only a few units in the last place, so a scale shortened on its way
    // through the store would fail; the centre may differ by up to 1e-9.
    EXPECT_DOUBLE_EQ(library->getMapScale(), scale);
    EXPECT_NEAR(library->getMapCentre().getLat(), centre.getLat(), 1e-9);
    EXPECT_NEAR(library->getMapCentre().getLon(), centre.getLon(), 1e-9);
    EXPECT_EQ(kernel.getPalette()->getName(), palette);
    // Without this, two plotters that both ignored the stored palette and took the same default
    // would pass the line above.
    EXPECT_EQ(palette, "dark night");
    EXPECT_FALSE(kernel.isPanelOpen(KernelPanel::Gps));
    // Taken together with the closed GPS panel, this rules out both a repeated first-run layout,
    // which opens the two, and a start that opens no panels.
    EXPECT_TRUE(kernel.isPanelOpen(KernelPanel::Cursor));
    EXPECT_EQ(boxTexts(boxes), std::vector<std::string>{});
    CMainFrame& secondFrame = *second.getMainFrame();
    zelvo::test::closeInTheApplicationRun(secondFrame, [&] { secondFrame.closeWithoutQuestion(); });
}

TEST(PlotterStartTest, AMapFileSetAsideAtStartIsNamedInTheFatalErrorBox) {
    ScriptedMessageBoxes boxes;
    // The test counts on the fatal error box being the only dialog, so the disclaimer must not
    // take the answer queued for it.
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    // A map whose points file a newer program wrote (version 2), made by hand.
    const std::filesystem::path base = zelvo::test::freshDir("fatal") / "Plot";
    const std::filesystem::path map = base / "Nyere";
    std::filesystem::create_directories(map);
    // Binary mode keeps the bytes exactly as listed, and each file is closed when the statement
    // ends, well before the plotter reads it.
    const auto write = [&](const char* name, std::vector<char> bytes) {
        std::ofstream(map / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    const std::vector<char> header = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    write("folderindex.dat", {0, 0, 0, 0});
    write("description.dat", {0, 0, 0, 0});
    for (const char* name : {"raster.dat", "lines.dat", "notes.dat"}) write(name, header);
    // Twelve bytes like the header of the other three files, differing only in the first, 2
    // instead of 1. That leaves the points file as the one reason for the map to be complained of.
    write("points.dat", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(setFastPlotPath(base.string() + "/"));
    // Released after the path is set, so that the start opens the store on the hand-made folder
    // instead of going on with one opened earlier.
    FastPlotDB::release();

    ScriptedDialogs dialogs;
    std::string shown;
    // Caption, prompt and text are joined with bars so that one comparison covers all three and a
    // failure shows them side by side.
    dialogs.push(MultiLineEditDialog::IDD, [&](Dialog& d) {
        shown = d.caption() + "|" + d.itemText(MultiLineEditDialog::IDC_PROMPT) + "|" +
                d.itemText(MultiLineEditDialog::IDC_TEXT);
        d.endDialog(IDOK);
    });
    CZelvoCApp app(false);
    ASSERT_TRUE(app.initInstance());
    processEventsUntilIdle();
    ASSERT_EQ(dialogs.runs().size(), 1u);
    // The shared text box shows its text in capitals.
    EXPECT_EQ(QString::fromStdString(shown).toUpper().toStdString(),
              "FATAL ERROR|FATAL ERRORS OCCURED WHEN CLEANING MAPS:|POINTS FILE DESTROYED IN MAP: NYERE\n")
        << shown;
    // The rejected file is kept under a numbered name rather than deleted, so its points are not
    // lost to the navigator.
    EXPECT_TRUE(std::filesystem::exists(map / "points-1.dat"));
    CMainFrame& appFrame = *app.getMainFrame();
    zelvo::test::closeInTheApplicationRun(appFrame, [&] { appFrame.closeWithoutQuestion(); });
    FastPlotDB::release();
}
