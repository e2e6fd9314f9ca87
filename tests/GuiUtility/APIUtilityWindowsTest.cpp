/*
 * Tests the geometry, window placement, menu, column width and clipboard helpers against real Qt
 * objects and the settings store. Placement tests write or save the four edges of a rectangle
 * under a key, restore them onto a window and compare what the window then reports. The store
 * outlives a single window, so tests work under keys of their own, built from kKey, and clear or
 * overwrite the values they depend on. Right and bottom edges lie one past the last pixel, in the
 * rectangles as in the store. Events are processed after showing a window where its final frame
 * matters.
 */
#include "GuiUtility/APIUtility.h"

#include "Registry/Registry.h"
#include "platform/SettingsStore.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/ListViewControl.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

TEST(APIUtilityGeometry, DistancesAreCapped) {
    // 32768 squared twice is 2147483648, one more than an int holds, so the result stops at
    // 2147483647.
    EXPECT_EQ(APIUtility::pointDistanceSq({0, 0}, {32768, 32768}), 2147483647);
    // The root is taken of the capped square: 46340.95, cut to 46340.
    EXPECT_EQ(APIUtility::pointDistance({0, 0}, {32768, 32768}), 46340);
    EXPECT_EQ(APIUtility::pointDistanceSq({0, 0}, {3, 4}), 25);
    EXPECT_EQ(APIUtility::pointDistance({0, 0}, {3, 4}), 5);
    // The nearest point is (5, 0), inside the segment, so only the height counts: 3 squared is 9.
    EXPECT_EQ(APIUtility::distanceToSegmentSq({0, 0}, {10, 0}, {5, 3}), 9);
    // Beyond the end the nearest point is the end itself, (10, 0): 9 + 16 = 25.
    EXPECT_EQ(APIUtility::distanceToSegmentSq({0, 0}, {10, 0}, {13, 4}), 25);
    // A segment of no length is treated as a point, and 100000 squared is capped as well.
    EXPECT_EQ(APIUtility::distanceToSegmentSq({0, 0}, {0, 0}, {100000, 0}), 2147483647);
}

TEST(APIUtilityGeometry, ClipSegmentToRect) {
    const RECT rect{100, 100, 200, 200};
    struct Case {
        POINT a, b;
        bool inside;
        // The clipped ends; they are compared only when inside is true.
        POINT ca, cb;
    };
    const Case cases[] = {
        {{50, 150}, {250, 150}, true, {100, 150}, {200, 150}},
        {{10, 10}, {50, 180}, false, {}, {}},                   // wholly left
        {{120, 130}, {180, 170}, true, {120, 130}, {180, 170}}, // inside: unchanged
        {{150, 50}, {150, 250}, true, {150, 100}, {150, 200}},
        {{50, 300}, {60, 300}, false, {}, {}},                  // parallel outside
    };
    for (const Case& c : cases) {
        // The call rewrites both points, so it works on copies and leaves the table entry as it
        // is.
        POINT a = c.a, b = c.b;
        EXPECT_EQ(APIUtility::clipSegmentToRect(a, b, rect), c.inside);
        if (c.inside) {
            EXPECT_EQ(a, c.ca);
            EXPECT_EQ(b, c.cb);
        }
    }
}

// With margins of 10 the allowed range is 10 to 90, so 5 becomes 10 and 95 becomes 90. In the
// narrow rectangle a margin of 8 asks for at least 8 but at most 10 - 8 = 2, and the upper bound
// is what remains.
TEST(APIUtilityGeometry, ClampPointToRect) {
    const RECT rect{0, 0, 100, 100};
    EXPECT_EQ(APIUtility::clampPointToRect({5, 5}, rect, 10, 10), (POINT{10, 10}));
    EXPECT_EQ(APIUtility::clampPointToRect({95, 95}, rect, 10, 10), (POINT{90, 90}));
    EXPECT_EQ(APIUtility::clampPointToRect({50, 50}, rect, 10, 10), (POINT{50, 50}));
    // Narrower than the margins: the right and bottom bounds win.
    EXPECT_EQ(APIUtility::clampPointToRect({5, 5}, RECT{0, 0, 10, 10}, 8, 8), (POINT{2, 2}));
}

