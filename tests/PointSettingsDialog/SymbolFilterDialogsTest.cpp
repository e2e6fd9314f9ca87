// Managing symbol filters (files of the program folder), running one on user
// maps, and the rule dialog with its colour kinds.
#include "PointSettingsDialog/DosColorDialog.h"
#include "PointSettingsDialog/PointOffsetDialog.h"
#include "PointSettingsDialog/SymbolFilterDialog.h"
#include "PointSettingsDialog/SymbolFilterDialogs.h"
#include "PointSettingsTestSupport.h"

#include "FastPlot/DosColors.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FreshStore.h"
#include "FastPlot/SymbolFilter.h"
#include "LanguageManager/LanguageManager.h"
#include "ZelvoDialog/PickDialogs.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/CommonDialogs.h"

#include <QListWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace pointsettings_test;
using namespace zelvo::platform;
namespace fs = std::filesystem;

namespace {

// Works the ManageSymbolFiltersDialog on real files in the filter folder, and at the end the
// dialog for a single rule. The fixture empties the folder before each test, so the listed names
// are exactly the files the test wrote. Dialogs opened from within are answered by the actions
// given to runDialog, used up in order, and questions by the queued message box answers. The
// fixture wraps this mock in a StrictMock, so a repaint or view update that a test has not
// announced makes it fail; the test that runs a filter is the one that expects them.
class MockSymbolFilterKernel : public SymbolFilterKernel {
public:
    MOCK_METHOD(void, forceRepaintOfAllObjects, (), (override));
    MOCK_METHOD(void, updateViews, (), (override));
};

std::string filterText(const char* key) { return LanguageManager::getStr(key); }

// Reads in binary so that line ends are compared as they stand in the file. A file that cannot be
// opened gives an empty string, so existence needs a check of its own.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Answers the name input: a null name means Cancel, any other is typed and confirmed. `offered`
// receives the text the field held before typing. Only the pointer to the name is captured, so it
// must stay valid until the action runs, as a string literal does.
ScriptedDialogs::Action nameAnswer(const char* name, std::string* offered = nullptr) {
    return [name, offered](Dialog& input) {
        EXPECT_EQ(input.templateId(), SimpleInputDialog::IDD);
        if (offered) *offered = input.itemText(SimpleInputDialog::IDC_VALUE);
        if (!name) {
            input.sendCommand(IDCANCEL, Notify::Clicked);
            return;
        }
        input.setItemText(SimpleInputDialog::IDC_VALUE, name);
        input.sendCommand(IDOK, Notify::Clicked);
    };
}

// Keeps the order of the rows, so comparing with a vector checks the sorting along with the names.
std::vector<std::string> listed(ManageSymbolFiltersDialog& dialog) {
    std::vector<std::string> names;
    QWidget* list = dialog.item(ManageSymbolFiltersDialog::IDC_LIST);
    for (int i = 0; i < lists::count(list); ++i) names.push_back(lists::itemText(list, i));
    return names;
}

// Compares the whole text of a row, so a name that merely begins with the wanted one is not
// picked.
void selectName(ManageSymbolFiltersDialog& dialog, const std::string& name) {
    QWidget* list = dialog.item(ManageSymbolFiltersDialog::IDC_LIST);
    lists::setCurSel(list, lists::findStringExact(list, -1, name));
}

class SymbolFilterDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Everything in the folder is deleted before each test, so it must not be a folder with
        // filters worth keeping. It is created again because an ofstream makes a file but not its
        // folder.
        folder = symbolFilterFolder();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    fs::path folder;
    ScriptedMessageBoxes boxes;
    ::testing::StrictMock<MockSymbolFilterKernel> kernel;
};

} // namespace

TEST(SymbolFilterNameTest, RefusesNamesThatCannotBeAFileOfTheFolder) {
    // A name becomes a file name, so separators, control characters and the empty name are
    // refused. Two dots are refused wherever they stand, as in "x..y", while a single leading dot
    // and letters outside ASCII are accepted.
    const struct {
        const char* name;
        bool valid;
    } cases[] = {{"Havn", true},    {"Bøjer 2", true}, {"", false},    {"a/b", false}, {"a\\b", false},
                 {"..", false},     {"x..y", false},   {"tab\tx", false}, {"del\x7F", false}, {".skjult", true}};
    for (const auto& c : cases) EXPECT_EQ(isValidSymbolFilterName(c.name), c.valid) << c.name;
}

