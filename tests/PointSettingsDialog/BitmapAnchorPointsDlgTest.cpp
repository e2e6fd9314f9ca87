// The picture anchor dialog: values kept through an unchanged OK, clicks in the
// frame, the marks it paints and the refusal of texts that are no position.
#include "PointSettingsDialog/BitmapAnchorPointsDlg.h"
#include "PointSettingsTestSupport.h"

#include "LanguageManager/LanguageManager.h"
#include "platform/MessageBox.h"
#include "support/TestEnv.h"

#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace pointsettings_test;
using namespace zelvo::platform;

namespace {

BitmapAnchorPoint anchorAt(double lat, double lon, int x, int y) {
    BitmapAnchorPoint anchor;
    anchor.position = GeoPos(lat, lon);
    anchor.x = x;
    anchor.y = y;
    return anchor;
}

// Writes a plain blue PNG into a fresh directory and returns its path. A real file is needed
// because the dialog is given a path, not an image.
std::string writePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    const std::string path = (zelvo::test::freshDir("picture") / "kort.png").string();
    image.save(QString::fromStdString(path));
    return path;
}

// The picture is made larger than the frame so that there is something to scroll. The two anchors
// lie in opposite hemispheres, so N, S, E and W all occur in the edits.
void fill(BitmapAnchorPointsDlg& dialog) {
    dialog.picturePath = writePicture(2000, 1500);
    dialog.note = "Havneplan";
    dialog.minScale = 1000.0;
    dialog.maxScale = 50000.0;
    dialog.anchor1 = anchorAt(55.5125, -8.25, 10, 20);
    dialog.anchor2 = anchorAt(-33.875, 151.2, 1900, 1400);
}

} // namespace

TEST(BitmapAnchorPointsDlgTest, AnUnchangedOkKeepsAnchorsScalesAndNote) {
    BitmapAnchorPointsDlg dialog;
    fill(dialog);
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.caption(), "Anchor Points");
        // The edits show degrees, whole minutes and thousandths of a minute: 0.25° is 15.000
        // minutes, hence 15'000, and 0.875° of the latitude below is 52.5 minutes, hence 52'500.
        // The sign becomes the letter.
        EXPECT_EQ(dialog.itemText(BitmapAnchorPointsDlg::IDC_LON1), "008°15'000 W");
        EXPECT_EQ(dialog.itemText(BitmapAnchorPointsDlg::IDC_LAT2), "33°52'500 S");
        EXPECT_EQ(dialog.itemText(BitmapAnchorPointsDlg::IDC_MIN_SCALE), "1000");
        EXPECT_EQ(dialog.buttonCheck(BitmapAnchorPointsDlg::IDC_ANCHOR1), 1);
        EXPECT_FALSE(dialog.picture().isNull());
        // The callback has to end the dialog itself, with OK or Cancel; the members are checked
        // once it has closed.
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    // OK reads the anchors back from the edits' texts. Each angle from fill() is a whole number of
    // thousandths of a minute (55.5125° is 55°30.750'), so the trip through the text loses nothing
    // and the tolerance can be this tight.
    EXPECT_NEAR(dialog.anchor1.position.getLat(), 55.5125, 1e-9);
    EXPECT_NEAR(dialog.anchor1.position.getLon(), -8.25, 1e-9);
    EXPECT_NEAR(dialog.anchor2.position.getLat(), -33.875, 1e-9);
    EXPECT_NEAR(dialog.anchor2.position.getLon(), 151.2, 1e-9);
    EXPECT_EQ(dialog.anchor2.x, 1900);
    EXPECT_EQ(dialog.anchor2.y, 1400);
    EXPECT_DOUBLE_EQ(dialog.minScale, 1000.0);
    EXPECT_DOUBLE_EQ(dialog.maxScale, 50000.0);
    EXPECT_EQ(dialog.note, "Havneplan");
}

