// The chart popup menu, the scale menu and the delete-object menu, answered and
// recorded through the popup-menu script.
#include "ChartWindowFixture.h"
#include "DepthDB/DepthDB.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "ChartToolDoubles.h"
#include "Utility/StringUtility.h"
#include "ZelvoMenu/ZelvoMenuCommandManager.h"
#include "platform/dialogs/PopupMenu.h"

#include <QMenu>

#include <ostream>

using namespace charttest;
using ::testing::_;
using ::testing::Return;
using zelvo::platform::RecordedMenuItem;
using zelvo::platform::RecordedPopupMenu;
using zelvo::platform::ScriptedPopupMenus;

namespace {

// Looks the number up by the command's name, so the tests do not depend on how the ids are
// assigned.
int id(const char* command) { return ZelvoMenuCommandManager::getInstance()->getCommandId(command); }
std::string text(const char* key) {
    // Called for its effect alone, so that the manager exists before the static lookup reads from
    // it.
    LanguageManager::getInstance();
    return LanguageManager::getStr(key);
}

class ChartPopup : public ChartWindowFixture {
protected:
    // The active flag is static and outlives a test. It is reset here because this also runs when
    // an assertion has ended the test early.
    void TearDown() override { DepthDB::setActive(false); }

    // Opens the chart popup menu with a logical right click (the physical middle button).
    const RecordedPopupMenu& rightClick(ScriptedPopupMenus& menus, const QPoint& at = QPoint(300, 200)) {
        click(Qt::MiddleButton, at);
        // Exactly one menu may be recorded, so a test that clicks twice must clear the script or
        // take a new one in between. The returned reference points into the record and must not be
        // used after that clear.
        EXPECT_EQ(menus.count(), 1u);
        return menus.menus().back();
    }

    // The scale items of a recorded menu: text and whether checked.
    static std::vector<std::pair<std::string, bool>> scales(const std::vector<RecordedMenuItem>& items) {
        std::vector<std::pair<std::string, bool>> result;
        for (const RecordedMenuItem& item : items)
            if (item.text.rfind("1 :", 0) == 0) result.emplace_back(item.text, item.checked);
        return result;
    }
};

// --- the scale list -------------------------------------------------------------------------------------

struct ScaleListCase {
    const char* name;
    double current;
    // 16 when the current scale is one of the standard ones, 17 when it has to be added.
    std::size_t entries;
    int checkedIndex;  // -1: none
    std::string checkedText;
};

void PrintTo(const ScaleListCase& c, std::ostream* os) { *os << c.name; }

class ChartScaleList : public ChartWindowFixture, public ::testing::WithParamInterface<ScaleListCase> {};

TEST_P(ChartScaleList, HoldsTheStandardScalesWithTheCurrentOneChecked) {
    const ScaleListCase& c = GetParam();
    lib().setMapScale(c.current);
    // With true the menu holds the scales alone; with false the view functions come before them.
    std::unique_ptr<QMenu> menu = window->createScalePopupMenu(true);
    // Must exist before the menu is tracked, because it records the menu and answers in place of a
    // user.
    ScriptedPopupMenus menus;
    zelvo::platform::trackPopupMenu(*menu, QPoint());
    const auto list = [](const RecordedPopupMenu& shown) {
        std::vector<std::pair<std::string, bool>> result;
        for (const RecordedMenuItem& item : shown.items) result.emplace_back(item.text, item.checked);
        return result;
    }(menus.menus().front());
    ASSERT_EQ(list.size(), c.entries);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Every entry is compared, so a second check mark fails the test just as a missing one
        // does.
        EXPECT_EQ(list[i].second, static_cast<int>(i) == c.checkedIndex) << i;
        if (static_cast<int>(i) == c.checkedIndex) {
            EXPECT_EQ(list[i].first, c.checkedText);
        }
    }
    EXPECT_EQ(list.front().first.substr(0, 4), "1 : ");
}