TEST_F(SymbolFilterDialogsTest, NewRefusesANameEqualButForCaseAndNeverEmptiesAFilter) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the dialog reads it.
    std::ofstream(folder / "Havn.psf") << "65, 66\n";
    ManageSymbolFiltersDialog dialog(kernel);
    std::string offered, offeredAgain, offeredThird;
    runDialog(
        dialog,
        [&] {
            EXPECT_EQ(listed(dialog), std::vector<std::string>{"Havn"});
            // The first New uses up three answers: "HAVN" clashes with Havn, "a/b" is no valid
            // name, and Cancel ends the asking. The second New takes the remaining "Sten" and
            // creates the filter.
            dialog.sendCommand(ManageSymbolFiltersDialog::IDC_NEW, Notify::Clicked);
            dialog.sendCommand(ManageSymbolFiltersDialog::IDC_NEW, Notify::Clicked);
            EXPECT_EQ(listed(dialog), (std::vector<std::string>{"Havn", "Sten"}));
            dialog.endDialog(IDOK);
        },
        {nameAnswer("HAVN", &offered), nameAnswer("a/b", &offeredAgain), nameAnswer(nullptr, &offeredThird),
         nameAnswer("Sten")});
    EXPECT_EQ(offered, "nyt symbol filter");
    EXPECT_EQ(offeredAgain, "HAVN");  // asked again holding the name just entered
    EXPECT_EQ(offeredThird, "a/b");
    // One box for each refused name; neither Cancel nor the accepted name shows any.
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, filterText("str_MANAGESYMBOLFILTERDLG_MSG_2") + " \"HAVN\"\n");
    EXPECT_EQ(boxes.boxes()[0].caption, "Fejl");
    EXPECT_EQ(boxes.boxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes.boxes()[1].text, filterText("str_MANAGESYMBOLFILTERDLG_BAD_NAME") + " \"a/b\"");
    // The existing file must still hold its rule, since creating a file of that name anew would
    // have emptied it.
    EXPECT_EQ(fileText(folder / "Havn.psf"), "65, 66\n");
    EXPECT_TRUE(fs::exists(folder / "Sten.psf"));
    EXPECT_EQ(fs::file_size(folder / "Sten.psf"), 0u);
    // Tells the two spellings apart only on a file system that is case sensitive; elsewhere
    // Havn.psf would answer to this name as well.
    EXPECT_FALSE(fs::exists(folder / "HAVN.psf"));
}

TEST_F(SymbolFilterDialogsTest, DeleteAsksAndRemovesTheFile) {
    std::ofstream(folder / "Havn.psf") << "65, 66\n";
    std::ofstream(folder / "Sten.psf") << "";
    ManageSymbolFiltersDialog dialog(kernel);
    runDialog(dialog, [&] {
        // Nothing is selected yet, so Delete, Run and Edit are closed after the idle pass.
        dialog.kickIdle();
        EXPECT_FALSE(dialog.isItemEnabled(ManageSymbolFiltersDialog::IDC_DELETE));
        EXPECT_FALSE(dialog.isItemEnabled(ManageSymbolFiltersDialog::IDC_RUN));
        EXPECT_FALSE(dialog.isItemEnabled(ManageSymbolFiltersDialog::IDC_EDIT));
        selectName(dialog, "Havn");
        dialog.kickIdle();
        EXPECT_TRUE(dialog.isItemEnabled(ManageSymbolFiltersDialog::IDC_DELETE));
        EXPECT_TRUE(dialog.isItemEnabled(ManageSymbolFiltersDialog::IDC_RUN));
        EXPECT_TRUE(dialog.isItemEnabled(ManageSymbolFiltersDialog::IDC_EDIT));
        // Each answer is queued right before its command: No must leave the file in place, and
        // only Yes removes it and its row.
        boxes.push(IDNO);
        dialog.sendCommand(ManageSymbolFiltersDialog::IDC_DELETE, Notify::Clicked);
        EXPECT_TRUE(fs::exists(folder / "Havn.psf"));
        boxes.push(IDYES);
        dialog.sendCommand(ManageSymbolFiltersDialog::IDC_DELETE, Notify::Clicked);
        EXPECT_FALSE(fs::exists(folder / "Havn.psf"));
        EXPECT_EQ(listed(dialog), std::vector<std::string>{"Sten"});
        dialog.endDialog(IDOK);
    });
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, filterText("str_MANAGESYMBOLFILTERDLG_MSG_1") + " \"Havn\" ?");
    EXPECT_EQ(boxes.boxes()[0].type, MB_YESNO | MB_DEFBUTTON2);
}

