// The panel base: its look from and to the settings store, the transparency and
// its dialog, the shared menu, dragging with snapping and sizing on the grid,
// the close box and the keys.
#include "PanelTestSupport.h"

#include "GuiUtility/APIUtility.h"
#include "Panels/DialogTransparencyDialog.h"
#include "Panels/DisplayCell.h"
#include "Registry/Registry.h"
#include "platform/KeyCodes.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/FontDialog.h"
#include "platform/dialogs/CommonDialogs.h"

#include <QDialog>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace panel_test;
using namespace zelvo::platform;
using testing::_;

namespace {

// Every TestPanel answers with this one key, so a panel opened later reads what an earlier one
// left in the store. The stored-look test builds on that, while the first-open test needs a store
// that holds nothing under the key.
const char* const kKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\Test View";

// A panel of two cells, one above the other.
class TestPanel : public DisplayCellDialog {
public:
    enum { IDC_TOP = 1001, IDC_BOTTOM = 1002 };
    explicit TestPanel(DisplayCellDialogHost* host)
        : DisplayCellDialog(host, makePanelTemplate(900, "Test", 80, 60, {{IDC_TOP, 0, 0, 80, 30}, {IDC_BOTTOM, 0, 30, 80, 30}}),
                            nullptr) {}
    // The window goes down here and not in the base destructor: by then virtual calls would no
    // longer reach this class, so neither onDestroy, which frees the cells, nor getRegistryKey
    // would run in its overridden form.
    ~TestPanel() override { destroyWindow(); }
    std::string getRegistryKey() const override { return kKey; }
    void handleRightClick(unsigned flags, int x, int y) override { OnRButtonDown(flags, x, y); }
    // The width of 132 is what the first test expects to measure on the window after
    // resetToDefaults.
    void getDefaultSize(int& width, int& height) const override {
        width = 132;
        height = 90;
    }
    // The panel adds no menu items of its own, so a recorded menu holds just the shared ones, and
    // onContextMenuCommand has nothing to claim.
    void fillContextMenu(QMenu&) override {}
    bool onContextMenuCommand(int) override { return false; }
    DisplayCell* top = nullptr;
    DisplayCell* bottom = nullptr;

protected:
    // The cells are made here and not in the constructor, so top and bottom stay null until the
    // panel has been opened. Each addCell ties a cell to the template control of the same id,
    // which gives it its place.
    bool onInitDialog() override {
        DisplayCellDialog::onInitDialog();
        top = new DisplayCell(this);
        addCell(IDC_TOP, top);
        bottom = new DisplayCell(this);
        addCell(IDC_BOTTOM, bottom);
        return true;
    }
    // The base handler runs first, while both cells still exist; the cells this class created are
    // given back only after it.
    void onDestroy() override {
        DisplayCellDialog::onDestroy();
        destroyCell(top);
        destroyCell(bottom);
    }
};

TEST(DisplayCellDialog, FirstOpenShowsTheCaptionBarAndTheReaderDefaults) {
    Host host;
    TestPanel panel(&host);
    openPanel(panel);
    EXPECT_TRUE(panel.getShowCaptionBar());
    EXPECT_FALSE(panel.window()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel.window()->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(panel.getBkColor(), 0xC0C0C0u);
    EXPECT_STREQ(panel.getCellFont().lfFaceName, "Arial");
    // Weight 0 is what the reader falls back to when nothing is stored. It differs from the bold
    // face that resetToDefaults chooses further down, so the two sets of defaults must not be
    // merged.
    EXPECT_EQ(panel.getCellFont().lfWeight, 0);
    EXPECT_EQ(panel.getTransparencyPercent(), 25);
    EXPECT_TRUE(panel.isLayered());
    // 25 percent of 255 is 63.75; taking off the whole 63 leaves 192. The tolerance of 0.002 is
    // under one alpha step (1/255, about 0.004), so 191 would fail.
    EXPECT_NEAR(panel.window()->windowOpacity(), 192 / 255.0, 0.002);
    // The cells got the panel's look; a fresh cell shows "-?-".
    EXPECT_EQ(panel.top->getValue(), "-?-");
    EXPECT_EQ(panel.top->getBkColor(), 0xC0C0C0u);
    EXPECT_EQ(panel.top->getCaptionLogFont().lfHeight, panels::captionFontHeight(panel.getCellFont().lfHeight));
    EXPECT_EQ(host.getDialogs(), std::vector<DisplayCellDialog*>{&panel});

    // Resetting does not return to the look of a first open: the caption bar goes, the font
    // becomes bold and 16 high, and the window takes the width from getDefaultSize.
    panel.resetToDefaults();
    EXPECT_FALSE(panel.getShowCaptionBar());
    EXPECT_TRUE(panel.window()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(panel.getCellFont().lfWeight, FW_BOLD);
    EXPECT_EQ(panel.getCellFont().lfHeight, -16);
    EXPECT_EQ(APIUtility::windowRect(panel.window()).right - APIUtility::windowRect(panel.window()).left, 132);
}

// Counts the times the window is hidden.
class HideCounter : public QObject {
public:
    int hides = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) ++hides;
        // Returning false lets the event go on to the window, so counting changes nothing in how
        // it behaves.
        return false;
    }
};

// A desktop's window manager loses a window that is unmapped and mapped again
// at once: the caption comes and goes on the window as it stands, and the
// window system's window gets the new look.
TEST(DisplayCellDialog, TheCaptionBarComesAndGoesWithoutTheWindowLeavingTheScreen) {
    Host host;
    TestPanel panel(&host);
    openPanel(panel);
    QWidget* window = panel.window();
    window->show();
    // A widget has a window handle only once its native window exists. The loop dereferences it,
    // hence an ASSERT after show().
    ASSERT_TRUE(window->windowHandle());
    HideCounter counter;
    window->installEventFilter(&counter);
    // The panel opens with its caption bar, so starting with false makes each of the three passes
    // a real change: off, on, off.
    for (const bool caption : {false, true, false}) {
        SCOPED_TRACE(caption);
        panel.setShowCaptionBar(caption);
        // QWidget::setWindowFlags hides a visible window, and a quick show() afterwards would
        // conceal that from isVisible(). The counter still catches it.
        EXPECT_EQ(counter.hides, 0);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->windowHandle()->isVisible());
        // The flags are compared on the native window as well as on the widget, because one can
        // change without the other; the screen follows the native ones.
        EXPECT_EQ(window->windowHandle()->flags().testFlag(Qt::FramelessWindowHint), !caption);
        EXPECT_EQ(window->windowFlags().testFlag(Qt::FramelessWindowHint), !caption);
        EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowTitleHint), caption);
    }
    window->removeEventFilter(&counter);
}

