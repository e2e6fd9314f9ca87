// Moving and scaling the chart, the scale menu kept in step with the scale, the
// display settings, and the keyboard's mouse.
#include "KernelTestSupport.h"

#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/ZelvoPalette.h"
#include "Panels/ZelvoMenuDialog.h"
#include "PresLib/PresLib.h"
#include "Registry/Registry.h"
#include "Vessel/Vessel.h"
#include "ZelvoDialog/PenSettingsSubDlg.h"
#include "ZelvoDialog/PickDialogs.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "ZelvoMenu/ZelvoMenu.h"
#include "ZelvoMenu/ZelvoMenuCommandManager.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/Controls.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/FontDialog.h"
#include "platform/dialogs/PopupMenu.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>
#include <QMenuBar>
#include <QPointer>

#include <cstdio>
#include <utility>
#include <vector>

using namespace kerneltest;
using namespace zelvo::platform;

namespace {

// The grid switches, the grid pen and the grid value font are all read back from this key, so the
// tests see what was stored apart from what the kernel holds in memory.
constexpr char GridKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\grid settings";

// Looks the library up anew on each call and checks neither pointer, so it may be used only once
// the kernel has started and has an active chart window.
PresLib& viewLibrary(ZelvoKernal& k) { return *k.getActiveMCW()->getPresLib(); }

// Types the text and presses OK. The dialog may refuse the text and stay open, so a script can
// apply this twice to the same dialog, as the offset test does with 95 and then 40.
ScriptedDialogs::Action enter(std::string text) {
    return [text](Dialog& input) {
        input.setItemText(SimpleInputDialog::IDC_VALUE, text);
        input.sendCommand(IDOK, Notify::Clicked);
    };
}

ScriptedDialogs::Action cancel() {
    return [](Dialog& dialog) { dialog.sendCommand(IDCANCEL, Notify::Clicked); };
}

// The scale menu in the menu bar under its text, or null.
QMenu* barScaleMenu(FakeFrame& frame) {
    // The cast also gives null when the frame has no menu widget or one of another kind, as may be
    // the case while the on-screen menu is in use.
    auto* bar = qobject_cast<QMenuBar*>(frame.menuWidget());
    if (!bar) return nullptr;
    for (QAction* action : bar->actions())
        if (action->text() == "Skala" || action->text() == "Scale") return action->menu();
    return nullptr;
}

// Menu items carry numeric ids while the tests name commands by text; this translates the text so
// that it can be compared with menuCommandId.
int commandIdOf(const char* name) { return ZelvoMenuCommandManager::getInstance()->getCommandId(name); }

// The pointer the keys drive, recorded.
class RecordingPointer : public SystemPointer {
public:
    // A pointer that cannot be read reports false and leaves the caller's point untouched.
    bool position(QPoint& screenPoint) const override {
        if (!readable) return false;
        screenPoint = at;
        return true;
    }
    // The new place is what position() reports next, so the steps of successive key presses add up
    // as they would on a real screen.
    void moveTo(const QPoint& screenPoint) override { at = screenPoint; }
    void sendButton(Button button, bool down) override { sent.emplace_back(button, down); }

    // Starts well away from zero. Each direction moves it by 2 * (2 + 3 + 4) = 18 pixels in all,
    // so the coordinates never become negative in these tests.
    QPoint at{500, 400};
    bool readable = true;
    std::vector<std::pair<Button, bool>> sent;
};

} // namespace

// --- centre and scale ---------------------------------------------------------------------------

TEST_F(KernelTest, ZoomStepsScaleByOneAndAHalfAroundTheSameCentre) {
    ZelvoKernal& k = start();
    // A scale that divides evenly by the step: 30000 / 1.5 = 20000 on the way in, and 20000 * 1.5
    // = 30000 on the way back.
    viewLibrary(k).setMapScale(30000);
    const GeoPos centre = viewLibrary(k).getMapCentre();
    ASSERT_TRUE(k.doCommandByString("cmd_ZOOM_IN"));
    EXPECT_NEAR(viewLibrary(k).getMapScale(), 20000, 1e-6);
    EXPECT_NEAR(viewLibrary(k).getMapCentre().getLat(), centre.getLat(), 1e-9);
    EXPECT_NEAR(viewLibrary(k).getMapCentre().getLon(), centre.getLon(), 1e-9);
    ASSERT_TRUE(k.doCommandByString("cmd_ZOOM_OUT"));
    EXPECT_NEAR(viewLibrary(k).getMapScale(), 30000, 1e-6);
}