TEST_F(SymbolFilterDialogsTest, EditOpensTheFileInTheEditorAndWritesItBackOnlyOnOK) {
    // The file is written afresh in each round, so both start with one rule and differ only in the
    // button that closes the editor.
    for (const int close : {IDCANCEL, IDOK}) {
        std::ofstream(folder / "Havn.psf") << "65, 66\n";
        ManageSymbolFiltersDialog dialog(kernel);
        std::string shownName;
        std::size_t shownRules = 0;
        runDialog(
            dialog,
            [&] {
                selectName(dialog, "Havn");
                dialog.sendCommand(ManageSymbolFiltersDialog::IDC_EDIT, Notify::Clicked);
                // The editor runs to its end inside the Edit command, so this line is reached only
                // when it has closed.
                dialog.endDialog(IDOK);
            },
            {[&](Dialog& opened) {
                 ASSERT_EQ(opened.templateId(), SymbolFilterDialog::IDD);
                 auto& editor = static_cast<SymbolFilterDialog&>(opened);
                 shownName = editor.itemText(SymbolFilterDialog::IDC_NAME);
                 shownRules = static_cast<std::size_t>(lists::count(editor.item(SymbolFilterDialog::IDC_LIST)));
                 // The rule is removed in both rounds. With Cancel it must still be in the file,
                 // with OK it must be gone.
                 lists::setCurSel(editor.item(SymbolFilterDialog::IDC_LIST), 0);
                 editor.sendCommand(SymbolFilterDialog::IDC_REMOVE, Notify::Clicked);
                 editor.sendCommand(close, Notify::Clicked);
             }});
        EXPECT_EQ(shownName, "Havn");
        EXPECT_EQ(shownRules, 1u);
        SymbolFilter stored("Havn");
        // A file that could not be read must not pass for an empty filter, so reading has to
        // succeed before isEmpty means anything.
        ASSERT_TRUE(stored.read((folder / "Havn.psf").string()));
        EXPECT_EQ(stored.isEmpty(), close == IDOK) << close;
    }
}