// The list runs from the largest scale to the smallest. 3000000 is a standard entry and keeps its
// letter. 35000 is not, so it is added at index 9 and the list grows to 17. 800 lies below the
// library's lower bound of 1000, so the last entry is the checked one. 40000000 exceeds the
// standard scales and goes to the front.
INSTANTIATE_TEST_SUITE_P(
    Table, ChartScaleList,
    ::testing::Values(ScaleListCase{"standardMarked", 3000000.0, 16, 2, formatScaleText(3000000, 'A')},
                      ScaleListCase{"betweenTwo", 35000.0, 17, 9, formatScaleText(35000, 0)},
                      ScaleListCase{"smallest", 800.0, 16, 15, formatScaleText(1000, 0)},
                      ScaleListCase{"aboveAll", 40000000.0, 17, 0, formatScaleText(40000000, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry holds the scale, the command id and the letter shown with it. 7500.4 is not equal to
// 7500, so it gets an entry of its own, cut to 7500 and placed before the standard one. 5000.0 is
// equal, so no entry is added and the existing one takes the id of the current scale in place of
// 3.
TEST(ChartScaleEntries, CurrentScaleIsTruncatedAndKeptBesideTheStandardOne) {
    std::vector<ScaleMenuEntry> entries{{10000, 1, 0}, {7500, 2, 'G'}, {5000, 3, 0}};
    MCW::insertCurrentScale(7500.4, entries);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].scale, 7500);
    EXPECT_EQ(entries[1].mark, 0);
    EXPECT_EQ(entries[1].commandId, id("cmd_SCALE_CURRENT_SCALE"));
    EXPECT_EQ(entries[2], (ScaleMenuEntry{7500, 2, 'G'}));
    MCW::insertCurrentScale(5000.0, entries);
    EXPECT_EQ(entries[3], (ScaleMenuEntry{5000, id("cmd_SCALE_CURRENT_SCALE"), 0})) << "an equal scale is marked";
    const std::vector<ScaleMenuEntry> before = entries;
    MCW::insertCurrentScale(800.0, entries);
    EXPECT_EQ(entries, before) << "below the smallest nothing is added or marked";
}

TEST_F(ChartPopup, KernelScaleMenuStartsWithTheViewFunctionsWithoutSetPosition) {
    // Type 4 is the one for which the chart popup menu offers to set the position, so its absence
    // here is due to the menu and not to the GPS state.
    ON_CALL(host, getActiveGPSPosType()).WillByDefault(Return(4));
    // A standard scale, so it is marked in place and no extra entry is put before it.
    lib().setMapScale(20000000.0);
    std::unique_ptr<QMenu> menu = window->createScalePopupMenu(false);
    ScriptedPopupMenus menus;
    zelvo::platform::trackPopupMenu(*menu, QPoint());
    const std::vector<std::string> texts = menus.menus().front().texts();
    const std::vector<std::string> expected{text("str_MCW_MENU_HOME"), text("str_MCW_MENU_GOTO"),
                                            text("str_MCW_MENU_SETSCALE"), text("str_MCW_MENU_ZOOMIN"),
                                            text("str_MCW_MENU_ZOOMOUT"), "-", text("str_MCW_MENU_COPYMAP"),
                                            formatScaleText(20000000, 'Z')};
    // Guards the next line, which reads the first eight texts.
    ASSERT_GE(texts.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 8), expected);
    EXPECT_EQ(menus.menus().front().findText(text("str_MCW_MENU_SETPOSITION")), nullptr);
}

// --- what the chart popup menu holds ---------------------------------------------------------------------

TEST_F(ChartPopup, SetPositionOnlyWhileTheGPSRunsOnDeadReckoning) {
    ScriptedPopupMenus menus;
    // The first menu meets type 3 and the second type 4. Two WillOnce actions also mean exactly
    // two calls, so the type is asked for once for each menu.
    EXPECT_CALL(host, getActiveGPSPosType()).WillOnce(Return(3)).WillOnce(Return(4));
    EXPECT_EQ(rightClick(menus).find(MCW::SetPosition), nullptr);
    menus.clear();
    EXPECT_NE(rightClick(menus).find(MCW::SetPosition), nullptr);
}

TEST_F(ChartPopup, AreaAndDepthItemsOnlyWhenTheyApply) {
    ScriptedPopupMenus menus;
    const RecordedPopupMenu& plain = rightClick(menus);
    EXPECT_EQ(plain.findSubMenu(text("str_MCW_MENU_AREA")), nullptr);
    EXPECT_EQ(plain.find(MCW::EditDepthDBSounding), nullptr);
    EXPECT_EQ(plain.findSubMenu(text("str_MCW_MENU_TERRAIN_BASE")), nullptr) << "a Mercator view has no terrain";
    const RecordedMenuItem* scale = plain.findSubMenu(text("str_MCW_MENU_SCALE"));
    ASSERT_NE(scale, nullptr);
    // The 16 standard scales and the starting scale of 35000, which is not among them.
    EXPECT_EQ(scale->subItems.size(), 17u);

    // A completed selection on the window is what brings in the area items. The depth items still
    // wait for the depth database.
    StubAreaSelector selector(window.get(), AreaSelector::Complete);
    menus.clear();
    const RecordedPopupMenu& withArea = rightClick(menus);
    // Item 35 deletes all objects in the area.
    EXPECT_NE(withArea.find(35), nullptr);
    EXPECT_EQ(withArea.find(MCW::AreaDepthFilter), nullptr);

    DepthDB::setActive(true);
    menus.clear();
    const RecordedPopupMenu& withDepths = rightClick(menus);
    EXPECT_NE(withDepths.find(MCW::EditDepthDBSounding), nullptr);
    // Asserted, not just expected, because the check of its enabled state goes through the
    // pointer.
    ASSERT_NE(withDepths.find(MCW::AreaDeleteDepths), nullptr);
    ASSERT_NE(withDepths.find(MCW::AreaDepthFilter), nullptr);
    EXPECT_FALSE(withDepths.find(MCW::AreaDepthFilter)->enabled) << "no filter dialog yet";
}

TEST_F(ChartPopup, AreaSubmenusListTheObjectsInOrder) {
    StubAreaSelector selector(window.get(), AreaSelector::Complete);
    ScriptedPopupMenus menus;
    const RecordedPopupMenu& shown = rightClick(menus);
    const RecordedMenuItem* area = shown.findSubMenu(text("str_MCW_MENU_AREA"));
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->subItems.size(), 4u);
    std::vector<int> deleteIds;
    // A separator is noted as 0 so that its place in the order is checked too.
    for (const RecordedMenuItem& item : area->subItems[1].subItems) deleteIds.push_back(item.separator ? 0 : item.commandId);
    // The order shown is not the order of the ids: 33 and 34 come directly after 27. Eight kinds
    // of object, a separator and the item for all objects make ten entries.
    EXPECT_EQ(deleteIds, (std::vector<int>{27, 33, 34, 28, 29, 30, 31, 32, 0, 35}));
    EXPECT_EQ(area->subItems[0].subItems.size(), 8u) << "editing has no all-objects item";
}