TEST_F(KernelTest, ManualScaleReadsNumbersWithCommaOrPointAndIgnoresTheRest) {
    ZelvoKernal& k = start();
    const struct {
        const char* entry;  // null: Cancel
        double expected;
    } cases[] = {
        {"12000", 12000}, {"12500,5", 12500.5}, {"8000.25", 8000.25}, {"abc", 25000}, {"", 25000},
        {"10", PresLib::MinimumScale}, {nullptr, 25000},
    };
    // Each case starts again from 25000, so an ignored entry shows as an unchanged 25000. With a
    // comma, 12500,5 is read as 12500.5, and 10 is raised to the smallest scale allowed.
    for (const auto& c : cases) {
        viewLibrary(k).setMapScale(25000);
        ScriptedDialogs script;
        std::string prompt, value;
        script.push(SimpleInputDialog::IDD, [&](Dialog& d) {
            prompt = d.itemText(SimpleInputDialog::IDC_PROMPT);
            value = d.itemText(SimpleInputDialog::IDC_VALUE);
            // The helpers return actions made for a script; here they are called at once on the
            // dialog that is already open, after its prompt and value have been read.
            if (c.entry)
                enter(c.entry)(d);
            else
                cancel()(d);
        });
        k.doCommandByString("cmd_MANUEL_SCALE");
        ASSERT_EQ(script.runs().size(), 1u);
        EXPECT_EQ(prompt, "Skala:  1 : ");
        // The field is filled with the scale in force, written without decimals.
        EXPECT_EQ(value, "25000");
        EXPECT_NEAR(viewLibrary(k).getMapScale(), c.expected, 1e-6) << (c.entry ? c.entry : "cancel");
    }
    // Counted over all the cases: text that is no number is dropped without a message box.
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(KernelTest, ScaleCommandsSetTheirScale) {
    ZelvoKernal& k = start();
    const std::pair<const char*, double> cases[] = {
        {"cmd_SCALE_Z", 20000000}, {"cmd_SCALE_A", 3000000}, {"cmd_SCALE_250000", 250000},
        {"cmd_SCALE_G", 7500},     {"cmd_SCALE_2500", 2500}, {"cmd_SCALE_1000", 1000},
    };
    // The scales go steadily down from 20000000 to 1000, so each differs from the one before and a
    // command that did nothing would be caught.
    for (const auto& [command, scale] : cases) {
        EXPECT_TRUE(k.doCommandByString(command)) << command;
        EXPECT_NEAR(viewLibrary(k).getMapScale(), scale, 1e-6) << command;
    }
}

TEST_F(KernelTest, HomeCentresOnTheVesselAndHeadUpIsRefusedByMercator) {
    // The clock is taken over before the kernel starts, so the kernel sees test time from its
    // first reading on, and the advance below moves it by a known amount.
    ScopedClockOverride clock(1000);
    ZelvoKernal& k = start();
    ASSERT_NE(k.getVessel(), nullptr);
    KernalSettings::getInstance()->setPositionFilterDistance(1);
    giveFix(k, GeoPos(55.5, 10.25));
    // Home is compared with the vessel's own position further down, which would prove little if
    // the fix had never reached the vessel. That is why this is asserted first.
    ASSERT_NEAR(k.getVessel()->getOwnPosition().lastKnown().getLat(), 55.5, 1e-9);
    clock.advance(1000);
    EXPECT_TRUE(k.doCommandByString("cmd_HOME"));
    EXPECT_NEAR(viewLibrary(k).getMapCentre().getLat(), k.getVessel()->getOwnPosition().lastKnown().getLat(), 1e-9);
    EXPECT_NEAR(viewLibrary(k).getMapCentre().getLon(), k.getVessel()->getOwnPosition().lastKnown().getLon(), 1e-9);

    // The command is offered only where head up exists; the library refuses it too.
    k.doCommandByString("cmd_HEAD_UP");
    // Mode 0 is also what north up gives at the end of the test, so finding it here means that
    // head up was not taken.
    EXPECT_EQ(viewLibrary(k).getPresentationMode(), 0);
    // The direct call goes round the check made for commands, so here the refusal has to come from
    // the library itself.
    k.cmHeadUp();
    EXPECT_EQ(viewLibrary(k).getPresentationMode(), 0);
    EXPECT_TRUE(k.doCommandByString("cmd_NORTH_UP"));
    EXPECT_EQ(viewLibrary(k).getPresentationMode(), 0);
}

TEST_F(KernelTest, AutoHomeTogglesAndItsOffsetsTakeWholeNumbersUpToNinety) {
    ZelvoKernal& k = start();
    // The starting state is read and not assumed; one toggle has to change it and a second has to
    // bring it back.
    const bool before = viewLibrary(k).getAutoHome();
    k.doCommandByString("cmd_ACTIVATE_AUTOHOME");
    EXPECT_NE(viewLibrary(k).getAutoHome(), before);
    k.doCommandByString("cmd_ACTIVATE_AUTOHOME");
    EXPECT_EQ(viewLibrary(k).getAutoHome(), before);

    // The two offsets get different values, so a command that showed or wrote the wrong one of
    // them would be noticed.
    viewLibrary(k).setAutoHomeForeOffset(50);
    viewLibrary(k).setAutoHomeAftOffset(60);
    {
        ScriptedDialogs script;
        std::string shown;
        bool stillOpenAfter95 = false;
        script.push(SimpleInputDialog::IDD, [&](Dialog& d) {
            shown = d.itemText(SimpleInputDialog::IDC_VALUE);
            enter("95")(d);
            // Read right after OK with 95. Had the dialog taken the value it would have closed, so
            // a visible window means that it refused and waits for another entry.
            stillOpenAfter95 = d.window()->isVisible();
            enter("40")(d);
        });
        k.doCommandByString("cmd_CHANGE_AUTOHOME_FORE_OFFSET");
        EXPECT_EQ(shown, "50");
        EXPECT_TRUE(stillOpenAfter95);
        boxes.clear();  // the dialog's own refusal
    }
    EXPECT_EQ(viewLibrary(k).getAutoHomeForeOffset(), 40);
    {
        ScriptedDialogs script;
        script.push(SimpleInputDialog::IDD, cancel());
        k.doCommandByString("cmd_CHANGE_AUTOHOME_AFT_OFFSET");
        // Zero is a valid offset and not a sign of missing input, so it has to replace the 60 that
        // was set above.
        script.push(SimpleInputDialog::IDD, enter("0"));
        k.doCommandByString("cmd_CHANGE_AUTOHOME_AFT_OFFSET");
    }
    EXPECT_EQ(viewLibrary(k).getAutoHomeAftOffset(), 0);
    // The fore offset still has the 40 entered earlier, so the aft command writes its own value
    // alone.
    EXPECT_EQ(viewLibrary(k).getAutoHomeForeOffset(), 40);
}

// --- the scale menu ----------------------------------------------------------------------------------

TEST_F(KernelTest, ScaleChangeReplacesTheMenuBarsScaleMenuAndFreesTheOldOne) {
    ZelvoKernal& k = start();
    ASSERT_TRUE(frame.hasMenuBar());
    viewLibrary(k).setMapScale(12345);
    // A QPointer turns null when its object is destroyed, so the test can ask later whether the
    // old menu is gone without touching freed memory.
    QPointer<QMenu> first = barScaleMenu(frame);
    ASSERT_FALSE(first.isNull());
    // The scale in force shows checked.
    bool currentChecked = false;
    for (QAction* item : first->actions())
        if (menuCommandId(item) == commandIdOf("cmd_SCALE_CURRENT_SCALE")) currentChecked = item->isChecked();
    EXPECT_TRUE(currentChecked);
    // Counted before the change, so that the check below can tell a menu that was replaced from
    // one that was added beside the old one.
    const int itemsInBar = static_cast<int>(frame.menuWidget()->actions().size());

    viewLibrary(k).setMapScale(23456);
    // Lets queued work run, such as a deferred deletion, before the bar is looked at again.
    processEvents();
    QPointer<QMenu> second = barScaleMenu(frame);
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(first.isNull());  // freed, not left behind
    EXPECT_EQ(static_cast<int>(frame.menuWidget()->actions().size()), itemsInBar);

    // Its items run the commands.
    for (QAction* item : second->actions())
        if (menuCommandId(item) == commandIdOf("cmd_SCALE_B")) item->trigger();
    EXPECT_NEAR(viewLibrary(k).getMapScale(), 1000000, 1e-6);
}

TEST_F(KernelTest, MenuWithoutAScaleItemIsLeftAlone) {
    ZelvoKernal& k = start();
    QMenu menu;
    menu.addAction("Filer");
    // This text begins with Skala but is not equal to it, so a search that compared just the
    // beginning would take it for the scale menu.
    menu.addMenu("Skalaer");
    k.insertScaleMenu(menu);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[1]->text(), "Skalaer");
    // The submenu was not filled with scale items either; it is as empty as it was made.
    EXPECT_TRUE(menu.actions()[1]->menu()->actions().isEmpty());
}