// A filter file whose extension is written in capitals is the filter all the
// same: it is edited in place, not beside a new empty one, and deleted.
TEST_F(SymbolFilterDialogsTest, AFilterWhoseExtensionDiffersInCaseIsEditedAndDeleted) {
    std::ofstream(folder / "Havn.PSF") << "65, 66\n";
    ManageSymbolFiltersDialog dialog(kernel);
    std::size_t shownRules = 0;
    runDialog(
        dialog,
        [&] {
            EXPECT_EQ(listed(dialog), std::vector<std::string>{"Havn"});
            selectName(dialog, "Havn");
            dialog.sendCommand(ManageSymbolFiltersDialog::IDC_EDIT, Notify::Clicked);
            // A lower-case file beside the capital one would mean that Edit had built the path
            // from the name instead of using the file found.
            EXPECT_FALSE(fs::exists(folder / "Havn.psf"));
            SymbolFilter stored("Havn");
            EXPECT_TRUE(stored.read((folder / "Havn.PSF").string()));
            EXPECT_TRUE(stored.isEmpty()) << "the rule removed in the editor is gone from the file";
            boxes.push(IDYES);
            dialog.sendCommand(ManageSymbolFiltersDialog::IDC_DELETE, Notify::Clicked);
            EXPECT_TRUE(listed(dialog).empty());
            dialog.endDialog(IDOK);
        },
        {[&](Dialog& opened) {
            ASSERT_EQ(opened.templateId(), SymbolFilterDialog::IDD);
            auto& editor = static_cast<SymbolFilterDialog&>(opened);
            // One rule shows that the editor was filled from Havn.PSF; a filter started anew would
            // show none.
            shownRules = static_cast<std::size_t>(lists::count(editor.item(SymbolFilterDialog::IDC_LIST)));
            lists::setCurSel(editor.item(SymbolFilterDialog::IDC_LIST), 0);
            editor.sendCommand(SymbolFilterDialog::IDC_REMOVE, Notify::Clicked);
            editor.sendCommand(IDOK, Notify::Clicked);
        }});
    EXPECT_EQ(shownRules, 1u);
    // The list being empty is not enough: the file with the capital extension has to be gone from
    // the folder too.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(SymbolFilterDialogsTest, ARunChangesThePointsOfTheChosenMapsAndRepaints) {
    // The store is restarted so that the chooser offers just the three maps made below, which the
    // check of `offeredMaps` relies on.
    fastplot_test::restartStore();
    std::vector<std::pair<std::string, std::int32_t>> points;
    for (const char* name : {"Alfa", "Bravo", "Charlie"}) {
        FastPlotDB::createNewMap(name, 0);
        FastPoint point;
        point.setPosition(GeoPos(56.0, 8.0));
        point.attributes.symbolActive = true;
        point.attributes.symbol = 65;
        point.attributes.symbolColor = ColorRGBA(10, 20, 30, 200);
        ASSERT_TRUE(FastPlotDB::addFastPoint(name, point));
        // The id is read after addFastPoint, so that it is the one under which the point can be
        // fetched again.
        points.emplace_back(name, point.getId());
    }
    SymbolFilter filter("Bøjer");
    SymbolFilterRule rule;
    // Turns symbol 65 into 66 and gives it the exact colour 0x0000FF, which is red because a
    // COLORREF keeps red in the low byte. The from colour is left at its default, and the points
    // with colour (10, 20, 30) match it.
    rule.fromSymbol = 65;
    rule.toSymbol = 66;
    rule.toColorKind = SymbolFilterRule::ExactColor;
    rule.toColor = 0x0000FF;
    filter.addRule(rule);
    ASSERT_TRUE(filter.write((folder / "Bøjer.psf").string()));

    // Two maps are changed but one repaint and one view update are expected, so they belong to the
    // run as a whole and not to each map. Expectations have to be set before the calls happen.
    EXPECT_CALL(kernel, forceRepaintOfAllObjects()).Times(1);
    EXPECT_CALL(kernel, updateViews()).Times(1);
    ManageSymbolFiltersDialog dialog(kernel);
    std::vector<std::string> offeredMaps;
    // Answers the question whether the filter should be run.
    boxes.push(IDYES);
    runDialog(
        dialog,
        [&] {
            selectName(dialog, "Bøjer");
            dialog.sendCommand(ManageSymbolFiltersDialog::IDC_RUN, Notify::Clicked);
            dialog.endDialog(IDOK);
        },
        {[&](Dialog& chooser) {
            ASSERT_EQ(chooser.templateId(), MultiSelectDialog::IDD);
            EXPECT_EQ(chooser.caption(), "Vælg Bruger Kort til Symbol Filter");
            QWidget* list = chooser.item(MultiSelectDialog::IDC_LIST);
            for (int i = 0; i < lists::count(list); ++i) offeredMaps.push_back(lists::itemText(list, i));
            lists::setSel(list, lists::findStringExact(list, -1, "Alfa"), true);
            lists::setSel(list, lists::findStringExact(list, -1, "Charlie"), true);
            // The rows are selected from code, so the change is announced the way a click by the
            // user would do it before OK is sent.
            chooser.sendCommand(MultiSelectDialog::IDC_LIST, Notify::SelChange);
            chooser.sendCommand(IDOK, Notify::Clicked);
        }});
    // The order in which the maps are offered is not part of this test, so it is evened out first.
    std::sort(offeredMaps.begin(), offeredMaps.end());
    EXPECT_EQ(offeredMaps, (std::vector<std::string>{"Alfa", "Bravo", "Charlie"}));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, filterText("str_MANAGESYMBOLFILTERDLG_MSG_3_1") + " \"Bøjer\" " +
                                         filterText("str_MANAGESYMBOLFILTERDLG_MSG_3_2"));
    // In the order of `points`: Alfa and Charlie were chosen and change to 66, while Bravo was
    // offered but not chosen and keeps 65.
    const int expectedSymbol[] = {66, 65, 66};
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Fetched from the store again, so the check covers what was saved and not the objects
        // made above.
        const std::unique_ptr<FastPoint> stored = FastPlotDB::getFastPoint(points[i].first, points[i].second);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->attributes.symbol, expectedSymbol[i]) << points[i].first;
        if (expectedSymbol[i] == 66) {
            EXPECT_EQ(stored->attributes.symbolColor.red, 255);
            EXPECT_EQ(stored->attributes.symbolColor.alpha, 200);  // the point keeps its alpha
        }
    }
}