// --- choices reach their facet ---------------------------------------------------------------------------

TEST_F(ChartPopup, EachChoiceReachesItsFacet) {
    StubAreaSelector selector(window.get(), AreaSelector::Complete);
    ON_CALL(host, getActiveGPSPosType()).WillByDefault(Return(4));
    DepthDB::setActive(true);
    const QPoint at(300, 200);
    const GeoPos clicked = window->client2Geo(at);
    // Pairs a menu item with the call it must lead to. The expectation is wrapped in a function so
    // that it is set only when its own case runs.
    struct Case {
        int item;
        std::function<void()> expect;
    };
    // The kinds of object are passed as single bits, such as 1 for item 27, 64 for item 37 and 256
    // for item 59, and -1 stands for all of them. Menu commands outside the chart's own items are
    // passed on by name.
    const std::vector<Case> cases{
        {MCW::SetPosition, [&] { EXPECT_CALL(host, setActiveGPSPosition(clicked)); }},
        {27, [&] { EXPECT_CALL(commands, deleteSelectedAreaObjects(1, true)); }},
        {35, [&] { EXPECT_CALL(commands, deleteSelectedAreaObjects(-1, true)); }},
        {37, [&] { EXPECT_CALL(commands, editSelectedAreaObjects(64, true)); }},
        {59, [&] { EXPECT_CALL(commands, copySelectedAreaObjects(256, true)); }},
        {74, [&] { EXPECT_CALL(commands, copySelectedAreaObjects(-1, true)); }},
        {72, [&] { EXPECT_CALL(commands, moveSelectedAreaObjects(32, true)); }},
        {MCW::EditDepthDBSounding, [&] { EXPECT_CALL(commands, editNearestDepthDBEntry(clicked)); }},
        {id("cmd_HOME"), [&] { EXPECT_CALL(commands, doCommandByString("cmd_HOME")); }},
        {id("cmd_SHOW_2D3DSETUPDLG"), [&] { EXPECT_CALL(commands, doCommandByString("cmd_SHOW_2D3DSETUPDLG")); }},
    };
    for (const Case& c : cases) {
        // A new script for each case keeps the number of recorded menus at one, as rightClick
        // demands.
        ScriptedPopupMenus menus;
        menus.push(c.item);
        // Set before the click, because the choice is carried out while the click is handled. The
        // mocks are verified and cleared at the end of each round, so a failure belongs to its own
        // case.
        c.expect();
        rightClick(menus, at);
        EXPECT_EQ(menus.menus().back().chosenId, c.item);
        ::testing::Mock::VerifyAndClearExpectations(&commands);
        ::testing::Mock::VerifyAndClearExpectations(&host);
        ON_CALL(host, getActiveGPSPosType()).WillByDefault(Return(4));
    }
}

