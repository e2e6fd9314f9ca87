#include "Cmntmax/CMNTMaxObjectInfoDlg.h"

#include "CMapTestWorld.h"
#include "ChartViewDialogs/DialogTestSupport.h"
#include "Cmntmax/CMNTMaxPresLib.h"
#include "platform/Clock.h"
#include "platform/dialogs/Controls.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <cfloat>

using namespace cmap;
using namespace cmaptest;
using namespace zelvo::platform;
using zelvo::test::runDialog;
using D = CMNTMaxObjectInfoDlg;

namespace {

constexpr RECT kInfoClient{0, 0, 400, 300};

// The list is flat: an attribute's name and its value are separate entries in turn, so one
// attribute adds two lines.
std::vector<std::string> listLines(D& dialog) {
    std::vector<std::string> lines;
    QWidget* list = dialog.item(D::IDC_ATTRIBUTES);
    for (int i = 0; i < lists::count(list); ++i) lines.push_back(lists::itemText(list, i));
    return lines;
}

// An automation date of the day and time with the mask in its milliseconds.
double dateWithMask(double day, int hours, int minutes, int mask) {
    // The mask travels as milliseconds, too small to alter the minute shown. For 13:45 and mask 8
    // the fraction is (49500 + 0.008) / 86400.
    return day + (hours * 3600.0 + minutes * 60.0 + mask / 1000.0) / 86400.0;
}

} // namespace

TEST(CMNTMaxObjectInfoDlgTest, ValuesAreShownByTheirKind) {
    fake::FakeCMapComponents components;
    // The texts are keyed by attribute and value. Attribute 75 has texts for 3 and 4 alone, so 9
    // has to fall back to its number.
    components.valueTexts = {{{75, 3}, "red"}, {{75, 4}, "green"}};
    ScopedComponents installed(components);
    std::shared_ptr<SystemObject> system;
    components.createSystem(system);
    std::shared_ptr<Dictionary> dictionary;
    system->dictionary(dictionary);
    struct Case {
        Variant value;
        const char* text;
    };
    // The largest value of a signed or floating type stands for unknown, as does 0 in an unsigned
    // byte or list element. Lists are formatted element by element: 3, 4, 9 gives red, green and
    // the bare 9. An empty string, an empty list and a value of no type have nothing to format and
    // share one text.
    const Case cases[] = {
        {std::int16_t{-12}, "-12"},
        {std::int16_t{0x7FFF}, "<unknown>"},
        {std::int32_t{70000}, "70000"},
        {std::uint32_t{5}, "5"},
        {2.5f, "2.500"},
        {FLT_MAX, "<unknown>"},
        {-1.0 / 3.0, "-0.333"},
        {DBL_MAX, "<unknown>"},
        {std::string("Fl(3)G.10s"), "Fl(3)G.10s"},
        {std::string(), "Unprintable value"},
        {std::int8_t{-5}, "-5"},
        {std::int8_t{127}, "<unknown>"},
        {std::uint8_t{3}, "red"},
        {std::uint8_t{0}, "<unknown>"},
        {std::uint16_t{9}, "9"},
        {std::vector<std::uint8_t>{3, 4, 9}, "red,green,9"},
        {std::vector<std::uint16_t>{0, 4}, "<unknown>,green"},
        {std::vector<std::uint8_t>{}, "Unprintable value"},
        {std::monostate{}, "Unprintable value"},
        {AutomationDate{dateWithMask(45000.0, 13, 45, 0)}, "15.03.2023 13:45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(D::formatAttributeValue(c.value, 75, dictionary.get(), nullptr), c.text);
    }
}

TEST(CMNTMaxObjectInfoDlgTest, DatesHideTheirUnknownParts) {
    struct Case {
        double date;
        const char* text;
    };
    // Bit 8 hides the day, 16 and 32 together the month and year, and 4 and 2 together the time.
    // Day 0 is 30.12.1899, so 2 is 01.01.1900. In a negative date the fraction still counts
    // forward from midnight: -1.25 is day -1, 29.12.1899, plus a quarter day, 06:00. A day number
    // beyond the calendar reads as unknown.
    const Case cases[] = {
        {dateWithMask(45000.0, 13, 45, 0), "15.03.2023 13:45"},
        {dateWithMask(45000.0, 13, 45, 8), "--.03.2023 13:45"},
        {dateWithMask(45000.0, 13, 45, 16 | 32), "15.--.---- 13:45"},
        {dateWithMask(45000.0, 13, 45, 4 | 2), "15.03.2023 --:--"},
        {dateWithMask(2.0, 0, 0, 0), "01.01.1900 00:00"},
        {-1.25, "29.12.1899 06:00"},
        {1e12, "<unknown>"},
    };
    for (const Case& c : cases) EXPECT_EQ(D::formatDate(c.date), c.text) << c.date;
}

TEST(CMNTMaxObjectInfoDlgTest, TheTreeShowsEachObjectOnceAndTheSelectedObjectsAttributes) {
    CMapWorld world;
    ScopedClockOverride clock(5000);
    world.components.classTexts = {{75, "Light"}};
    world.components.formatterClassTexts = {{43, "Depth contour"}};
    world.components.attributeNames = {{174, "Value of depth contour"}};
    world.components.valueTexts = {{{75, 1}, "white"}};
    auto light = world.addChartObject(1, 75);
    // Attribute 75 has a value text but no name, so its number serves as the name. The entry with
    // id -1 must not reach the list.
    light->attributeList = {{75, std::vector<std::uint8_t>{1}}, {-1, std::int32_t{0}}, {178, 12.0f}};
    auto contour = world.addChartObject(2, 43);
    contour->attributeList = {{174, 10.0}};
    auto structure = std::make_shared<fake::FakeChartObject>();
    structure->objectId = fake::objectGuid(3);
    structure->code = 5;
    // The structure is not among the objects at the point; it can be reached only through its id
    // in the light's relations.
    world.components.knownObjects = {structure};
    light->related[0] = {fake::objectGuid(3), fake::objectGuid(2)};
    // This relation points back to the light and closes a loop, which would repeat without end if
    // shown objects were not remembered.
    structure->related[1] = {fake::objectGuid(1)};
    auto mark = std::make_shared<fake::FakeChartObject>();
    mark->objectId = fake::objectGuid(9);
    mark->code = 300;
    world.components.marinerObjects = {mark};

    CMNTMaxPresLib library("SOFTWARE\\Zelvo\\Zelvo-C III\\MapView", nullptr, 300, 300);
    D dialog(&library, kInfoClient, QPoint(200, 150));
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.caption(), "Object info");
        TreeControl* tree = dialog.tree();
        ASSERT_NE(tree, nullptr);
        const std::vector<TreeControl::Handle> roots = tree->getChildItems(nullptr);
        ASSERT_EQ(roots.size(), 2u) << "the contour appears below the light, not again as a root";
        EXPECT_EQ(tree->getItemText(roots[0]), "Light");
        EXPECT_EQ(tree->getItemText(roots[1]), "300");
        const std::vector<TreeControl::Handle> below = tree->getChildItems(roots[0]);
        ASSERT_EQ(below.size(), 2u);
        EXPECT_EQ(tree->getItemText(below[0]), "5");
        EXPECT_EQ(tree->getItemText(below[1]), "Depth contour");
        EXPECT_TRUE(tree->getChildItems(below[0]).empty()) << "the light is not repeated";
        // The ids are held in tree order: the light, its two related objects as the relation lists
        // them, then the mariner object.
        EXPECT_EQ(dialog.heldIds(), (std::vector<Guid>{fake::objectGuid(1), fake::objectGuid(3), fake::objectGuid(2),
                                                       fake::objectGuid(9)}));
        EXPECT_EQ(tree->getSelectedItem(), roots[0]);
        EXPECT_EQ(listLines(dialog), (std::vector<std::string>{"75", "white", "178", "12.000"}));
        // Selecting the contour must replace the light's lines rather than add to them.
        tree->setCurrentItem(below[1]);
        EXPECT_EQ(listLines(dialog), (std::vector<std::string>{"Value of depth contour", "10.000"}));
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
}