// The two points only define a line, which is extended to the rectangle's edges in both
// directions. From (10, 10) to (20, 30) it climbs 2 for each 1 across, so it meets y = 0 at x = 5
// and y = 100 at x = 55. Swapping the points swaps the results, so the first result is the one on
// the first point's side.
TEST(APIUtilityGeometry, IntersectLineWithRectKeepsTheDirection) {
    const RECT rect{0, 0, 100, 100};
    struct Case {
        POINT a, b;
        bool hit;
        POINT ra, rb;
    };
    const Case cases[] = {
        {{10, 50}, {20, 50}, true, {0, 50}, {100, 50}},
        {{20, 50}, {10, 50}, true, {100, 50}, {0, 50}},
        {{50, 10}, {50, 20}, true, {50, 0}, {50, 100}},
        {{50, 20}, {50, 10}, true, {50, 100}, {50, 0}},
        {{10, 10}, {20, 30}, true, {5, 0}, {55, 100}},
        {{20, 30}, {10, 10}, true, {55, 100}, {5, 0}},
        {{0, 200}, {10, 210}, false, {}, {}},
        {{150, 10}, {150, 20}, false, {}, {}},
        {{10, 10}, {20, 20}, true, {0, 0}, {100, 100}},  // through two corners
        {{30, 30}, {20, 20}, true, {100, 100}, {0, 0}},
        // Nearly horizontal and nearly vertical: both crossings share one coordinate.
        {{0, 50}, {100000, 51}, true, {0, 50}, {100, 50}},
        {{100000, 51}, {0, 50}, true, {100, 50}, {0, 50}},
        {{50, 0}, {51, 100000}, true, {50, 0}, {50, 100}},
        {{51, 100000}, {50, 0}, true, {50, 100}, {50, 0}},
    };
    for (const Case& c : cases) {
        // Overwritten by the call; the failure texts below print the original point from the
        // table.
        POINT a = c.a, b = c.b;
        EXPECT_EQ(APIUtility::intersectLineWithRect(a, b, rect), c.hit) << c.a.x << "," << c.a.y;
        if (c.hit) {
            EXPECT_EQ(a, c.ra) << c.a.x << "," << c.a.y;
            EXPECT_EQ(b, c.rb) << c.a.x << "," << c.a.y;
        }
    }
}