TEST_F(ChartPopup, ScaleChosenHereAlsoCentresAtTheClick) {
    clock.advance(20);  // within the gate: a scale with its centre still applies
    ScriptedPopupMenus menus;
    menus.push(id("cmd_SCALE_A"));
    // The window applies the scale itself; the command must not also go out by name, as the other
    // menu commands do.
    EXPECT_CALL(commands, doCommandByString(_)).Times(0);
    // Taken before the click, since the chosen scale moves the view and the pixel then shows
    // another position.
    const GeoPos clicked = window->client2Geo(QPoint(700, 600));
    rightClick(menus, QPoint(700, 600));
    EXPECT_EQ(lib().getMapScale(), 3000000.0);
    EXPECT_EQ(lib().getMapCentre(), clicked);
}

TEST_F(ChartPopup, ConsumedOrDismissedMenusDoNothing) {
    ScriptedPopupMenus menus;
    EXPECT_CALL(commands, doCommandByString(_)).Times(0);
    EXPECT_CALL(commands, doCommandById(_)).Times(0);
    // No answer was pushed, so the script dismisses the menu and the chosen id is 0.
    rightClick(menus);  // dismissed
    EXPECT_EQ(menus.menus().front().chosenId, 0);
}

// --- terrain ------------------------------------------------------------------------------------------------

class TerrainLike : public Mercator {
public:
    explicit TerrainLike(PresLibHost* host)
        : Mercator(kMapViewKey, host, preslibtest::kScreenWidthMm, preslibtest::kScreenHeightMm) {}
    // This alone makes the popup menu offer the terrain submenu.
    bool isTerrainBase() const override { return true; }
    // Counts the request in place of loading anything.
    void downloadVisibleArea() override { ++downloads; }
    int downloads = 0;
};