TEST_F(KernelTest, ScaleChangeKeepsTheOnScreenMenuOnItsPageAndSubmenu) {
    ZelvoKernal& k = start();
    k.cmOpenZelvoMenuDialog();
    processEvents();
    ZelvoMenuDialog* panel = k.getZelvoMenuDialog();
    ASSERT_NE(panel, nullptr);
    // Opening the on-screen menu has taken the menu bar away, so the scale change below has the
    // panel alone to deal with.
    ASSERT_FALSE(frame.hasMenuBar());
    // A submenu two deep in the program's menu whose second page exists.
    std::unique_ptr<ZelvoMenu> tree = ZelvoMenu::readMenuFile(ZelvoMenu::mainMenuFilePath());
    ASSERT_NE(tree, nullptr);
    // Built just to search its structure. The path found is copied into strings, so it does not
    // depend on this menu staying alive.
    const std::unique_ptr<QMenu> built = tree->createCMenu();
    std::vector<std::string> path;
    // The first top entry that holds submenus decides. Within it a submenu with more than PageSize
    // items is preferred, and any other serves if there is none. Once a path is found, the
    // remaining entries are skipped.
    for (QAction* top : built->actions()) {
        if (!top->menu() || !path.empty()) continue;
        for (QAction* inner : top->menu()->actions())
            if (inner->menu() && inner->menu()->actions().size() > ZelvoMenuDialog::PageSize) {
                path = {"Menu", top->text().toStdString(), inner->text().toStdString()};
                break;
            }
        if (path.empty())
            for (QAction* inner : top->menu()->actions())
                if (inner->menu()) {
                    path = {"Menu", top->text().toStdString(), inner->text().toStdString()};
                    break;
                }
    }
    // Three parts are needed: the root, the top entry and the inner submenu. An empty path would
    // mean that the menu has no submenu at that depth.
    ASSERT_EQ(path.size(), 3u);
    panel->openMenuPath(path);
    panel->setFirstItemIndex(ZelvoMenuDialog::PageSize);
    // The index is read back after it was set, as the panel may settle on another one when the
    // submenu is short. The later check compares with what the panel accepted.
    const int page = panel->getFirstItemIndex();
    ASSERT_EQ(panel->getOpenMenuPath(), path);

    viewLibrary(k).setMapScale(54321);
    processEvents();
    // The same object must still be there: the panel is updated in place and not closed and opened
    // anew.
    EXPECT_EQ(k.getZelvoMenuDialog(), panel);
    EXPECT_EQ(panel->getOpenMenuPath(), path);
    EXPECT_EQ(panel->getFirstItemIndex(), page);
}