TEST(DisplayCellDialog, TheLookIsWrittenOnDestructionAndReadBackClamped) {
    Host host;
    {
        // The inner block ends the panel's life before the store is read, since its destruction is
        // what writes the look. It must also take the panel off the host's list, which is checked
        // right after.
        TestPanel panel(&host);
        openPanel(panel);
        panel.setBkColor(0x123456);
        panel.setTextColor(0x00FF00);
        panel.setShowCaptionBar(false);
    }
    EXPECT_EQ(host.getDialogs().size(), 0u);
    DWORD value = 0;
    ASSERT_TRUE(readRegistryDword(kKey, "bk color", value));
    EXPECT_EQ(value, 0x123456u);
    ASSERT_TRUE(readRegistryDword(kKey, "show captionbar", value));
    EXPECT_EQ(value, 0u);
    // A stored transparency above 75 reads as 75; "whole window" holds the
    // background-only flag.
    writeRegistryDword(kKey, "transparency percent", 90);
    // Both values go in between the two panels: after the first has written its look, and before
    // the second is opened and reads the store.
    writeRegistryDword(kKey, "whole window", 1);
    TestPanel again(&host);
    openPanel(again);
    EXPECT_EQ(again.getTransparencyPercent(), 75);
    EXPECT_TRUE(again.getBackgroundOnly());
    // This colour was set on the first panel only, so it can have come to the second through the
    // store alone. The next check follows it on into the cell.
    EXPECT_EQ(again.getTextColor(), 0x00FF00u);
    EXPECT_EQ(again.top->getTextColor(), 0x00FF00u);
}

struct TransparencyEntry {
    const char* typed;
    int member;  // the dialog's percent after the text
};

