/*
 * Checks the pen and brush sub-dialogs inside a host dialog, and the modal line dialog that
 * contains the pen part. LineHost builds and embeds both pieces in onInitDialog, which the
 * fixture's create() call sets off before a test body runs. The tests then act as a user would,
 * with clicks and emitted combo box signals, and read back attributes, enabled states and the
 * host's colour counter. Owner-drawn items are painted into small images so that single pixels can
 * be compared. The modal tests queue a lambda in ScriptedDialogs before doModal, because doModal
 * returns only once the dialog has ended.
 */
#include "ZelvoDialog/PenSettingsSubDlg.h"

#include "LanguageManager/LanguageManager.h"
#include "Vector2D/UserLineBrushAttributes.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/DialogTesting.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace zelvo::platform;

namespace {

// A host that embeds both pieces, as the user-plot editor's line dialog does.
DialogResource penHostTemplate() {
    DialogResource r;
    r.id = 950;
    r.cx = 200;
    r.cy = 120;
    // The two frames are placeholders: onInitDialog embeds the pen part at 100 and the brush part
    // at 101, so these ids must match the ones used there.
    r.controls = {{100, ControlKind::Frame, 6, 6, 174, 40, ""},
                  {101, ControlKind::Frame, 6, 50, 174, 40, ""},
                  {IDOK, ControlKind::DefPushButton, 6, 100, 50, 14, "OK"}};
    return r;
}

class LineHost : public ZelvoDialog, public PenSettingsDialogHost {
public:
    LineHost() : ZelvoDialog(penHostTemplate()) {}
    PenSettingsSubDlg* pen = nullptr;
    BrushSettingsSubDlg* brush = nullptr;
    // Counts calls of penColorChanged, so a test can tell a notified change from a silent one.
    int colourChanges = 0;
    void penColorChanged() override { ++colourChanges; }

protected:
    bool onInitDialog() override {
        ZelvoDialog::onInitDialog();
        std::unique_ptr<ZelvoSubDialog> p = std::make_unique<PenSettingsSubDlg>();
        // The raw pointer is read before embedSubDialog, which gets the unique_ptr by reference
        // and can empty it. The tests use pen long after p has gone out of scope, so they depend
        // on the embedding to keep the object alive.
        pen = static_cast<PenSettingsSubDlg*>(p.get());
        // Only the pen part gets a host pointer. The brush part below has none, which is why its
        // colour picks leave colourChanges alone.
        pen->host = this;
        embedSubDialog(p, 100);
        std::unique_ptr<ZelvoSubDialog> b = std::make_unique<BrushSettingsSubDlg>();
        brush = static_cast<BrushSettingsSubDlg*>(b.get());
        embedSubDialog(b, 101);
        return true;
    }
};

// Draws one item of an owner-drawn control of the sub-dialog into a picture.
QImage drawItem(Dialog& dialog, int control, int itemId, unsigned state = 0) {
    // The item fills the whole 60 x 20 picture. An itemId of -1 stands for the face of the closed
    // box rather than a row of the list.
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    DrawItemInfo info;
    info.controlId = control;
    info.itemId = itemId;
    info.state = state;
    info.painter = &painter;
    info.rect = image.rect();
    dialog.drawItem(info);
    return image;
}

// Rows of the middle column that differ from the item's background.
int lineThickness(const QImage& image) {
    // The corner pixel must belong to the background. The middle column, x = 30 in a 60 pixel
    // picture, must hit the line itself, since a gap in a dashed line there would count as 0 rows.
    const QColor background = image.pixelColor(0, 0);
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(image.width() / 2, y) != background) ++rows;
    return rows;
}

UserLineAttributes line(int style, int width, ColorRGBA colour = ColorRGBA(0, 0, 255, 200)) {
    return UserLineAttributes(style, width, colour);
}

struct PenBrushFixture : ::testing::Test {
    LineHost host;
    void SetUp() override {
        LanguageManager::getInstance();
        // A fatal failure in SetUp keeps the test body from running, so the bodies can dereference
        // host.pen and host.brush without checks of their own.
        ASSERT_TRUE(host.create());
        ASSERT_NE(host.pen, nullptr);
        ASSERT_NE(host.brush, nullptr);
    }
};

} // namespace