namespace {

// The scale menu's item of the scale in force, checked, or null.
QAction* checkedCurrentScale(QMenu* scaleMenu) {
    // Null is accepted, so the result of barScaleMenu can be passed in directly even when there is
    // no such menu.
    if (!scaleMenu) return nullptr;
    for (QAction* item : scaleMenu->actions())
        if (menuCommandId(item) == commandIdOf("cmd_SCALE_CURRENT_SCALE") && item->isChecked()) return item;
    return nullptr;
}

} // namespace

TEST_F(KernelTest, LanguageChangeRebuildsTheMenuBarWithTheScaleMenuInPlace) {
    ZelvoKernal& k = start();
    viewLibrary(k).setMapScale(25000);
    ASSERT_TRUE(frame.hasMenuBar());
    ASSERT_NE(checkedCurrentScale(barScaleMenu(frame)), nullptr);

    const struct {
        const char* language;
        bool onScreenMenu;
    } cases[] = {{"NO", false}, {"UK", true}};
    for (const auto& c : cases) {
        // Toggles only when the present kind of menu is not the one wanted. For NO no panel is
        // wanted and none is open, so nothing happens; for UK one is wanted and missing, so it is
        // opened.
        if (c.onScreenMenu != (k.getZelvoMenuDialog() != nullptr)) k.cmOpenZelvoMenuDialog();
        processEvents();
        ScriptedDialogs script;
        script.push(ComboBoxDialog::IDD, [&](Dialog& d) {
            // Selecting from code is followed by a selection change sent by hand, so the dialog
            // learns of the choice before OK.
            lists::selectString(d.item(ComboBoxDialog::IDC_COMBO), -1, c.language);
            d.sendCommand(ComboBoxDialog::IDC_COMBO, Notify::SelChange);
            d.sendCommand(IDOK, Notify::Clicked);
        });
        ASSERT_TRUE(k.doCommandByString("cmd_CHOOSE_LANGUAGE"));
        processEvents();
        EXPECT_EQ(KernalSettings::getInstance()->language, c.language);
        // Changing the language must keep the kind of menu in use: the bar stays a bar and the
        // on-screen panel stays open.
        EXPECT_EQ(k.getZelvoMenuDialog() != nullptr, c.onScreenMenu) << c.language;
        EXPECT_EQ(frame.hasMenuBar(), !c.onScreenMenu) << c.language;
        if (!c.onScreenMenu) {
            QAction* current = checkedCurrentScale(barScaleMenu(frame));
            ASSERT_NE(current, nullptr) << "the scale menu is back after the rebuild";
            // Just the digits 25 are looked for, so the check does not depend on how the thousands
            // are separated in the item's text.
            EXPECT_NE(current->text().toStdString().find("25"), std::string::npos) << current->text().toStdString();
        }
    }
}