TEST_F(SymbolFilterDialogsTest, TheRuleDialogSnapsToThePaletteAndHidesSwatchesOfAnyColour) {
    // The arguments are symbol, colour kind and colour, first of the from side and then of the to
    // side. The from side starts with kind 0 and still carries a colour, which matters as soon as
    // its kind is changed.
    ModifySymbolFilterEntryDialog dialog(65, 0, 0x0A0AFA /* red 250, green 10, blue 10 */, 66, 2, 0x00FF00);
    ScriptedColorDialogs colours;
    // Serves the RGB swatch of the to side; the DOS swatch opens a dialog of its own, answered by
    // the first action below.
    colours.push(std::optional<COLORREF>(0x123456));
    int dosPreset = -1;
    runDialog(
        dialog,
        [&] {
            EXPECT_EQ(dialog.buttonCheck(ModifySymbolFilterEntryDialog::IDC_FROM_ANY), 1);
            EXPECT_EQ(dialog.buttonCheck(ModifySymbolFilterEntryDialog::IDC_TO_RGB), 1);
            // Swatches are shown and hidden on the idle pass, so it has to run before each check
            // of visibility.
            dialog.kickIdle();
            EXPECT_FALSE(dialog.isItemVisible(ModifySymbolFilterEntryDialog::IDC_FROM_COLOR));
            EXPECT_TRUE(dialog.isItemVisible(ModifySymbolFilterEntryDialog::IDC_TO_COLOR));
            // The DOS kind moves the colour to the palette's red.
            dialog.setButtonCheck(ModifySymbolFilterEntryDialog::IDC_FROM_DOS, 1);
            dialog.sendCommand(ModifySymbolFilterEntryDialog::IDC_FROM_DOS, Notify::Clicked);
            EXPECT_EQ(dialog.fromColorKind, 1);
            // Red 250, green 10, blue 10 becomes the palette entry with red 252, green 20, blue
            // 20. Choosing the kind is enough to move the stored colour; the swatch has not been
            // opened yet.
            EXPECT_EQ(dialog.fromColor, 0x1414FCu);
            dialog.kickIdle();
            EXPECT_TRUE(dialog.isItemVisible(ModifySymbolFilterEntryDialog::IDC_FROM_COLOR));
            // The DOS swatch opens the palette at the nearest index.
            dialog.sendCommand(ModifySymbolFilterEntryDialog::IDC_FROM_COLOR, Notify::Clicked);
            EXPECT_EQ(dialog.fromColor, dosColorToRgb(2));
            // Any colour hides the swatch and keeps the value.
            dialog.sendCommand(ModifySymbolFilterEntryDialog::IDC_FROM_ANY, Notify::Clicked);
            dialog.kickIdle();
            EXPECT_EQ(dialog.fromColorKind, 0);
            EXPECT_FALSE(dialog.isItemVisible(ModifySymbolFilterEntryDialog::IDC_FROM_COLOR));
            EXPECT_EQ(dialog.fromColor, dosColorToRgb(2));
            // The RGB swatch opens the system's colour chooser.
            dialog.sendCommand(ModifySymbolFilterEntryDialog::IDC_TO_COLOR, Notify::Clicked);
            EXPECT_EQ(dialog.toColor, 0x123456u);
            // The symbol button opens the symbol chooser.
            dialog.sendCommand(ModifySymbolFilterEntryDialog::IDC_TO_SYMBOL, Notify::Clicked);
            // The scripted chooser selects row 70, and the row number is the symbol code.
            EXPECT_EQ(dialog.toSymbol, 70);
            dialog.sendCommand(IDOK, Notify::Clicked);
        },
        {[&](Dialog& palette) {
             ASSERT_EQ(palette.templateId(), DosColorDialog::IDD);
             dosPreset = static_cast<DosColorDialog&>(palette).getColorIndex();
             // Swatch ids follow on from the first one by palette index, so this clicks index 2,
             // the colour expected from dosColorToRgb(2).
             palette.sendCommand(DosColorDialog::IDC_FIRST_SWATCH + 2, Notify::Clicked);
             palette.sendCommand(IDOK, Notify::Clicked);
         },
         [&](Dialog& symbols) {
             ASSERT_EQ(symbols.templateId(), PointOffsetDialog::IDD);
             EXPECT_EQ(static_cast<PointOffsetDialog&>(symbols).getSelectedSymbol(), 66);
             auto* list = symbols.itemAs<QListWidget>(PointOffsetDialog::IDC_SYMBOLS);
             // The chooser opens with 66 selected, so that selection is dropped first and 70 is
             // the only one left when OK reads it.
             list->clearSelection();
             list->item(70)->setSelected(true);
             symbols.sendCommand(IDOK, Notify::Clicked);
         }});
    // The palette opened on index 4, the entry of the snapped red, before swatch 2 was clicked.
    EXPECT_EQ(dosPreset, 4);
    // The system chooser was opened once and was given the old to colour, not the one picked in
    // it.
    EXPECT_EQ(colours.presets(), std::vector<COLORREF>{0x00FF00});
}
