/*
 * Tests four small controls: a combo box with check marks, a gradient progress bar, an edit field
 * and a link label. The combo box and the edit fields live in a HostDialog, which creates them
 * through factories and counts their notifications by control id and code. The progress bar and
 * the link stand alone. Drawing is checked by painting into images and comparing pixels, the rest
 * by simulated mouse and key input.
 */
#include "ZelvoDialog/CCheckComboBox.h"
#include "ZelvoDialog/CGradientProgressCtrl.h"
#include "ZelvoDialog/EditCtrl.h"
#include "ZelvoDialog/HyperLink.h"

#include "TestDialogs.h"
#include "platform/dialogs/BitmapResources.h"
#include "platform/dialogs/DialogTesting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace zelvo::platform;
using zelvo::test::HostDialog;
using zelvo::test::make;

namespace {
constexpr int IDC_CHECKCOMBO = 10, IDC_EDIT = 11, IDC_UPPER = 12;

// The control list gives position and style, and the factory map gives the class for the same id,
// so each id must appear in both.
struct SmallControls : ::testing::Test {
    HostDialog dlg{{{IDC_CHECKCOMBO, ControlKind::DropDownList, 0, 0, 120, 80, ""},
                    {IDC_EDIT, ControlKind::Edit, 0, 30, 120, 40, "", ControlStyle::Multiline},
                    {IDC_UPPER, ControlKind::Edit, 0, 80, 120, 40, "", ControlStyle::Multiline | ControlStyle::Uppercase}},
                   {{IDC_CHECKCOMBO, make<CCheckComboBox>()}, {IDC_EDIT, make<EditCtrl>()}, {IDC_UPPER, make<EditCtrl>()}}};
    CCheckComboBox* combo = nullptr;
    void SetUp() override {
        ASSERT_TRUE(dlg.create());
        // The window has to be on screen, as one test opens the combo box's popup and expects it
        // to be visible.
        dlg.window()->show();
        combo = dlg.itemAs<CCheckComboBox>(IDC_CHECKCOMBO);
        ASSERT_NE(combo, nullptr);
        for (const char* text : {"Grid", "Lights", "Fog"}) lists::addString(combo, text);
    }
    // operator[] adds a missing entry with 0, so this also works before the first notification.
    int selChanges() { return dlg.commands[{IDC_CHECKCOMBO, Notify::SelChange}]; }
};
} // namespace