// --- display settings ----------------------------------------------------------------------------------

TEST_F(KernelTest, GridSwitchesFlipAndAreWrittenAtOnce) {
    ZelvoKernal& k = start();
    const struct {
        const char* command;
        const char* value;
        // A pointer to the getter, so that both switches run through the same loop.
        bool (ZelvoKernal::*get)() const;
    } cases[] = {
        {"cmd_SHOW_GRID_LINES", "show lines", &ZelvoKernal::getShowGridLines},
        {"cmd_SHOW_GRID_VALUES", "show values", &ZelvoKernal::getShowGridValues},
    };
    for (const auto& c : cases) {
        const bool before = (k.*c.get)();
        // Two flips, first away from the starting value and then back to it, so both directions
        // are covered whatever the stored start was.
        for (const bool expected : {!before, before}) {
            ASSERT_TRUE(k.doCommandByString(c.command));
            EXPECT_EQ((k.*c.get)(), expected) << c.command;
            // Preset to the wrong value, so a read that reports success without setting it still
            // fails the comparison.
            bool stored = !expected;
            ASSERT_TRUE(readRegistryBool(GridKey, c.value, stored));
            EXPECT_EQ(stored, expected) << c.command;
        }
    }
}

TEST_F(KernelTest, CursorIconAndLineCommandsIncludingEblVrmModes) {
    ZelvoKernal& k = start();
    KernalSettings& settings = *KernalSettings::getInstance();
    const struct {
        const char* command;
        // A value of -1 means that the step does not check that setting. The great circle flag
        // counts just where line is 2.
        int icon, line;
        bool greatCircle;
    } steps[] = {
        {"cmd_MAPCURSORIKON_LARGE", 2, -1, false},          {"cmd_HIDE_MAPCURSORIKON", 0, -1, false},
        {"cmd_MAPCURSORIKON_SMALL", 1, -1, false},          {"cmd_HIDE_MAPCURSORLINE", -1, 0, false},
        {"cmd_MAPCURSORLINE_EBLVRM_GC", -1, 2, true},       {"cmd_MAPCURSORLINE_EBLVRM_NORMAL", -1, 2, false},
        {"cmd_MAPCURSORLINE_CROSS", -1, 1, false},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(k.doCommandByString(s.command)) << s.command;
        if (s.icon >= 0) {
            EXPECT_EQ(settings.getMapCursorType(), s.icon) << s.command;
        }
        if (s.line >= 0) {
            EXPECT_EQ(settings.getMapCursorLineType(), s.line) << s.command;
        }
        // The two EBL/VRM commands set the same line type and differ in this flag alone. They
        // follow each other in the table, so it has to go from true to false.
        if (s.line == 2) {
            EXPECT_EQ(settings.getEblVrmGreatCircleMode(), s.greatCircle) << s.command;
        }
    }
}