TEST_F(PenBrushFixture, ListsSelectByValueAndTheFaceShowsTheNoSelectionValue) {
    PenSettingsSubDlg& pen = *host.pen;
    EXPECT_EQ(lists::count(pen.item(PenSettingsSubDlg::IDC_WIDTH)), 3);
    EXPECT_EQ(lists::count(pen.item(PenSettingsSubDlg::IDC_STYLE)), 5);
    // Solid and Medium match no row by value, so both lists stand at -1 and the face has to draw
    // the value itself.
    pen.setLineAttributes(line(UserLineAttributes::Solid, UserLineAttributes::Medium));
    EXPECT_EQ(lists::curSel(pen.item(PenSettingsSubDlg::IDC_WIDTH)), -1);
    EXPECT_EQ(lists::curSel(pen.item(PenSettingsSubDlg::IDC_STYLE)), -1);
    EXPECT_EQ(lineThickness(drawItem(pen, PenSettingsSubDlg::IDC_WIDTH, -1)), 3);  // the face: 3 pixels
    pen.setLineAttributes(line(UserLineAttributes::Dot, UserLineAttributes::Thin));
    EXPECT_EQ(lists::curSel(pen.item(PenSettingsSubDlg::IDC_WIDTH)), 1);  // the thin line is the second row
    EXPECT_EQ(lists::curSel(pen.item(PenSettingsSubDlg::IDC_STYLE)), 2);
    // The rows are not sorted by thickness: row 0 draws 3 pixels, row 1 draws 1 and row 2 draws 5.
    // A position must therefore be translated to a width code and cannot be used as one.
    const struct {
        int position;
        int thickness;
    } widths[] = {{0, 3}, {1, 1}, {2, 5}};
    for (const auto& w : widths) EXPECT_EQ(lineThickness(drawItem(pen, PenSettingsSubDlg::IDC_WIDTH, w.position)), w.thickness);
    EXPECT_EQ(pen.attributes.getColour(), ColorRGBA(0, 0, 255, 200));
    EXPECT_EQ(pen.isWidthChecked(), 1);
    EXPECT_EQ(pen.itemText(PenSettingsSubDlg::IDC_WIDTH_LABEL), "Width:");
}

TEST_F(PenBrushFixture, ChoosingInAListStoresTheValueOfThePosition) {
    PenSettingsSubDlg& pen = *host.pen;
    auto* widths = pen.itemAs<QComboBox>(PenSettingsSubDlg::IDC_WIDTH);
    lists::setCurSel(widths, 2);
    // Qt emits activated for a user's choice, not for a row set from code, so the test sends the
    // signal by hand after moving the selection.
    emit widths->activated(2);
    EXPECT_EQ(pen.attributes.getWidthCode(), UserLineAttributes::Thick);
    auto* styles = pen.itemAs<QComboBox>(PenSettingsSubDlg::IDC_STYLE);
    lists::setCurSel(styles, 4);
    emit styles->activated(4);
    EXPECT_EQ(pen.attributes.getLineStyle(), UserLineAttributes::DashDotDot);
    auto* patterns = host.brush->itemAs<QComboBox>(BrushSettingsSubDlg::IDC_PATTERN);
    lists::setCurSel(patterns, 3);
    emit patterns->activated(3);
    // Row 0 is the solid fill with style -1, so the style is the position less one: row 3 gives 2.
    EXPECT_EQ(host.brush->getBrushAttributes().getFillStyle(), 2);
    EXPECT_EQ(host.colourChanges, 0);  // only a colour pick tells the host
}