TEST_F(ChartPopup, TerrainSubmenuShowsTheElevationRangeAndSetsIt) {
    auto library = std::make_unique<TerrainLike>(&host);
    TerrainLike* terrain = library.get();
    window->setPresLib(std::move(library));
    KernalSettings::getInstance()->setTbMaxElevation(250);
    ScriptedPopupMenus menus;
    menus.push(MCW::TerrainElevationFirst + 4);  // 0 - 500 m
    // The menu is recorded before the choice is carried out. The submenu therefore still has the
    // range up to 250 m checked, although the maximum is already 500 when rightClick returns.
    const RecordedMenuItem* submenu = rightClick(menus).findSubMenu(text("str_MCW_MENU_TERRAIN_BASE"));
    ASSERT_NE(submenu, nullptr);
    ASSERT_EQ(submenu->subItems.size(), 12u);
    std::vector<std::string> checked;
    for (const RecordedMenuItem& item : submenu->subItems)
        if (item.checked) checked.push_back(item.text);
    EXPECT_EQ(checked, std::vector<std::string>{"0 - 250 m"});
    EXPECT_EQ(KernalSettings::getInstance()->getTbMaxElevation(), 500);
    EXPECT_EQ(KernalSettings::getInstance()->getTbMinElevation(), 0);
    // Leaves the chart clean, so that the dirty mark at the end can only come from the download.
    // The clear that follows lets rightClick find a single menu again.
    window->repaintChartBitmap();
    menus.clear();
    menus.push(MCW::TerrainDownload);
    rightClick(menus);
    EXPECT_EQ(terrain->downloads, 1);
    EXPECT_TRUE(window->isChartDirty());
}

// --- delete-object menu -------------------------------------------------------------------------------------

TEST_F(ChartPopup, DeleteMenuGraysWhatCannotBeDeletedAndRunsTheChoice) {
    ON_CALL(input, getDeleteObjectActive()).WillByDefault(Return(true));
    // Of the conditions that the menu asks the input for, only this one is set; a mocked bool call
    // without an action returns false.
    ON_CALL(input, readyToDeleteUserLinePoint()).WillByDefault(Return(true));
    ScriptedPopupMenus menus;
    menus.push(id("cmd_DRAW_SPLIT_LINE_AT_POINT"));
    // The delete menu passes its choice on by id, whereas the chart popup menu passes its commands
    // by name.
    EXPECT_CALL(commands, doCommandById(id("cmd_DRAW_SPLIT_LINE_AT_POINT"))).WillOnce(Return(true));
    // Leaves the chart clean, so the dirty mark checked further down must come from the menu's
    // choice.
    window->repaintChartBitmap();
    ASSERT_FALSE(window->isChartDirty());
    move(QPoint(400, 300));
    click(Qt::MiddleButton, QPoint(400, 300));  // logical right release in delete mode
    ASSERT_EQ(menus.count(), 1u);
    const RecordedPopupMenu& shown = menus.menus().front();
    // The pointer is at (400, 300), so the corner is expected at (420, 320), turned into screen
    // coordinates because that is where menus are placed.
    const QPoint screen = window->mapToGlobal(QPoint(420, 320));
    EXPECT_EQ(QPoint(shown.x, shown.y), screen) << "20 pixels right of and below the pointer";
    std::vector<bool> enabled;
    for (const RecordedMenuItem& item : shown.items) enabled.push_back(item.enabled);
    // Seven items in the order shown. The split command chosen above has to be among the enabled
    // ones, and the last is the cancel item, which stays available.
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, true, true, false, false, true}));
    EXPECT_EQ(shown.items.back().commandId, 0) << "cancel";
    EXPECT_TRUE(window->isChartDirty());
    // A small move after the menu must not be taken as dragging a zoom box, so the click may leave
    // no pressed button behind.
    move(QPoint(401, 300));
    EXPECT_FALSE(window->isZoomBoxActive());
}

} // namespace