// GoogleTest looks for a PrintTo overload when it prints a value, so a failed comparison can show
// the four edges instead of raw bytes.
void PrintTo(const RECT& r, std::ostream* out) {
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {
// Tests below add their own ending to this key, so that one test's stored values do not reach
// another.
const std::string kKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\Placement Test";

QRect screenArea() { return QGuiApplication::primaryScreen()->geometry(); }
} // namespace

TEST(APIUtilityWindows, PlacementRoundTripAndMonitorChecks) {
    // Values left by an earlier run would move the window, and the first check needs an empty
    // store.
    ASSERT_TRUE(zelvo::platform::SettingsStore::instance().deleteKey(kKey));
    QWidget window;
    window.setGeometry(40, 50, 200, 100);
    window.show();
    // Without stored values the window stays on its own rectangle.
    const RECT start = APIUtility::windowRect(&window);
    APIUtility::restoreWindowPlacement(&window, kKey, true, true);
    EXPECT_EQ(APIUtility::windowRect(&window), start);

    APIUtility::moveWindow(&window, RECT{60, 70, 360, 270});
    APIUtility::saveWindowPlacement(&window, kKey);
    int right = 0;
    ASSERT_TRUE(readRegistryInt(kKey, "right", right));
    // The edge itself is stored, 360, not the width of 300.
    EXPECT_EQ(right, 360);
    // Moved away first, so that the restore has something to put right.
    APIUtility::moveWindow(&window, start);
    APIUtility::restoreWindowPlacement(&window, kKey, true, true);
    EXPECT_EQ(APIUtility::windowRect(&window), (RECT{60, 70, 360, 270}));
    // Without restoring the size only the position is taken.
    APIUtility::moveWindow(&window, RECT{0, 0, 100, 50});
    // The stored corner (60, 70) plus the window's own 100 by 50 gives (160, 120).
    APIUtility::restoreWindowPlacement(&window, kKey, true, false);
    EXPECT_EQ(APIUtility::windowRect(&window), (RECT{60, 70, 160, 120}));

    // A rectangle hanging over the monitor's right and bottom edges is pulled in.
    const QRect area = screenArea();
    // QRect::right() is the last pixel inside, one less than the edge the RECT needs, so the edge
    // is computed from the width.
    const int areaRight = area.left() + area.width();
    const int areaBottom = area.top() + area.height();
    // A rectangle of 200 by 100 that hangs over by 50 and 30. It must be shifted by that much, not
    // cut, so its size stays.
    writeRegistryInt(kKey, "left", areaRight - 150);
    writeRegistryInt(kKey, "top", areaBottom - 70);
    writeRegistryInt(kKey, "right", areaRight + 50);
    writeRegistryInt(kKey, "bottom", areaBottom + 30);
    APIUtility::restoreWindowPlacement(&window, kKey, true, true);
    EXPECT_EQ(APIUtility::windowRect(&window), (RECT{areaRight - 200, areaBottom - 100, areaRight, areaBottom}));

    // A rectangle on a monitor that no longer exists: the window is centred instead.
    writeRegistryInt(kKey, "left", areaRight + 1000);
    writeRegistryInt(kKey, "top", 10);
    writeRegistryInt(kKey, "right", areaRight + 1200);
    writeRegistryInt(kKey, "bottom", 110);
    APIUtility::restoreWindowPlacement(&window, kKey, true, true);
    const RECT centred = APIUtility::windowRect(&window);
    // Halving whole numbers can be off by a pixel, hence the tolerance.
    EXPECT_NEAR((centred.left + centred.right) / 2, area.center().x(), 2);
    EXPECT_EQ(centred.right - centred.left, 200);  // centring keeps the size
}

namespace {

// A modal dialog that restores its place as it opens and stores it as it closes.
class RememberingDialog : public zelvo::platform::Dialog {
public:
    RememberingDialog(QWidget* owner, std::string key, bool restoreSize)
        : Dialog(dialogTemplate(), owner), key(std::move(key)), restoreSize(restoreSize) {}

private:
    // Static, because the constructor calls it for the base class argument, before the object
    // itself exists.
    static zelvo::platform::DialogResource dialogTemplate() {
        zelvo::platform::DialogResource r;
        r.id = 700;
        r.caption = "Remembering";
        r.cx = 120;
        r.cy = 80;
        r.controls = {{IDOK, zelvo::platform::ControlKind::DefPushButton, 10, 60, 50, 14, "OK"}};
        return r;
    }
    // The window is placed first and the base initialisation follows; its result is passed on
    // unchanged.
    bool onInitDialog() override {
        APIUtility::restoreWindowPlacement(window(), key, true, restoreSize);
        return Dialog::onInitDialog();
    }
    // Reads the window's rectangle, so it has to run while the window still exists. The test looks
    // at the stored values once doModal has returned.
    void onDestroy() override { APIUtility::saveWindowPlacement(window(), key); }

    std::string key;
    bool restoreSize;
};

} // namespace

// With nothing stored a dialog opens centred over its owner, not in the screen's
// top-left corner over the owner's menu bar, and that place is what it stores.
TEST(APIUtilityWindows, ADialogWithNothingStoredOpensCentredOverItsOwnerAndStoresThatPlace) {
    QWidget owner;
    owner.setGeometry(300, 200, 800, 600);
    owner.show();
    // Lets the owner's showing take effect before its frame is measured.
    QCoreApplication::processEvents();
    const QPoint ownerCentre = owner.frameGeometry().center();
    for (const bool restoreSize : {true, false}) {
        SCOPED_TRACE(restoreSize ? "with its size" : "position only");
        const std::string key = kKey + (restoreSize ? " centred sized" : " centred");
        ASSERT_TRUE(zelvo::platform::SettingsStore::instance().deleteKey(key));
        RememberingDialog dialog(&owner, key, restoreSize);
        zelvo::platform::ScriptedDialogs script;
        QRect seen;
        // Queued before doModal, which would otherwise wait for a user. The step notes the frame
        // while the dialog is open and then closes it.
        script.push([&](zelvo::platform::Dialog& d) {
            seen = d.window()->frameGeometry();
            d.endDialog(IDOK);
        });
        dialog.doModal();
        EXPECT_NEAR(seen.center().x(), ownerCentre.x(), 2);
        EXPECT_NEAR(seen.center().y(), ownerCentre.y(), 2);
        int left = -1, top = -1;
        ASSERT_TRUE(readRegistryInt(key, "left", left));
        ASSERT_TRUE(readRegistryInt(key, "top", top));
        // The stored corner is that of the outer frame, title bar included, not of the area inside
        // it.
        EXPECT_EQ(QPoint(left, top), seen.topLeft());
    }
}

// A window closed and opened again any number of times comes back on exactly the
// rectangle it stored, whether it is placed before it is first shown (when it has
// no frame yet), after, or while hidden.
TEST(APIUtilityWindows, PlacementIsStableOverOpenCloseCycles) {
    // The moment of the restore relative to showing the window.
    enum class When { BeforeFirstShow, AfterShow, WhileHidden };
    struct Case {
        const char* name;
        When when;
        Qt::WindowFlags flags;
        bool fixedSize;
    };
    const Case cases[] = {
        {"dialog placed before it shows", When::BeforeFirstShow, Qt::Dialog, false},
        {"fixed-size tool window placed before it shows", When::BeforeFirstShow, Qt::Tool, true},
        {"frameless panel placed before it shows", When::BeforeFirstShow, Qt::Tool | Qt::FramelessWindowHint, false},
        {"dialog placed once shown", When::AfterShow, Qt::Dialog, false},
        {"dialog hidden and shown again", When::WhileHidden, Qt::Dialog, false},
    };
    const std::string key = kKey + " cycles";
    // 400 by 300, unlike the 200 by 100 each window starts with, so a restore that does nothing is
    // noticed.
    const RECT stored{120, 90, 520, 390};
    for (const Case& c : cases) {
        // Written once for each case. Every cycle then saves over these values and the next
        // restores from them, so an error of one frame width would add up.
        writeRegistryInt(key, "left", stored.left);
        writeRegistryInt(key, "top", stored.top);
        writeRegistryInt(key, "right", stored.right);
        writeRegistryInt(key, "bottom", stored.bottom);
        // Holds the one window that the hidden case uses again. In the other cases each cycle
        // builds a new window and drops it at its end.
        std::unique_ptr<QWidget> kept;
        for (int cycle = 0; cycle < 5; ++cycle) {
            std::unique_ptr<QWidget> fresh;
            QWidget* window = nullptr;
            if (c.when == When::WhileHidden && kept) {
                window = kept.get();
            } else {
                fresh = std::make_unique<QWidget>(nullptr, c.flags);
                fresh->resize(200, 100);
                // Even a fixed size must give way: the checks below expect the stored rectangle
                // for this window too.
                if (c.fixedSize) fresh->setFixedSize(200, 100);
                window = fresh.get();
            }
            if (c.when == When::AfterShow) window->show();
            APIUtility::restoreWindowPlacement(window, key, true, true);
            // Not shown yet, the window reports the rectangle it will have.
            EXPECT_EQ(APIUtility::windowRect(window), stored) << c.name << ", cycle " << cycle;
            window->show();
            QCoreApplication::processEvents();
            EXPECT_EQ(APIUtility::windowRect(window), stored) << c.name << ", cycle " << cycle;
            APIUtility::saveWindowPlacement(window, key);
            window->hide();
            // Only the ownership moves, the widget stays where it is. On the first cycle nothing
            // is kept yet, so that cycle creates the window that later ones reuse.
            if (c.when == When::WhileHidden && !kept) kept = std::move(fresh);
        }
        // Reads the store directly, so that a save and a restore with matching errors cannot hide
        // each other.
        RECT read;
        ASSERT_TRUE(readRegistryInt(key, "left", read.left));
        ASSERT_TRUE(readRegistryInt(key, "top", read.top));
        ASSERT_TRUE(readRegistryInt(key, "right", read.right));
        ASSERT_TRUE(readRegistryInt(key, "bottom", read.bottom));
        EXPECT_EQ(read, stored) << c.name;
    }
}

TEST(APIUtilityWindows, PlacementBeforeShowingKeepsTheCallersOwnSize) {
    const std::string key = kKey + " own size";
    writeRegistryInt(key, "left", 150);
    writeRegistryInt(key, "top", 80);
    writeRegistryInt(key, "right", 650);
    writeRegistryInt(key, "bottom", 480);
    // Only the position is restored: the window keeps its own inner size.
    for (int cycle = 0; cycle < 3; ++cycle) {
        QWidget window(nullptr, Qt::Dialog);
        // This is the inner size, without the frame, whereas the stored rectangle of 500 by 400 is
        // an outer one.
        window.resize(200, 100);
        APIUtility::restoreWindowPlacement(&window, key, true, false);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(window.size(), QSize(200, 100)) << "cycle " << cycle;
        EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(150, 80)) << "cycle " << cycle;
        // Replaces the stored 500 by 400 with the smaller window's edges; the next cycle must
        // still find the corner at (150, 80).
        APIUtility::saveWindowPlacement(&window, key);
    }
    // A window sized by its owner after the placement keeps that size.
    QWidget window(nullptr, Qt::Dialog);
    APIUtility::restoreWindowPlacement(&window, key, true, true);
    // The restore before the first show must not be applied again by show(), or it would undo this
    // size.
    window.resize(300, 250);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(300, 250));
}