TEST_F(KernelTest, PenDialogsTakeTheEditedPenOnOkOnly) {
    ZelvoKernal& k = start();
    const struct {
        const char* command;
        // The first three pens are read from the settings and the grid pen from the kernel. The
        // lambdas capture nothing, which lets them convert to plain function pointers.
        UserLineAttributes (*get)(ZelvoKernal&);
    } cases[] = {
        {"cmd_RUBBERRULER1_PENSETTINGS", [](ZelvoKernal&) { return KernalSettings::getInstance()->getRubberRuler1LineType(); }},
        {"cmd_RUBBERRULER2_PENSETTINGS", [](ZelvoKernal&) { return KernalSettings::getInstance()->getRubberRuler2LineType(); }},
        {"cmd_MAPCURSORLINE_SETUP", [](ZelvoKernal&) { return KernalSettings::getInstance()->getMapCursorLineSettings(); }},
        {"cmd_SETUP_GRIDLINE", [](ZelvoKernal& kk) { return kk.getGridLineAttributes(); }},
    };
    const ColorRGBA chosen(10, 20, 30, 200);
    for (const auto& c : cases) {
        const UserLineAttributes before = c.get(k);
        ScriptedDialogs script;
        // Cancel runs first, while the pen still has its old colour; after the OK run an unwanted
        // write could no longer be told apart.
        script.push(LinePenSettingsDialog::IDD, cancel());
        k.doCommandByString(c.command);
        EXPECT_EQ(c.get(k).getColour(), before.getColour()) << c.command;
        script.push(LinePenSettingsDialog::IDD, [&](Dialog& d) {
            // The colour is put straight into the dialog's attributes and the dialog is ended with
            // OK, so this tests what the command does with the result and not the pen controls.
            static_cast<LinePenSettingsDialog&>(d).attributes.setColour(chosen);
            d.endDialog(IDOK);
        });
        k.doCommandByString(c.command);
        EXPECT_EQ(c.get(k).getColour(), chosen) << c.command;
    }
    UserLineAttributes stored;
    // The grid pen came last in the table, and its stored copy is read here past the kernel to
    // show that OK also wrote it to the registry.
    stored.readFromRegistry(GridKey, "line attributes");
    EXPECT_EQ(stored.getColour(), chosen);
}

TEST_F(KernelTest, GridValueFontIsKeptOnCancelAndWrittenOnOk) {
    ZelvoKernal& k = start();
    const LogFont before = k.getGridValueFont();
    const COLORREF colourBefore = k.getGridValueColor();
    ScriptedFontDialogs fonts;
    // An empty optional plays the part of Cancel; a font and colour pair plays OK.
    fonts.push(std::nullopt);
    k.doCommandByString("cmd_CHOOSE_GRID_VALUE_FONT");
    EXPECT_STREQ(k.getGridValueFont().lfFaceName, before.lfFaceName);
    EXPECT_EQ(k.getGridValueFont().lfHeight, before.lfHeight);
    EXPECT_EQ(k.getGridValueColor(), colourBefore);

    LogFont chosen = before;
    // The face name is a fixed array. Giving snprintf its size keeps the copy inside it and always
    // ends it with a zero.
    std::snprintf(chosen.lfFaceName, sizeof chosen.lfFaceName, "%s", "Serif");
    chosen.lfHeight = -23;
    // The dialog returns font and colour together, but they are stored as two separate values, so
    // both are read back below.
    fonts.push(std::make_pair(chosen, COLORREF(0x00AB12)));
    k.doCommandByString("cmd_CHOOSE_GRID_VALUE_FONT");
    EXPECT_STREQ(k.getGridValueFont().lfFaceName, "Serif");
    EXPECT_EQ(k.getGridValueColor(), COLORREF(0x00AB12));
    DWORD storedColour = 0;
    ASSERT_TRUE(readRegistryDword(GridKey, "value color", storedColour));
    EXPECT_EQ(storedColour, DWORD(0x00AB12));
    LogFont storedFont;
    ASSERT_TRUE(readRegistryFont(GridKey, "value font", storedFont));
    // A negative height has to survive the storing with its sign.
    EXPECT_EQ(storedFont.lfHeight, -23);
}