TEST_F(SmallControls, ClickingACheckListItemTogglesItAndLeavesTheListOpen) {
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible());
    // visualRect is in viewport coordinates, hence the click goes to the viewport.
    const QPoint second = view->visualRect(view->model()->index(1, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
    // An ordinary combo box closes its list on a click. Here it must stay open so that several
    // items can be toggled in a row.
    EXPECT_TRUE(view->isVisible());
    // The item data is the check state: 1 for checked, 0 for not.
    EXPECT_EQ(combo->getItemData(1), 1);
    EXPECT_EQ(selChanges(), 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(combo->getItemData(1), 0);
    EXPECT_EQ(selChanges(), 2);
    // The space bar toggles the current item.
    view->setCurrentIndex(view->model()->index(2, 0));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(combo->getItemData(2), 1);
    EXPECT_EQ(selChanges(), 3);
    EXPECT_TRUE(view->isVisible());
    // The closed box shows no selection text.
    combo->hidePopup();
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(windowText(combo), "");
    // There are only three items, so index 9 is refused with -1.
    EXPECT_EQ(combo->setItemData(9, 1), -1);
}

TEST_F(SmallControls, AnItemWithAPictureShowsThePictureAfterTheCheckSquare) {
    QImage picture(6, 6, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    // The bitmap registry outlives this test, so the id is unregistered at the end. The checks are
    // EXPECTs, which do not return early and so cannot skip that step.
    registerBitmapResource(4711, picture);
    combo->setItemBitmap(0, 4711);
    QImage canvas(200, 30, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 30);
    option.state = QStyle::State_Enabled;
    // Calls the delegate directly with a hand-made option, so the row is painted at the canvas
    // origin without opening the list.
    combo->view()->itemDelegate()->paint(&painter, option, combo->model()->index(0, 0));
    painter.end();
    const int x = combo->checkBoxWidth();
    EXPECT_EQ(canvas.pixelColor(x + 1, 1), QColor(255, 0, 0));
    // The row is as high as the taller of the text and the 6 pixel picture, plus 2 pixels.
    EXPECT_EQ(combo->itemHeight(0), std::max(combo->fontMetrics().height(), 6) + 2);
    unregisterBitmapResource(4711);
}

TEST_F(SmallControls, EditCtrlReportsEachChangeOnceAndConvertsPastedText) {
    auto* upper = dlg.itemAs<EditCtrl>(IDC_UPPER);
    upper->insertPlainText(QStringLiteral("pasted text"));
    EXPECT_EQ(dlg.itemText(IDC_UPPER), "PASTED TEXT");
    // Inserting the whole text counts as one change, even though it is also converted to capitals.
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((dlg.commands[{IDC_UPPER, Notify::Change}]), 1);
    auto* edit = dlg.itemAs<EditCtrl>(IDC_EDIT);
    edit->setFocus();
    QTest::keyClicks(edit, "ab");
    EXPECT_EQ(dlg.itemText(IDC_EDIT), "ab");
    // Two keys give two changes, one for each.
    EXPECT_EQ((dlg.commands[{IDC_EDIT, Notify::Change}]), 2);
    EXPECT_EQ(edit->textCursor().position(), 2);  // the caret stays where typing left it
}

namespace {

QImage paintBar(CGradientProgressCtrl& bar) {
    QImage image(bar.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // Draws straight into an image of the bar's size, so no window has to be shown.
    bar.paintBar(painter);
    return image;
}

} // namespace

TEST(CGradientProgressCtrl, BlocksAreLitUpToThePositionInTheGradientsColours) {
    CGradientProgressCtrl bar;
    bar.resize(200, 20);
    bar.setRange(0, 100);
    bar.setColorStop(RGB(0, 255, 255), 0.0f);
    bar.setColorStop(RGB(0, 255, 0), 100.0f);
    const int middle = 10;  // below the highlight stripe
    bar.setValue(0);
    QImage image = paintBar(bar);
    // An unlit block has a third of its full colour: 255 / 3 = 85.
    EXPECT_EQ(image.pixelColor(5, middle), QColor(0, 85, 85));  // dim cyan: every block unlit
    EXPECT_EQ(image.pixelColor(195, middle).green(), 85);
    bar.setValue(100);
    image = paintBar(bar);
    EXPECT_EQ(image.pixelColor(5, middle), QColor(0, 255, 255));
    const QColor last = image.pixelColor(195, middle);
    EXPECT_EQ(last.green(), 255);
    EXPECT_LT(last.blue(), 20);  // nearly green
    const QColor between = image.pixelColor(105, middle);
    // Blue falls from 255 on the left to 0 on the right, so near the middle it is about half.
    EXPECT_GT(between.blue(), 100);
    EXPECT_LT(between.blue(), 150);
    EXPECT_EQ(image.pixelColor(105, 5), QColor(240, 240, 240));  // the highlight stripe
    bar.setValue(50);
    image = paintBar(bar);
    // At 50 the bar is lit up to pixel 100: the block at x = 95 is bright and the next one, at
    // 105, is dim.
    EXPECT_EQ(image.pixelColor(95, middle).green(), 255);
    EXPECT_EQ(image.pixelColor(105, middle).green(), 85);
}

// A value that lights another block reaches the screen at once, also the first
// blocks of a long task (the value is set from inside the work, not between
// events).
TEST(CGradientProgressCtrl, AValueThatLightsAnotherBlockIsPaintedAtOnce) {
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    CGradientProgressCtrl bar;
    bar.resize(200, 20);
    bar.setRange(0, 100);
    bar.setColorStop(RGB(0, 255, 255), 0.0f);
    bar.setColorStop(RGB(0, 255, 0), 100.0f);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // Clears the paints caused by showing the bar before counting starts.
    QApplication::processEvents();
    bar.installEventFilter(&counter);
    // 2 pixels a percent, 10 pixels a block: 1 % lights the first block, 6 % the second.
    for (const int value : {1, 6, 11, 50, 100}) {
        const int before = counter.paints;
        bar.setValue(value);
        // No events are processed between setValue and this check, so a repaint that was only
        // scheduled would not be counted.
        EXPECT_GT(counter.paints, before) << value;
    }
}

TEST(HyperLink, ClickMarksVisitedAndOpensOnlyAGivenAddress) {
    std::vector<std::string> opened;
    // The opener is shared by all links and the lambda refers to a local vector, so the previous
    // opener must be put back before the test ends.
    const auto previous = HyperLink::setOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    HyperLink link;
    link.setText(QStringLiteral("Zelvo"));
    EXPECT_EQ(link.textColor(), RGB(0, 0, 255));
    EXPECT_TRUE(link.font().bold());
    EXPECT_TRUE(link.font().underline());
    link.click();
    EXPECT_TRUE(link.isVisited());
    EXPECT_EQ(link.textColor(), RGB(255, 0, 0));
    // Without an address a click still marks the link as visited, but the opener is not called.
    EXPECT_TRUE(opened.empty());
    link.setURL("https://example.invalid/");
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.invalid/"});
    HyperLink::setOpener(previous);
}