TEST(APIUtilityWindows, PointsAndRectanglesAgainstWindowsAndMonitors) {
    QWidget window;
    window.show();
    APIUtility::moveWindow(&window, RECT{100, 100, 150, 140});
    ASSERT_EQ(APIUtility::windowRect(&window), (RECT{100, 100, 150, 140}));
    // The left and top edges belong to the window, the right and bottom ones do not: x runs from
    // 100 to 149.
    EXPECT_TRUE(APIUtility::isPointInWindow(&window, {100, 100}));
    EXPECT_FALSE(APIUtility::isPointInWindow(&window, {150, 100}));
    EXPECT_FALSE(APIUtility::isPointInWindow(nullptr, {120, 120}));
    EXPECT_TRUE(APIUtility::windowIntersectsRect(&window, RECT{140, 130, 200, 200}));
    // Touching at x = 150 shares no pixel, so it does not count as meeting.
    EXPECT_FALSE(APIUtility::windowIntersectsRect(&window, RECT{150, 100, 200, 200}));
    const QRect area = screenArea();
    EXPECT_TRUE(APIUtility::isRectOnOneMonitor(RECT{area.left(), area.top(), area.left() + 100, area.top() + 100}));
    // Ten pixels past the right edge: the whole rectangle has to fit on the monitor.
    EXPECT_FALSE(APIUtility::isRectOnOneMonitor(RECT{area.left(), area.top(), area.left() + area.width() + 10, 100}));
}