TEST_F(KernelTest, PaletteCommandsReachTheChartWindowAndTheRegistry) {
    ZelvoKernal& k = start();
    // The order 2, 1, 3, 0 makes each palette differ from the one before, so a command without
    // effect cannot pass after the first.
    const std::pair<const char*, int> cases[] = {
        {"cmd_PALETTE_NIGHT", 2}, {"cmd_PALETTE_DARK_DAY", 1}, {"cmd_PALETTE_DARK_NIGHT", 3}, {"cmd_PALETTE_DAY", 0}};
    for (const auto& [command, index] : cases) {
        ASSERT_TRUE(k.doCommandByString(command));
        EXPECT_EQ(k.getPaletteIndex(), index) << command;
        // A palette built separately from the index supplies the registry key and the colour to
        // expect.
        const ZelvoPalette expected(index);
        // Guards the access to the first entry below. That entry stands as a sample for the
        // palette's stored colours.
        ASSERT_FALSE(expected.getEntries().empty());
        DWORD stored = 0;
        ASSERT_TRUE(readRegistryDword(expected.getRegistryKey(), expected.getEntries()[0].name, stored)) << command;
        EXPECT_EQ(stored, DWORD(expected.getEntries()[0].color)) << command;
    }
}

TEST_F(KernelTest, BackgroundColourBoundariesAndFullScreen) {
    ZelvoKernal& k = start();
    const COLORREF before = k.getChartWindowBkColor();
    ScriptedColorDialogs colours;
    colours.push(std::nullopt);
    k.doCommandByString("cmd_SELECT_CHART_BK_COLOR");
    EXPECT_EQ(k.getChartWindowBkColor(), before);
    // The three bytes differ, so a mix-up of red and blue would give 0x302010 and be noticed.
    colours.push(COLORREF(0x102030));
    k.doCommandByString("cmd_SELECT_CHART_BK_COLOR");
    EXPECT_EQ(k.getChartWindowBkColor(), COLORREF(0x102030));
    DWORD stored = 0;
    ASSERT_TRUE(readRegistryDword("SOFTWARE\\Zelvo\\Zelvo-C III\\MapView", "MapBkColor", stored));
    EXPECT_EQ(stored, DWORD(0x102030));

    const bool boundaries = KernalSettings::getInstance()->getShowMapBoundaries();
    k.cmShowChartBoundaries();
    EXPECT_NE(KernalSettings::getInstance()->getShowMapBoundaries(), boundaries);

    const bool full = frame.fullScreen;
    k.doCommandByString("cmd_FULLSCREEN");
    EXPECT_NE(frame.fullScreen, full);
    // The kernel's own answer has to agree with the state of the frame, in whichever direction the
    // command switched it.
    EXPECT_EQ(k.isFullScreen(), frame.fullScreen);
}

// --- the keyboard's mouse --------------------------------------------------------------------------