TEST_F(PenBrushFixture, PickingAColourKeepsTheAlphaAndTellsTheHost) {
    ScriptedColorDialogs colours;
    // Answers are used up in the order they were pushed: the first click gets a colour, the second
    // gets nullopt, which acts as Cancel.
    colours.push(RGB(1, 2, 3));
    colours.push(std::nullopt);
    host.pen->setLineAttributes(line(0, 0, ColorRGBA(255, 0, 0, 127)));
    host.pen->itemAs<QPushButton>(PenSettingsSubDlg::IDC_COLOR)->click();
    EXPECT_EQ(host.pen->attributes.getColour(), ColorRGBA(1, 2, 3, 127));
    EXPECT_EQ(host.colourChanges, 1);
    ASSERT_EQ(colours.presets().size(), 1u);
    // The colour dialog opens on the current colour. An RGB value has no alpha, so the 127
    // expected above has to come from the old attributes.
    EXPECT_EQ(colours.presets()[0], RGB(255, 0, 0));
    host.pen->itemAs<QPushButton>(PenSettingsSubDlg::IDC_COLOR)->click();  // cancelled: nothing changes
    EXPECT_EQ(host.pen->attributes.getColour(), ColorRGBA(1, 2, 3, 127));
    EXPECT_EQ(host.colourChanges, 1);
    colours.push(RGB(9, 9, 9));
    host.brush->itemAs<QPushButton>(BrushSettingsSubDlg::IDC_BG_COLOR)->click();
    // The test never sets the brush attributes, so the alpha of 127 comes from the brush part's
    // own starting state, not from the pen colour set above.
    EXPECT_EQ(host.brush->getBrushAttributes().getBackColour(), ColorRGBA(9, 9, 9, 127));
    EXPECT_EQ(host.colourChanges, 1);
    // The swatch shows the colour.
    EXPECT_EQ(drawItem(*host.pen, PenSettingsSubDlg::IDC_COLOR, -1).pixelColor(30, 10), QColor(1, 2, 3));
}

TEST_F(PenBrushFixture, CheckBoxesEnableTheControlsTheyGovern) {
    PenSettingsSubDlg& pen = *host.pen;
    const std::pair<int, int> pairs[] = {{PenSettingsSubDlg::IDC_WIDTH_CHECK, PenSettingsSubDlg::IDC_WIDTH},
                                         {PenSettingsSubDlg::IDC_STYLE_CHECK, PenSettingsSubDlg::IDC_STYLE},
                                         {PenSettingsSubDlg::IDC_COLOR_CHECK, PenSettingsSubDlg::IDC_COLOR}};
    for (const auto& [check, control] : pairs) {
        // The boxes start checked, so the first click turns the control off and the second turns
        // it on again.
        pen.itemAs<QAbstractButton>(check)->click();
        EXPECT_FALSE(pen.isItemEnabled(control)) << control;
        pen.itemAs<QAbstractButton>(check)->click();
        EXPECT_TRUE(pen.isItemEnabled(control)) << control;
    }
    host.brush->enableBrushControls(false);
    for (int id : {1161, 1162, 1163, 1216, 1217, 1218}) EXPECT_FALSE(host.brush->isItemEnabled(id)) << id;
}

TEST_F(PenBrushFixture, PatternListShowsSolidThenEveryHatchStyle) {
    BrushSettingsSubDlg& brush = *host.brush;
    QWidget* patterns = brush.item(BrushSettingsSubDlg::IDC_PATTERN);
    // One solid row plus 53 hatch styles, numbered 0 to 52, makes 54.
    EXPECT_EQ(lists::count(patterns), 54);
    EXPECT_EQ(lists::curSel(patterns), -1);  // fill style -1: no selection, the face shows solid
    const QImage face = drawItem(brush, BrushSettingsSubDlg::IDC_PATTERN, -1);
    const QColor text = QApplication::palette().color(QPalette::Text);
    // Samples eight columns from x = 2 to 51. A hatch would show the base colour in some of them,
    // while a solid fill has the text colour throughout.
    for (int x = 2; x < 58; x += 7) EXPECT_EQ(face.pixelColor(x, 10), text);
    UserLineBrushAttributes values(12, ColorRGBA(), ColorRGBA());
    brush.setBrushAttributes(values);
    EXPECT_EQ(lists::curSel(patterns), -1);  // not touched until the list is filled again
    brush.initPatternCombo();
    // Style 12 is found at row 13, because the solid row comes first.
    EXPECT_EQ(lists::curSel(patterns), 13);
    // Each position draws its hatch pattern in the foreground on the background.
    const QColor base = QApplication::palette().color(QPalette::Base);
    for (int position = 1; position <= 53; ++position) {
        const QImage image = drawItem(brush, BrushSettingsSubDlg::IDC_PATTERN, position);
        const auto pattern = hatchPattern(position - 1);
        // The range stays two pixels inside the top, bottom and left edges. It still covers all
        // eight pattern columns once and all eight pattern rows twice.
        for (int y = 2; y < 18; ++y)
            for (int x = 2; x < 10; ++x) {
                // Each pattern byte is one row with its leftmost pixel in the top bit, and the
                // pattern is anchored at the picture's origin. For x = 2, y = 10 this tests row 2
                // with mask 0x20.
                const bool set = pattern[static_cast<std::size_t>(y % 8)] & (0x80 >> (x % 8));
                ASSERT_EQ(image.pixelColor(x, y), set ? text : base) << "style " << position - 1 << " at " << x << "," << y;
            }
    }
}