TEST(APIUtilityMenus, TreeSearchesAndRemovals) {
    // Nested as root, Second, Third, Fourth. The submenus are added before the commands, so Second
    // has index 0 in root and &Open index 1.
    auto* root = new QMenu;
    auto* second = root->addMenu("Second");
    auto* third = second->addMenu("Third");
    auto* fourth = third->addMenu("Fourth");
    setMenuCommandId(root->addAction("&Open"), 10);
    root->addSeparator();
    setMenuCommandId(second->addAction("Grid"), 20);
    setMenuCommandId(third->addAction("Chart"), 30);
    setMenuCommandId(fourth->addAction("Chart again"), 30);
    setMenuCommandId(root->addAction("Twice"), 40);
    setMenuCommandId(root->addAction("Twice"), 40);
    setMenuCommandId(third->addAction("Twice"), 40);

    EXPECT_EQ(APIUtility::findParentMenu(root, fourth), third);
    EXPECT_EQ(APIUtility::findParentMenu(root, second), root);
    EXPECT_EQ(APIUtility::findParentMenu(nullptr, second), nullptr);
    EXPECT_EQ(APIUtility::indexOfSubMenu(root, second), 0);
    // Fourth is in the tree but not directly in root, and only direct entries count.
    EXPECT_EQ(APIUtility::indexOfSubMenu(root, fourth), -1);
    // A submenu is searched before the items after it: Fourth comes before Chart.
    EXPECT_EQ(APIUtility::findMenuWithCommand(root, 30), fourth);
    EXPECT_EQ(APIUtility::findMenuWithCommand(root, 20), second);
    EXPECT_EQ(APIUtility::findMenuWithCommand(root, 0), nullptr); // separators never match
    EXPECT_EQ(APIUtility::findMenuItemByText(root, "&Open"), 1);
    // The text is compared as written, ampersand included.
    EXPECT_EQ(APIUtility::findMenuItemByText(root, "Open"), -1);
    EXPECT_FALSE(APIUtility::removeMenuCommand(root, 30));  // only this level
    // Two entries in root and one in Third, so duplicates on one level are removed as well.
    EXPECT_EQ(APIUtility::removeMenuCommandEverywhere(root, 40), 3);
    EXPECT_EQ(APIUtility::findMenuWithCommand(root, 40), nullptr);
    // A QPointer turns null when its object is deleted, so watching the deepest menu shows that
    // the deletion reaches the bottom of the tree.
    QPointer<QMenu> watch = fourth;
    APIUtility::deleteMenuTree(root);
    EXPECT_TRUE(watch.isNull());
}