TEST_F(KernelTest, HeldArrowKeysMoveThePointerFurtherWithEveryRepeat) {
    ZelvoKernal& k = start();
    RecordingPointer pointer;
    // From here on the keys move this recorder and not the real pointer, so the test does not
    // depend on a screen.
    k.setSystemPointer(pointer);
    const struct {
        int key;
        QPoint direction;
    } keys[] = {{VK_RIGHT, {1, 0}}, {VK_LEFT, {-1, 0}}, {VK_UP, {0, -1}}, {VK_DOWN, {0, 1}}};
    for (const auto& key : keys) {
        // The second press has to begin at 2 again, which shows that the release resets the
        // growth. Right from x = 500 gives 502, 505, 509 and, after the release, 511, 514, 518.
        for (int press = 0; press < 2; ++press) {
            for (const int step : {2, 3, 4}) {
                const QPoint from = pointer.at;
                k.keyDown(key.key, 1, 0u);
                // The whole difference is compared, so the other axis must not move at all.
                EXPECT_EQ(pointer.at - from, key.direction * step) << key.key << " step " << step;
            }
            k.keyUp(key.key, 1, 0u);
        }
    }
    // A pointer that cannot be read stays put.
    pointer.readable = false;
    const QPoint from = pointer.at;
    // A step is relative to the present place, so without a reading there is nothing to add it to
    // and no move may be sent.
    k.keyDown(VK_RIGHT, 1, 0u);
    EXPECT_EQ(pointer.at, from);
    k.keyUp(VK_RIGHT, 1, 0u);
}

TEST_F(KernelTest, HeldButtonKeysPressTheirButtonOnceAndReleaseItOnce) {
    ZelvoKernal& k = start();
    RecordingPointer pointer;
    k.setSystemPointer(pointer);
    using B = SystemPointer::Button;
    const std::pair<int, B> keys[] = {{VK_DELETE, B::Left}, {VK_END, B::Middle}, {VK_NEXT, B::Right}};
    for (const auto& [key, button] : keys) {
        // The recorder is shared by the three keys, so what the previous key sent is removed
        // first.
        pointer.sent.clear();
        // Four key-downs without a release are what a held key delivers; they have to come out as
        // a single button press.
        for (int repeat = 0; repeat < 4; ++repeat) k.keyDown(key, 1, 0u);
        k.keyUp(key, 1, 0u);
        k.keyUp(key, 1, 0u);  // a stray second release sends nothing
        // Comparing the complete list catches a second press, a second release and a wrong order
        // alike.
        const std::vector<std::pair<B, bool>> expected{{button, true}, {button, false}};
        EXPECT_EQ(pointer.sent, expected) << key;
    }
}

namespace {

// A window that records the mouse presses and releases it is given.
class ClickRecorder : public QWidget {
public:
    std::vector<std::pair<QEvent::Type, Qt::MouseButton>> events;

protected:
    void mousePressEvent(QMouseEvent* event) override { events.emplace_back(event->type(), event->button()); }
    void mouseReleaseEvent(QMouseEvent* event) override { events.emplace_back(event->type(), event->button()); }
    // QWidget's own handler would pass a double click on as a press. Recorded under its own type,
    // a repeat that Qt took for a second click shows up in the list.
    void mouseDoubleClickEvent(QMouseEvent* event) override { events.emplace_back(event->type(), event->button()); }
};

} // namespace

TEST_F(KernelTest, HeldDeleteReachesTheWindowUnderThePointerAsOneClick) {
    ZelvoKernal& k = start();
    ClickRecorder window;
    window.setGeometry(200, 150, 300, 200);
    window.show();
    processEvents();
    // The kernel keeps its own pointer in this test, so a real one has to be over the window, here
    // at its middle. Where that cannot be done the test is skipped, unless the environment demands
    // a pointer.
    if (!placePointerOver(window, QPoint(150, 100))) {
        if (pointerRequired()) FAIL() << "the pointer could not be placed over the window";
        GTEST_SKIP() << "this platform has no pointer to place";
    }
    for (int repeat = 0; repeat < 3; ++repeat) k.keyDown(VK_DELETE, 1, 0u);
    k.keyUp(VK_DELETE, 1, 0u);
    // The click arrives through the event queue, so the queue has to be worked off before the
    // recorded events are compared.
    processEvents();
    const std::vector<std::pair<QEvent::Type, Qt::MouseButton>> expected{
        {QEvent::MouseButtonPress, Qt::LeftButton}, {QEvent::MouseButtonRelease, Qt::LeftButton}};
    EXPECT_EQ(window.events, expected);
}