TEST(BitmapAnchorPointsDlgTest, AFrameClickSetsTheActiveAnchorAndRewritesTheEdits) {
    BitmapAnchorPointsDlg dialog;
    fill(dialog);
    // Anchor 1's latitude is typed over here although the click later goes to anchor 2, which
    // shows that a click rewrites the edits of both anchors.
    runDialog(dialog, [&] {
        // A typed position not yet confirmed is replaced by the rewrite.
        dialog.setItemText(BitmapAnchorPointsDlg::IDC_LAT1, "10°00'000 N");
        auto* horizontal = dialog.itemAs<QScrollBar>(BitmapAnchorPointsDlg::IDC_HSCROLL);
        ASSERT_TRUE(horizontal);
        EXPECT_GT(horizontal->maximum(), 0);
        // Scrolls the picture 100 pixels to the left under the frame. The vertical bar stays at 0,
        // so only x gets a scroll part.
        horizontal->setValue(100);
        // Both check states are set by hand before the click is reported, so that exactly one
        // anchor button is checked when the command is handled.
        dialog.setButtonCheck(BitmapAnchorPointsDlg::IDC_ANCHOR2, 1);
        dialog.setButtonCheck(BitmapAnchorPointsDlg::IDC_ANCHOR1, 0);
        dialog.sendCommand(BitmapAnchorPointsDlg::IDC_ANCHOR2, Notify::Clicked);
        EXPECT_EQ(dialog.activeAnchor(), 2);
        dialog.frameClicked(QPoint(30, 40));
        // Frame position plus scroll position gives the picture pixel: 30 + 100 = 130 across, 40 +
        // 0 = 40 down. Anchor 1 was not active and keeps its x of 10.
        EXPECT_EQ(dialog.anchor2.x, 130);
        EXPECT_EQ(dialog.anchor2.y, 40);
        EXPECT_EQ(dialog.anchor1.x, 10);
        EXPECT_EQ(dialog.itemText(BitmapAnchorPointsDlg::IDC_X2), "130");
        // 0.5125° is 30.75 minutes, so this is the stored 55.5125 again and not the typed 10°.
        EXPECT_EQ(dialog.itemText(BitmapAnchorPointsDlg::IDC_LAT1), "55°30'750 N");
        // Emptying a pixel edit gives 0, emptying a scale keeps it.
        dialog.setItemText(BitmapAnchorPointsDlg::IDC_Y2, "");
        dialog.setItemText(BitmapAnchorPointsDlg::IDC_MAX_SCALE, "");
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    // An empty pixel edit counts as 0, which is a valid pixel, while the emptied scale falls back
    // to the value from fill().
    EXPECT_EQ(dialog.anchor2.y, 0);
    EXPECT_DOUBLE_EQ(dialog.maxScale, 50000.0);
}

TEST(BitmapAnchorPointsDlgTest, AnAnchorAtTheOriginIsMarkedOnTheFramesCorner) {
    BitmapAnchorPointsDlg dialog;
    // Pixel 0, 0 is a real place in the picture and must not be taken for an anchor that is not
    // set. Anchor 2 lies well away from it, so the two marks cannot overlap.
    dialog.anchor1 = anchorAt(0, 0, 0, 0);
    dialog.anchor2 = anchorAt(0, 0, 100, 50);
    runDialog(dialog, [&] {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        dialog.paintFrame(painter, image.size());
        painter.end();
        // The probes sit on the marks' lines: five pixels right of anchor 1, five above anchor 2,
        // and (-7, -7) from anchor 2, which is about 9.9 pixels from its centre and so on the
        // circle. The last one is far from both marks and must still be background.
        EXPECT_EQ(image.pixelColor(5, 0), QColor(255, 0, 0));     // anchor 1's cross on the corner
        EXPECT_EQ(image.pixelColor(100, 45), QColor(255, 0, 0));  // anchor 2's cross
        EXPECT_EQ(image.pixelColor(93, 43), QColor(0, 255, 0));   // and its circle
        EXPECT_EQ(image.pixelColor(180, 20), QColor(Qt::black));
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
}

TEST(BitmapAnchorPointsDlgTest, ATextThatIsNoPositionIsRefused) {
    // Stands ready before the dialog runs, so the refusal is recorded and answered here and does
    // not wait for a user.
    ScriptedMessageBoxes boxes;
    BitmapAnchorPointsDlg dialog;
    fill(dialog);
    runDialog(dialog, [&] {
        dialog.setItemText(BitmapAnchorPointsDlg::IDC_LON2, "øst");
        dialog.sendCommand(IDOK, Notify::Clicked);
        // A refused OK leaves the dialog open for the user to correct the text, so the test has to
        // end it with Cancel.
        EXPECT_TRUE(dialog.isModalRunning());
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, LanguageManager::getStr("str_BAD_POSITION_TEXT"));
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    // The refused text has not reached the anchor, which keeps the longitude from fill().
    EXPECT_NEAR(dialog.anchor2.position.getLon(), 151.2, 1e-9);
}