TEST(APIUtilityLists, ColumnWidthsAreKeptAsOneText) {
    const std::string key = kKey + " columns";
    zelvo::platform::ListViewControl list(nullptr);
    list.insertColumn(0, "A", 50);
    list.insertColumn(1, "B", 70);
    APIUtility::saveListColumnWidths(&list, key);
    std::string stored;
    ASSERT_TRUE(readRegistryString(key, "column width", stored));
    EXPECT_EQ(stored, "50,70");
    // 65576 - 65536 = 40. The list has two columns, so the third number has no column to go to.
    writeRegistryString(key, "column width", "90,65576,30");  // 65576 travels as 16 bits: 40
    APIUtility::restoreListColumnWidths(&list, key);
    EXPECT_EQ(list.getColumnWidth(0), 90);
    EXPECT_EQ(list.getColumnWidth(1), 40);
}

TEST(APIUtilityClipboard, TextRoundTripAndABitmapIsNoText) {
    // The degree sign lies outside ASCII, so the text has to survive conversion both ways.
    ASSERT_TRUE(copyTextToClipboard("55°30'740 N"));
    EXPECT_EQ(getClipboardText(), "55°30'740 N");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(copyBitmapToClipboard(nullptr, picture));
    // The picture has replaced the earlier text, and a clipboard without text reads as an empty
    // string.
    EXPECT_EQ(getClipboardText(), "");
}