TEST(LinePenSettingsDialog, OkReturnsTheShownValuesEvenFromADisabledList) {
    LanguageManager::getInstance();
    LinePenSettingsDialog dlg;
    dlg.attributes = UserLineAttributes(UserLineAttributes::Dash, UserLineAttributes::Thin, ColorRGBA(5, 6, 7, 8));
    dlg.setTitle("Ruler 1");
    dlg.setGroupBoxText("Ruler line");
    ScriptedDialogs script;
    script.push(LinePenSettingsDialog::IDD, [](Dialog& d) {
        EXPECT_EQ(d.caption(), "Ruler 1");
        EXPECT_EQ(d.itemText(LinePenSettingsDialog::IDC_GROUP), "Ruler line");
        auto& host = static_cast<LinePenSettingsDialog&>(d);
        auto* pen = host.findSubDialogAs<PenSettingsSubDlg>(LinePenSettingsDialog::IDC_PLACEHOLDER);
        // A failed ASSERT here returns from the lambda only, not from the test.
        ASSERT_NE(pen, nullptr);
        EXPECT_TRUE(pen->window()->isVisible());
        EXPECT_EQ(lists::curSel(pen->item(PenSettingsSubDlg::IDC_STYLE)), 1);
        pen->itemAs<QAbstractButton>(PenSettingsSubDlg::IDC_WIDTH_CHECK)->click();
        EXPECT_FALSE(pen->isItemEnabled(PenSettingsSubDlg::IDC_WIDTH));
        auto* widths = pen->itemAs<QComboBox>(PenSettingsSubDlg::IDC_WIDTH);
        // Thick is chosen while the list is disabled. OK still returns it, so an unchecked box
        // greys the list but does not hold back its value.
        lists::setCurSel(widths, 2);
        emit widths->activated(2);
        d.itemAs<QPushButton>(IDOK)->click();
    });
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(dlg.attributes.getWidthCode(), UserLineAttributes::Thick);
    EXPECT_EQ(dlg.attributes.getLineStyle(), UserLineAttributes::Dash);
    EXPECT_EQ(dlg.attributes.getColour(), ColorRGBA(5, 6, 7, 8));
}

TEST(LinePenSettingsDialog, CancelLeavesTheAttributesAsTheCallerSetThem) {
    LanguageManager::getInstance();
    LinePenSettingsDialog dlg;
    const UserLineAttributes given(UserLineAttributes::Dot, UserLineAttributes::Thick, ColorRGBA(1, 1, 1, 1));
    dlg.attributes = given;
    ScriptedDialogs script;
    script.push([](Dialog& d) {
        auto* pen = static_cast<LinePenSettingsDialog&>(d).findSubDialogAs<PenSettingsSubDlg>(LinePenSettingsDialog::IDC_PLACEHOLDER);
        auto* styles = pen->itemAs<QComboBox>(PenSettingsSubDlg::IDC_STYLE);
        lists::setCurSel(styles, 0);
        emit styles->activated(0);
        d.endDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.doModal(), IDCANCEL);
    // The style was changed in the sub-dialog, yet the caller's attributes are untouched: edits
    // reach them on OK, not while the dialog is open.
    EXPECT_EQ(dlg.attributes, given);
    EXPECT_EQ(dlg.caption(), "Linie opsætning");
}