TEST(CMNTMaxObjectInfoDlgTest, EmptySeaShowsAnEmptyTreeAndList) {
    CMapWorld world;
    CMNTMaxPresLib library("SOFTWARE\\Zelvo\\Zelvo-C III\\MapView", nullptr, 300, 300);
    D dialog(&library, kInfoClient, QPoint(20, 20));
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.tree()->getCount(), 0);
        EXPECT_TRUE(listLines(dialog).empty());
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
}

TEST(CMNTMaxObjectInfoDlgTest, TheListSitsAboveTheTreeEachHalfTheHeight) {
    // The layout needs no chart objects, so the dialog is opened without a library.
    D dialog(nullptr, kInfoClient, QPoint());
    runDialog(dialog, [&] {
        dialog.window()->resize(412, 424);
        const QRect list = dialog.item(D::IDC_ATTRIBUTES)->geometry();
        const QRect tree = dialog.item(D::IDC_TREE)->geometry();
        EXPECT_EQ(list.topLeft(), QPoint(6, 6));
        // The expected sizes come from the window's real size, in case the resize is not granted
        // exactly. At 412 x 424 both controls are 400 x 200, the list starts at y = 6 and the tree
        // at y = 212.
        EXPECT_EQ(list.width(), dialog.window()->width() - 12);
        EXPECT_EQ(list.height(), (dialog.window()->height() - 24) / 2);
        EXPECT_EQ(tree.topLeft(), QPoint(6, list.height() + 12));
        EXPECT_EQ(tree.size(), list.size());
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
}