TEST(DialogTransparencyDialog, TypedTextsAreClampedAndAnEmptyFieldKeepsTheValue) {
    DialogTransparencyDialog dialog(nullptr);
    dialog.percent = 30;
    // The two radio buttons show one flag: false here means that background-only appears checked
    // when the dialog opens.
    dialog.wholeWindow = false;
    std::vector<int> seen;
    ScriptedDialogs script;
    // The script runs inside doModal, so its checks see the live dialog. The four entries counted
    // in `seen` afterwards prove that it ran.
    script.push(DialogTransparencyDialog::IDD, [&](Dialog& d) {
        EXPECT_EQ(d.itemText(DialogTransparencyDialog::IDC_PERCENT), "30");
        EXPECT_EQ(d.buttonCheck(DialogTransparencyDialog::IDC_BACKGROUND_ONLY), 1);
        // The order counts: -5 is raised to 0, and the empty text then expects the 0 that this
        // left behind. 250 falls to 100, and of 42abc the leading digits count. The dialog's limit
        // is 100; the panel's lower one of 75 comes later.
        for (const TransparencyEntry entry : {TransparencyEntry{"-5", 0}, TransparencyEntry{"", 0},
                                              TransparencyEntry{"250", 100}, TransparencyEntry{"42abc", 42}}) {
            d.setItemText(DialogTransparencyDialog::IDC_PERCENT, entry.typed);
            seen.push_back(dialog.percent);
            EXPECT_EQ(dialog.percent, entry.member) << entry.typed;
        }
        d.sendCommand(DialogTransparencyDialog::IDC_WHOLE_WINDOW, Notify::Clicked);
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
    EXPECT_EQ(seen.size(), 4u);
    // The flag followed the click although the dialog was cancelled. The members are no proof of
    // consent, so a caller has to go by the result of doModal before using them.
    EXPECT_TRUE(dialog.wholeWindow);
}

TEST(DisplayCellDialog, TransparencyOfOneHundredGivesSeventyFiveAndAlpha64) {
    Host host;
    TestPanel panel(&host);
    openPanel(panel);
    ScriptedDialogs script;
    // The answer is queued before the menu command, because the command opens the dialog modally
    // and does not return until the script has closed it.
    script.push(DialogTransparencyDialog::IDD, [](Dialog& d) {
        d.setItemText(DialogTransparencyDialog::IDC_PERCENT, "100");
        d.sendCommand(DialogTransparencyDialog::IDC_WHOLE_WINDOW, Notify::Clicked);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    rightClick(panel, DisplayCellDialog::MenuTransparency);
    EXPECT_EQ(panel.getTransparencyPercent(), 75);
    EXPECT_FALSE(panel.getBackgroundOnly());
    // 75 percent of 255 is 191.25; the whole 191 taken from 255 leaves 64.
    EXPECT_EQ(panel.getWindowAlpha(), 64);
    const QImage image = panel.panelImage();
    // Two points near opposite corners carry the same alpha: in whole-window mode the cells fade
    // along with the ground around them.
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 64);
    EXPECT_EQ(qAlpha(image.pixel(image.width() - 2, image.height() - 2)), 64);

    // A cancelled dialog changes nothing.
    script.push(DialogTransparencyDialog::IDD, [](Dialog& d) {
        // The dialog's own percent follows the typed 10 at once, so the panel must take it over on
        // IDOK only.
        d.setItemText(DialogTransparencyDialog::IDC_PERCENT, "10");
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    rightClick(panel, DisplayCellDialog::MenuTransparency);
    EXPECT_EQ(panel.getTransparencyPercent(), 75);
}

TEST(DisplayCellDialog, BackgroundOnlyKeysOutExactlyTheBackgroundColour) {
    Host host;
    TestPanel panel(&host);
    openPanel(panel, 160, 120);
    ScriptedDialogs script;
    script.push(DialogTransparencyDialog::IDD, [](Dialog& d) {
        d.setItemText(DialogTransparencyDialog::IDC_PERCENT, "0");
        d.sendCommand(DialogTransparencyDialog::IDC_BACKGROUND_ONLY, Notify::Clicked);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    rightClick(panel, DisplayCellDialog::MenuTransparency);
    // Zero percent: opaque, whatever background-only says.
    EXPECT_TRUE(panel.getBackgroundOnly());
    EXPECT_FALSE(panel.isLayered());
    EXPECT_EQ(qAlpha(panel.panelImage().pixel(3, 3)), 255);

    // Only the percentage is typed this time. Background-only stays as the previous dialog left
    // it, and above zero percent it takes effect.
    script.push(DialogTransparencyDialog::IDD, [](Dialog& d) {
        d.setItemText(DialogTransparencyDialog::IDC_PERCENT, "50");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    rightClick(panel, DisplayCellDialog::MenuTransparency);
    ASSERT_TRUE(panel.isLayered());
    panel.top->setValue("8888");
    // Black digits make sure that the upper half, which is scanned below, holds pixels other than
    // the background.
    panel.top->setTextColor(RGB(0, 0, 0));
    QImage image = panel.panelImage();
    int keyed = 0;
    int opaque = 0;
    for (int y = 0; y < image.height() / 2; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The alpha byte is masked off because it is the thing under test. The grey reads the
            // same as COLORREF and as QRgb, although the two store red and blue in opposite order.
            // At 50 percent there is no half-transparent pixel: the key colour gets 0, anything
            // else 255, smoothed glyph edges included.
            if ((p & 0xFFFFFFu) == 0xC0C0C0u) {
                EXPECT_EQ(qAlpha(p), 0);
                ++keyed;
            } else {
                EXPECT_EQ(qAlpha(p), 255);
                ++opaque;
            }
        }
    // Without these two counts the loop would also pass on an image of one kind of pixel only.
    EXPECT_GT(keyed, 0);
    EXPECT_GT(opaque, 0);
    // The new background colour is the key at once.
    panel.setBkColor(RGB(10, 200, 30));
    image = panel.panelImage();
    EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFFu, qRgb(10, 200, 30) & 0xFFFFFFu);
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
    processEventsUntilIdle(200);
    EXPECT_FALSE(panel.window()->mask().isEmpty());
}

TEST(DisplayCellDialog, TheSharedMenuItemsAndWhatTheyDo) {
    Host host;
    TestPanel panel(&host);
    openPanel(panel);
    // Choosing 0 picks no item: the menu is recorded and dismissed, which must neither hide the
    // panel nor mark it for closing.
    auto menu = rightClick(panel, 0);
    std::vector<int> ids;
    for (const auto& item : menu.items) ids.push_back(item.separator ? -1 : item.commandId);
    // The separator after the shared items shows only before items of the panel's own.
    EXPECT_EQ(ids, (std::vector<int>{5, 2, 1, 3, 4}));
    EXPECT_TRUE(menu.items[0].checked);
    EXPECT_TRUE(panel.window()->isVisible());
    EXPECT_FALSE(panel.getWantsToClose());

    rightClick(panel, DisplayCellDialog::MenuCaptionBar);
    EXPECT_FALSE(panel.getShowCaptionBar());
    EXPECT_FALSE(rightClick(panel, 0).items[0].checked);

    ScriptedColorDialogs colours;
    colours.push(RGB(1, 2, 3));
    rightClick(panel, DisplayCellDialog::MenuBkColor);
    // The colour dialog opened with the panel's current background, not with a fixed colour. The
    // chosen one then reaches the panel and its cells together.
    EXPECT_EQ(colours.presets(), std::vector<COLORREF>{0xC0C0C0});
    EXPECT_EQ(panel.getBkColor(), RGB(1, 2, 3));
    EXPECT_EQ(panel.bottom->getBkColor(), RGB(1, 2, 3));

    ScriptedFontDialogs fonts;
    LogFont chosen;
    chosen.lfHeight = -30;
    std::strcpy(chosen.lfFaceName, "Liberation Serif");
    // The font dialog answers with a font and a colour in one go, which is why this single menu
    // item also changes the text colour.
    fonts.push(std::make_pair(chosen, RGB(200, 0, 0)));
    rightClick(panel, DisplayCellDialog::MenuFont);
    EXPECT_EQ(panel.top->getValueLogFont().lfHeight, -30);
    // The caption font is two thirds of the value font: -30 gives -20.
    EXPECT_EQ(panel.top->getCaptionLogFont().lfHeight, -20);
    EXPECT_EQ(panel.top->getTextColor(), RGB(200, 0, 0));

    // The menu's close item only hides the panel and sets its wish to close. The host callback
    // belongs to the window's close box, tested next.
    EXPECT_CALL(host, displayCellDialogCloses(_)).Times(0);
    rightClick(panel, DisplayCellDialog::MenuClose);
    EXPECT_TRUE(panel.getWantsToClose());
    EXPECT_FALSE(panel.window()->isVisible());
}

TEST(DisplayCellDialog, ACloseBoxAsksTheHostWhichLetsGoOfThePanelLater) {
    Host host;
    // The panel lives on the heap because the host's answer disposes of it; the test itself must
    // not delete it.
    auto* panel = new TestPanel(&host);
    openPanel(*panel);
    // The callback arrives while the panel is still handling its own close, so it is released
    // through deleteLater and not deleted on the spot. After the events have run, the pointer is
    // dead and only the host's list is asked.
    EXPECT_CALL(host, displayCellDialogCloses(panel)).WillOnce([](DisplayCellDialog* p) {
        DisplayCellDialog::deleteLater(p);
    });
    panel->window()->close();
    processEventsUntilIdle(200);
    EXPECT_TRUE(host.getDialogs().empty());
}

TEST(DisplayCellDialog, DraggingMovesThroughSnappingAndSizingOnTheGrid) {
    Host host;
    TestPanel fixed(&host);
    openPanel(fixed, 100, 100);
    fixed.window()->move(100, 100);
    TestPanel moving(&host);
    openPanel(moving, 50, 30);
    moving.window()->move(400, 400);
    // Both moves have to be carried out before the rectangles are read, since the drag target is
    // computed from them.
    processEventsUntilIdle(100);
    const RECT other = APIUtility::windowRect(fixed.window());
    const RECT start = APIUtility::windowRect(moving.window());

    // A press on the panel's own surface drags it; its left edge comes 6 px right
    // of the other's right edge and snaps onto it.
    QDialog* w = moving.window();
    // With the cells hidden the press point lies on the panel's bare surface; a press on a cell
    // takes another path, with a threshold of its own.
    moving.top->hide();
    moving.bottom->hide();
    const QPoint press(20, 15);
    mouse(w, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(moving.isMovingOrSizing());
    // The window follows the pointer's distance from the press point, so this target would put its
    // left edge 6 px beyond the other's right edge and its top 20 px lower. Only the 6 px are
    // snapped away.
    const QPoint target = press + QPoint(other.right + 6 - start.left, other.top + 20 - start.top);
    mouse(w, QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(moving.isMovingOrSizing());
    RECT placed = APIUtility::windowRect(w);
    EXPECT_EQ(placed.left, other.right);
    EXPECT_EQ(placed.top, other.top + 20);

    // The right border sizes to the grid.
    const RECT before = APIUtility::windowRect(w);
    const QPoint edge(w->width() - 1, 10);
    mouse(w, QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, edge + QPoint(37, 0), Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, edge + QPoint(37, 0), Qt::LeftButton, Qt::NoButton);
    placed = APIUtility::windowRect(w);
    // The edge itself lands on the grid, not the width, and integer division rounds down: an edge
    // at 256 dragged by 37 px reaches 293 and is set to 290.
    EXPECT_EQ(placed.right, (before.right + 37) / 10 * 10);
    EXPECT_EQ(placed.left, before.left);
    // The first position change after sizing is not snapped.
    moving.moveWindowTo(other.right + 3, other.top + 20);
    EXPECT_EQ(APIUtility::windowRect(w).left, other.right + 3);
    // The very same call now closes the 3 px gap: the exemption after sizing is used up by one
    // change of position.
    moving.moveWindowTo(other.right + 3, other.top + 20);
    EXPECT_EQ(APIUtility::windowRect(w).left, other.right);
}

TEST(DisplayCell, APressDragsThePanelOnlyBeyondTenPixelsAndAReleaseDisarms) {
    Host host;
    TestPanel panel(&host);
    openPanel(panel, 100, 80);
    panel.window()->move(300, 300);
    processEventsUntilIdle(100);
    const int startLeft = APIUtility::windowRect(panel.window()).left;
    DisplayCell* cell = panel.top;
    const QPoint press(30, 12);
    mouse(cell, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(cell->isDragArmed());
    // Exactly 10 px is still a click that wobbles; the eleventh pixel starts the drag.
    mouse(cell, QEvent::MouseMove, press + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(panel.isMovingOrSizing());
    mouse(cell, QEvent::MouseMove, press + QPoint(11, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(panel.isMovingOrSizing());
    mouse(cell, QEvent::MouseMove, press + QPoint(40, 5), Qt::NoButton, Qt::LeftButton);
    mouse(cell, QEvent::MouseButtonRelease, press + QPoint(40, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(panel.isMovingOrSizing());
    // The drag counts from the point where it began, not from the press: 40 - 11 = 29 px, so the
    // panel does not jump when the threshold is passed.
    EXPECT_EQ(APIUtility::windowRect(panel.window()).left, startLeft + 29);

    // A click without movement leaves nothing armed: a later move with the button
    // up does not start a drag.
    mouse(cell, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    mouse(cell, QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(cell->isDragArmed());
    mouse(cell, QEvent::MouseMove, press + QPoint(30, 0), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(panel.isMovingOrSizing());
}

TEST(DisplayCell, KeysGoToTheHostFirst) {
    Host host;
    TestPanel panel(&host);
    openPanel(panel);
    // Qt's key must arrive as the Windows key code, with a repeat count of 1 and no flags.
    // Returning true tells the panel that the host has dealt with it.
    EXPECT_CALL(host, keyDown(VK_HOME, 1, 0u)).WillOnce(testing::Return(true));
    EXPECT_CALL(host, keyUp(VK_HOME, 1, 0u)).WillOnce(testing::Return(true));
    QTest::keyPress(panel.top, Qt::Key_Home);
    QTest::keyRelease(panel.top, Qt::Key_Home);
}

TEST(DisplayCell, LinesShareTheCellAsBandsOrColumns) {
    Host host;
    TestPanel panel(&host);
    openPanel(panel, 200, 200);
    DisplayCell* cell = panel.top;
    cell->setTextColor(RGB(0, 0, 0));
    cell->setBkColor(RGB(255, 255, 255));
    LogFont font = panel.getCellFont();
    font.lfHeight = -20;
    cell->setCellFont(font);
    // The cell is sized directly, so that the areas searched below do not depend on the panel's
    // layout.
    cell->setGeometry(0, 0, 200, 120);
    cell->setValue("MMMM\nMMMM");
    QImage image = picture(cell);
    const QRgb ink = qRgb(0, 0, 0);
    // Two stacked bands of 60 px, each text centred in its band.
    EXPECT_TRUE(containsColour(image, QRect(60, 20, 80, 20), ink));
    EXPECT_TRUE(containsColour(image, QRect(60, 80, 80, 20), ink));
    // The bands meet at y = 60, and the ten rows around that seam must stay empty.
    EXPECT_FALSE(containsColour(image, QRect(0, 55, 200, 10), ink));
    // Lower than the two lines together: two columns.
    cell->setGeometry(0, 0, 200, 30);
    image = picture(cell);
    // Two lines of 20 px need 40 and only 30 are there, so the width of 200 is split into columns
    // of 100 px. The 6 px around x = 100 show that the texts do not run into each other.
    EXPECT_TRUE(containsColour(image, QRect(10, 0, 80, 30), ink));
    EXPECT_TRUE(containsColour(image, QRect(110, 0, 80, 30), ink));
    EXPECT_FALSE(containsColour(image, QRect(97, 0, 6, 30), ink));
    // A trailing line break draws as one line; the empty value only the background.
    cell->setGeometry(0, 0, 200, 120);
    cell->setValue("MMMM\n");
    image = picture(cell);
    // One line centred in 120 px lies around y = 60. Had the trailing break claimed a band, the
    // text would sit around y = 30 instead.
    EXPECT_TRUE(containsColour(image, QRect(60, 50, 80, 20), ink));
    cell->setValue("");
    image = picture(cell);
    EXPECT_FALSE(containsColour(image, image.rect(), ink));
}

} // namespace
