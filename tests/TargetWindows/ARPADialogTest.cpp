// The target list over a real instrument fed with AIS and radar sentences.
#include "TargetWindows/ARPADialog.h"

#include "AISReceiver/ArpaTarget.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "TargetWindows/ArpaTargetListCtrl.h"
#include "TargetWindows/TargetTexts.h"
#include "AISReceiver/AISTestSupport.h"
#include "TargetWindowsTestSupport.h"
#include "platform/SettingsStore.h"
#include "platform/dialogs/DialogTesting.h"

#include "GuiUtility/APIUtility.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include <set>
#include <tuple>

#include <gtest/gtest.h>

using namespace target_test;
using namespace zelvo::platform;
using testing::_;
using testing::NiceMock;

namespace {

// Drives the target list window against an instrument that parses sentences and a mocked kernel.
// Sentences go into the instrument, the dialog hears of them as its observer, and the cells are
// read back from the list control, after refreshTargets where something changed while the window
// was open. The mock kernel is tied to the same instrument and records the commands that clicks
// lead to. Rows are found by target number, since a refresh may sort them into other places. Sort
// choice, window place and column widths live in the registry under PlacementKey, so a test that
// depends on them writes or deletes them before it opens the window.
class ARPADialogTest : public testing::Test {
protected:
    // A test with an instrument of its own calls answerFrom again, so that the window and the
    // kernel speak of the same targets.
    void SetUp() override { kernel.answerFrom(*fixture.arpa); }

    // A window made as the kernel makes it: created, shown and attached.
    std::unique_ptr<ARPADialog> open() {
        // The caller owns the dialog as a local of the test body, so it is destroyed before the
        // kernel and the instrument, which are members of the test object. create() is checked
        // with EXPECT, because the fatal ASSERT form needs a function that returns void.
        auto dialog = std::make_unique<ARPADialog>(&kernel, fixture.arpa.get());
        EXPECT_TRUE(dialog->create());
        dialog->window()->show();
        // Targets fed before this point are in the list when open() returns, and tests read them
        // without a refresh. Targets fed later arrive through the observer and wait for
        // refreshTargets.
        fixture.arpa->attachObserver(dialog.get());
        return dialog;
    }

    // Searches the rows for the target number kept as item data: the MMSI of an AIS ship or the
    // number the radar gave. Call it anew after each refresh, because a row index does not survive
    // a sort. The result is -1 for a target without a row, and callers pass it on unchecked, so
    // feed the target first.
    int itemOf(ARPADialog& dialog, int id) {
        ArpaTargetListCtrl* list = dialog.list();
        for (int r = 0; r < list->getItemCount(); ++r)
            if (list->getItemData(r) == id) return r;
        return -1;
    }

    // Sends the press and the release straight to the viewport, whose coordinates cellRect uses.
    // sendEvent returns after the handlers have run, so the effect of the click can be checked on
    // the next line.
    void click(ARPADialog& dialog, int id, int column) {
        ArpaTargetListCtrl* list = dialog.list();
        const QPoint point = list->cellRect(itemOf(dialog, id), column).center();
        QMouseEvent press(QEvent::MouseButtonPress, point, list->viewport()->mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // The second button argument is what is held after the event: the left button during the
        // press, nothing once it is released.
        QMouseEvent release(QEvent::MouseButtonRelease, point, list->viewport()->mapToGlobal(point), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QApplication::sendEvent(list->viewport(), &release);
    }

    // Declared before the kernel and therefore destroyed after it, so the mock is gone before the
    // instrument it was tied to.
    InstrumentFixture fixture;
    // A NiceMock lets calls pass silently when no expectation names them, so each test states just
    // the calls it is about.
    NiceMock<MockKernel> kernel;
};

} // namespace

TEST_F(ARPADialogTest, RowsShowTheTargetsAsTheSentencesGiveThem) {
    // The arguments after the MMSI are latitude, longitude, speed and course.
    fixture.feed(classAReport(12345678, 55.05, 10.60, 12.3, 45.0));
    // Target 7 at range 2.5, bearing 045 true, speed 10.0, course 090 true, with a closest
    // approach of 0.5 in 12.0 minutes, distances in nautical miles (N). The expectations below
    // follow these fields one by one.
    fixture.feedText("$RATTM,07,2.5,045,T,10.0,090,T,0.5,12.0,N,HAVFRUE,T,,*00");
    auto dialog = open();
    ArpaTargetListCtrl* list = dialog->list();
    ASSERT_EQ(list->getItemCount(), 2);
    const int ais = itemOf(*dialog, 12345678);
    const int radar = itemOf(*dialog, 7);
    // Both kinds of number fill nine characters: the eight digits of 12345678 get one leading
    // zero, the single digit 7 gets eight blanks.
    EXPECT_EQ(list->getItemText(ais, ArpaTargetListCtrl::ColNumber), "012345678");
    EXPECT_EQ(list->getItemText(radar, ArpaTargetListCtrl::ColNumber), "        7");
    EXPECT_EQ(list->getItemText(radar, ArpaTargetListCtrl::ColName), "HAVFRUE");
    // The two escaped bytes are the degree sign in UTF-8.
    EXPECT_EQ(list->getItemText(radar, ArpaTargetListCtrl::ColBearing), "045\xC2\xB0");
    // An apostrophe takes the place of the decimal point, so 2.5 reads 2'5.
    EXPECT_EQ(list->getItemText(radar, ArpaTargetListCtrl::ColDistance), "    2'5");
    EXPECT_EQ(list->getItemText(radar, ArpaTargetListCtrl::ColTcpa), "00:12:00");
    EXPECT_EQ(list->getItemText(radar, ArpaTargetListCtrl::ColTracking), "inactive");

    // The side of the closest approach: 0 and more starboard, below 0 port.
    const struct {
        double cpa;
        const char* text;
    } sides[] = {{-0.25, "    0.25 PORT"}, {0.0, "    0.00 STB"}, {1.5, "    1.50 STB"}};
    // The sign of the figure becomes the word and the number is shown without it: -0.25 reads 0.25
    // PORT. Exactly 0.0 is the boundary and counts as starboard.
    for (const auto& side : sides) {
        fixture.arpa->findTarget(7)->setCPAAndTCPA(side.cpa, 0.1);
        // Setting the approach on the target tells the window nothing. targetUpdated reports the
        // change and refreshTargets brings it into the row; the row is looked up again afterwards
        // because the refresh may have moved it.
        dialog->targetUpdated(fixture.arpa->findTarget(7));
        dialog->refreshTargets();
        EXPECT_EQ(list->getItemText(itemOf(*dialog, 7), ArpaTargetListCtrl::ColCpa), side.text) << side.cpa;
    }
}

// Until an approach is computed (the radar gave none) a target has no time to the
// closest point. One on the own course at the own speed never comes closer: it
// has none either, and 00:00:00 would read "closest now"; its CPA is its range.
TEST_F(ARPADialogTest, ATargetWithoutTimeToTheClosestPointShowsNotAvailable) {
    // The empty fields after the course are CPA and TCPA, so no approach comes with either
    // sentence. Target 7 lies abeam to starboard and steers 000 at 10 knots; target 8 lies ahead
    // and steers 180 at 10 knots.
    fixture.feedText("$RATTM,07,0.3,090,T,10.0,000,T,,,N,ABEAM,T,,*00");
    fixture.feedText("$RATTM,08,2.5,000,T,10.0,180,T,,,N,AHEAD,T,,*00");
    auto dialog = open();
    ArpaTargetListCtrl* list = dialog->list();
    EXPECT_EQ(list->getItemText(itemOf(*dialog, 7), ArpaTargetListCtrl::ColTcpa), "n/a");
    for (const int id : {7, 8}) {
        ArpaTarget* target = fixture.arpa->findTarget(id);
        // The own ship is given course 0 and speed 10 here. Against that, target 7 has no relative
        // motion at all, while target 8 closes at 10 + 10 = 20 knots.
        target->computeCPA(fixture.arpa->currentOwnShipPosition(), 0.0, 10.0);
        dialog->targetUpdated(target);
    }
    dialog->refreshTargets();
    EXPECT_EQ(list->getItemText(itemOf(*dialog, 7), ArpaTargetListCtrl::ColTcpa), "n/a");
    // With the range constant at 0.3 the closest approach is the present one, and bearing 090 from
    // a ship steering north puts it to starboard.
    EXPECT_EQ(list->getItemText(itemOf(*dialog, 7), ArpaTargetListCtrl::ColCpa), "    0.30 STB");
    EXPECT_FALSE(fixture.arpa->findTarget(7)->collisionAlarm);
    // Closing at 20 kn from 2.5 nm: seven and a half minutes.
    EXPECT_EQ(list->getItemText(itemOf(*dialog, 8), ArpaTargetListCtrl::ColTcpa).substr(0, 6), "00:07:");

    // The ship ahead turns to the own course and speed: its time goes.
    ArpaTarget* ahead = fixture.arpa->findTarget(8);
    // This takes the relative speed of target 8 to zero, as for target 7. The time shown a moment
    // ago must be replaced by n/a and not stay behind as an old value.
    ahead->setCourseAndSpeed(0.0, 10.0);
    ahead->computeCPA(fixture.arpa->currentOwnShipPosition(), 0.0, 10.0);
    dialog->targetUpdated(ahead);
    dialog->refreshTargets();
    EXPECT_EQ(list->getItemText(itemOf(*dialog, 8), ArpaTargetListCtrl::ColTcpa), "n/a");
}

// Before the own ship has a position of this run an AIS ship lies at no known
// distance: its bearing, distance, CPA and TCPA show as not available, not as
// figures from where the ship starts. The radar's figures show whatever the GPS.
TEST_F(ARPADialogTest, BeforeTheOwnShipHasAPositionAnAisShipShowsNoDistanceNorApproach) {
    // Made here, apart from the fixture's instrument, and given no own position before the two
    // reports arrive.
    Arpa withoutPosition(nullptr, ArpaRegistryKey);
    // Ties the mock to the new instrument; SetUp had tied it to the fixture's, which has received
    // neither of these targets.
    kernel.answerFrom(withoutPosition);
    withoutPosition.handleSentence(classAReport(12345678, 55.05, 10.60, 12.3, 45.0));
    withoutPosition.handleSentence(zelvo::test::nmeaFields("$RATTM,07,2.5,045,T,10.0,090,T,0.5,12.0,N,HAVFRUE,T,,"));
    // open() would attach to the fixture's instrument, so its steps are repeated here. The dialog
    // is declared after the instrument it observes and so is destroyed before it.
    ARPADialog dialog(&kernel, &withoutPosition);
    ASSERT_TRUE(dialog.create());
    dialog.window()->show();
    withoutPosition.attachObserver(&dialog);
    ArpaTargetListCtrl* list = dialog.list();
    const int ais = itemOf(dialog, 12345678);
    // These four figures are measured from the own ship. The speed below comes from the ship's own
    // report and needs no position, so it is shown all the same.
    for (const int column : {ArpaTargetListCtrl::ColBearing, ArpaTargetListCtrl::ColDistance,
                             ArpaTargetListCtrl::ColCpa, ArpaTargetListCtrl::ColTcpa})
        EXPECT_EQ(list->getItemText(ais, column), "n/a") << column;
    EXPECT_EQ(list->getItemText(ais, ArpaTargetListCtrl::ColSpeed), "   12.3");
    // A radar measures range and bearing from the own ship itself, so the figures in its sentence
    // hold without a GPS position.
    const int radar = itemOf(dialog, 7);
    EXPECT_EQ(list->getItemText(radar, ArpaTargetListCtrl::ColDistance), "    2'5");
    EXPECT_EQ(list->getItemText(radar, ArpaTargetListCtrl::ColCpa), "    0.50 STB");
    EXPECT_EQ(list->getItemText(radar, ArpaTargetListCtrl::ColTcpa), "00:12:00");

    // The first position: the ship is measured from it at the next step.
    const GeoPos own(55.0, 10.5939);
    // newPosition hands the instrument its own position; followOwnShip is the step in which the
    // ship is measured from it, here with course and speed 0.
    withoutPosition.newPosition(own);
    ArpaTarget* ship = withoutPosition.findTarget(12345678);
    ship->followOwnShip(own, 0.0, 0.0);
    dialog.refreshTargets();
    // The latitudes differ by 0.05 degrees, which is 3 nm. The longitudes differ by 0.0061
    // degrees, about 0.21 nm at this latitude. Together that makes about 3.007 nm, shown as 3'0.
    EXPECT_EQ(list->getItemText(itemOf(dialog, 12345678), ArpaTargetListCtrl::ColDistance), "    3'0");
    EXPECT_NE(list->getItemText(itemOf(dialog, 12345678), ArpaTargetListCtrl::ColCpa), "n/a");
}

// A report with SOG 102.3 and COG 360 has no course and no speed: the list says
// so, instead of 0.0 as if measured, or the last ones.
TEST_F(ARPADialogTest, CourseAndSpeedNotAvailableShowAsSuch) {
    // One report object serves all three messages, and a field keeps its value until it is set
    // again. Speed and course are counted in tenths: 123 is 12.3 knots, 450 is 45.0 degrees.
    zelvo::test::PositionReport report;
    report.mmsi = 211000001;
    report.lat = 55.05;
    report.lon = 10.60;
    report.speedTenths = 123;
    report.courseTenths = 450;
    fixture.feed(zelvo::test::positionReportFields(report));
    report.mmsi = 211000002;
    // 1023 and 3600 are the AIS values for speed and course not available. They must not be shown
    // as 102.3 knots and 360 degrees.
    report.speedTenths = 1023;
    report.courseTenths = 3600;
    fixture.feed(zelvo::test::positionReportFields(report));
    auto dialog = open();
    ArpaTargetListCtrl* list = dialog->list();
    // The literal is split before the last 0 because a hex escape takes in each hex digit that
    // follows: written together, \xB0 and the 0 would be read as one number too large for a
    // character.
    EXPECT_EQ(list->getItemText(itemOf(*dialog, 211000001), ArpaTargetListCtrl::ColCourse), "045\xC2\xB0" "0");
    EXPECT_EQ(list->getItemText(itemOf(*dialog, 211000001), ArpaTargetListCtrl::ColSpeed), "   12.3");
    EXPECT_EQ(list->getItemText(itemOf(*dialog, 211000002), ArpaTargetListCtrl::ColCourse), "n/a");
    EXPECT_EQ(list->getItemText(itemOf(*dialog, 211000002), ArpaTargetListCtrl::ColSpeed), "n/a");

    // The moving ship stops reporting its motion: not available, not 045 / 12.3.
    report.mmsi = 211000001;
    // Just the MMSI was set back, so the report still carries 1023 and 3600 from the second ship,
    // now in the name of the first. The feed reaches the window through the observer, and the
    // refresh has to overwrite the old 045 and 12.3.
    fixture.feed(zelvo::test::positionReportFields(report));
    dialog->refreshTargets();
    EXPECT_EQ(list->getItemText(itemOf(*dialog, 211000001), ArpaTargetListCtrl::ColCourse), "n/a");
    EXPECT_EQ(list->getItemText(itemOf(*dialog, 211000001), ArpaTargetListCtrl::ColSpeed), "n/a");
}

// Follows one target in and another out. A new one is held back until a refresh, which appends it
// below the rows already there, and the refresh after that sorts it into place. A lost one leaves
// without waiting for a refresh.
TEST_F(ARPADialogTest, ANewTargetComesLastUntilTheRefreshAndALostOneGoesAtOnce) {
    fixture.feed(classAReport(211000001, 55.05, 10.60, 5.0, 10.0));
    // Stored before open(), so that the window comes up with this sorting. Descending order is
    // what makes the test tell: 311000002 is the larger number and has to move from the last row
    // to the first. Ascending, it would stay where it was appended and no sort would be seen.
    writeRegistryInt(ARPADialog::PlacementKey, "sort column", ArpaTargetListCtrl::ColNumber);
    writeRegistryBool(ARPADialog::PlacementKey, "sort ascending", false);
    auto dialog = open();
    fixture.feed(classAReport(311000002, 55.06, 10.61, 5.0, 10.0));
    ArpaTargetListCtrl* list = dialog->list();
    EXPECT_EQ(list->getItemCount(), 1) << "rows reach the list at the refresh";
    dialog->refreshTargets();
    ASSERT_EQ(list->getItemCount(), 2);
    EXPECT_EQ(list->getItemData(1), 311000002) << "appended first";
    dialog->refreshTargets();
    EXPECT_EQ(list->getItemData(0), 311000002) << "sorted, descending numbers";

    // The loss is reported straight to the dialog, and the row count is checked with no refresh in
    // between.
    dialog->targetLost(fixture.arpa->findTarget(211000001));
    ASSERT_EQ(list->getItemCount(), 1);
    EXPECT_EQ(list->getItemData(0), 311000002);
    // The control keeps its own row records beside the visible items, and the two must shrink
    // together.
    EXPECT_EQ(dialog->list()->rows().size(), 1u);
}

TEST_F(ARPADialogTest, SortingKeepsTheSelectedTargetSelected) {
    fixture.feedText("$RATTM,01,2.5,045,T,10.0,090,T,0.5,12.0,N,BRAVO,T,,*00");
    fixture.feedText("$RATTM,02,2.5,045,T,10.0,090,T,0.5,12.0,N,CHARLIE,T,,*00");
    // Sorted by name, BRAVO (1) stands above CHARLIE (2). After the renaming to ZULU the right
    // order is 2, 1.
    writeRegistryInt(ARPADialog::PlacementKey, "sort column", ArpaTargetListCtrl::ColName);
    auto dialog = open();
    ArpaTargetListCtrl* list = dialog->list();
    list->setItemSelected(itemOf(*dialog, 1), true);
    // Called by hand after the selection was set from code; it carries the selection over to the
    // highlighted flag of the targets.
    list->OnItemChanged();
    EXPECT_TRUE(fixture.arpa->findTarget(1)->highlighted);

    // Renamed so that the order turns round at the next refresh.
    fixture.feedText("$RATTM,01,2.5,045,T,10.0,090,T,0.5,12.0,N,ZULU,T,,*00");
    // A refresh sorts by the texts in the list and then writes the new ones, so this one still
    // sorts by BRAVO and then shows ZULU. The second refresh sorts by ZULU and moves the row.
    dialog->refreshTargets();
    EXPECT_EQ(list->getItemData(0), 1) << "the new name is written after the sort";
    dialog->refreshTargets();
    EXPECT_EQ(list->getItemData(0), 2);
    // The selection belongs to the target and not to the row. Had it stayed with row 0, target 2
    // would now be selected and framed on the chart.
    EXPECT_EQ(dialog->getSelectedTargetNumbers(), std::vector<int>{1});
    EXPECT_TRUE(fixture.arpa->findTarget(1)->highlighted);
    EXPECT_FALSE(fixture.arpa->findTarget(2)->highlighted);

    // Leaving the window drops the selection and the chart frames.
    dialog->OnActivate(false);
    EXPECT_TRUE(dialog->getSelectedTargetNumbers().empty());
    EXPECT_FALSE(fixture.arpa->findTarget(1)->highlighted);
}

TEST_F(ARPADialogTest, ClicksCentreTheChartAndToggleTheTrack) {
    fixture.feed(classAReport(12345678, 55.05, 10.60, 12.3, 45.0));
    auto dialog = open();
    // A copy, taken before the click, to compare with what the kernel receives.
    const GeoPos position = fixture.arpa->findTarget(12345678)->getPosition();
    {
        // Within this block the calls must come in the order written: automatic homing is paused
        // first, then the chart is centred.
        testing::InSequence order;
        EXPECT_CALL(kernel, pauseAutoHome());
        EXPECT_CALL(kernel, setMapCentre(testing::Truly([&](const GeoPos& p) {
                        return p.getLat() == position.getLat() && p.getLon() == position.getLon();
                    })));
    }
    click(*dialog, 12345678, ArpaTargetListCtrl::ColHome);
    // Checks the expectations at this point and drops them, so that each click is judged by its
    // own set.
    testing::Mock::VerifyAndClearExpectations(&kernel);

    // An address with no object behind it. It serves as an answer other than nullptr, meaning a
    // track is running, and must not be dereferenced.
    auto* tracker = reinterpret_cast<ArpaTargetTracker*>(0x10);
    // The click decides by asking the kernel for a tracker: none means start, one means stop. Both
    // answers are played through, and in the second case a start would fail the test.
    EXPECT_CALL(kernel, findArpaTargetTracker(12345678)).WillRepeatedly(testing::Return(nullptr));
    EXPECT_CALL(kernel, cmStartArpaTargetTrack(12345678, true));
    click(*dialog, 12345678, ArpaTargetListCtrl::ColTracking);
    testing::Mock::VerifyAndClearExpectations(&kernel);
    EXPECT_CALL(kernel, findArpaTargetTracker(12345678)).WillRepeatedly(testing::Return(tracker));
    EXPECT_CALL(kernel, cmStopArpaTargetTrack(12345678));
    EXPECT_CALL(kernel, cmStartArpaTargetTrack(_, _)).Times(0);
    click(*dialog, 12345678, ArpaTargetListCtrl::ColTracking);
}

// A double click is a press, a release, a second press that is the double click
// and its release: the track is toggled by the click, once.
TEST_F(ARPADialogTest, ADoubleClickOnATrackingBoxTogglesTheTrackOnce) {
    fixture.feed(classAReport(12345678, 55.05, 10.60, 12.3, 45.0));
    auto dialog = open();
    auto* tracker = reinterpret_cast<ArpaTargetTracker*>(0x10);
    bool tracking = false;
    // The flag lets the mock behave like a kernel that remembers: a start makes a tracker exist, a
    // stop removes it. A second toggle would therefore show up as a stop and not pass as another
    // start.
    ON_CALL(kernel, findArpaTargetTracker(12345678)).WillByDefault([&](int) { return tracking ? tracker : nullptr; });
    ON_CALL(kernel, cmStartArpaTargetTrack(12345678, true)).WillByDefault([&](int, bool) { tracking = true; });
    ON_CALL(kernel, cmStopArpaTargetTrack(12345678)).WillByDefault([&](int) { tracking = false; });
    // The expectation has no action of its own, so the ON_CALL action still runs and the flag
    // changes while the calls are counted.
    EXPECT_CALL(kernel, cmStartArpaTargetTrack(12345678, true)).Times(1);
    EXPECT_CALL(kernel, cmStopArpaTargetTrack(_)).Times(0);

    ArpaTargetListCtrl* list = dialog->list();
    const QPoint point = list->cellRect(itemOf(*dialog, 12345678), ArpaTargetListCtrl::ColTracking).center();
    const QPoint global = list->viewport()->mapToGlobal(point);
    const auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent event(type, point, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    // Qt delivers the second press of a double click as this event type in place of an ordinary
    // press, and it must not toggle the track again.
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_TRUE(tracking);
    // Shows that the double click did reach the list, so the single toggle above is not due to the
    // event having been lost.
    EXPECT_EQ(list->lastDoubleClickColumn(), ArpaTargetListCtrl::ColTracking);

    // The next single click stops it again.
    testing::Mock::VerifyAndClearExpectations(&kernel);
    // Clearing the expectations left the ON_CALL answers in force, so the kernel still reports a
    // tracker and the click has to stop it.
    EXPECT_CALL(kernel, cmStopArpaTargetTrack(12345678)).Times(1);
    click(*dialog, 12345678, ArpaTargetListCtrl::ColTracking);
    EXPECT_FALSE(tracking);
}

// Compares drawn cells pixel by pixel with the same controls drawn directly by the widget's style.
// This holds under whatever style is in use, as long as both pictures have the same size, format
// and background.
TEST_F(ARPADialogTest, DrawnCellsShowTheStylesControlsInTheStateOfTheirRow) {
    for (const char* sentence : {"$RATTM,01,2.5,045,T,10.0,090,T,0.5,12.0,N,A,T,,*00",
                                 "$RATTM,02,2.5,045,T,10.0,090,T,0.5,12.0,N,B,T,,*00",
                                 "$RATTM,03,2.5,045,T,10.0,090,T,0.5,12.0,N,C,T,,*00"})
        fixture.feedText(sentence);
    auto* tracker = reinterpret_cast<ArpaTargetTracker*>(0x10);
    // Tracked, untracked, tracked: the row in the middle differs from both neighbours, so a state
    // carried over from one row to the next would be noticed.
    std::set<int> tracked = {1, 3};
    ON_CALL(kernel, findArpaTargetTracker(_)).WillByDefault([&](int id) { return tracked.count(id) ? tracker : nullptr; });
    auto dialog = open();
    ArpaTargetListCtrl* list = dialog->list();
    // Taken from row 0 and used for each row, which relies on the rows being equally high.
    const QSize boxSize = list->cellRect(0, ArpaTargetListCtrl::ColTracking).size();
    const QSize buttonSize = list->cellRect(0, ArpaTargetListCtrl::ColHome).size();
    auto blank = [](QSize size) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents; without the fill, two equal drawings could differ
        // in pixels nobody painted.
        image.fill(Qt::white);
        return image;
    };
    // A cell as the list draws it, on white.
    auto cell = [&](int id, int column) {
        const QSize size = column == ArpaTargetListCtrl::ColHome ? buttonSize : boxSize;
        QImage image = blank(size);
        QPainter painter(&image);
        bool red = false;
        // paintCell has to return true for both of these columns; the picture is compared
        // afterwards.
        EXPECT_TRUE(list->paintCell(painter, QRect(QPoint(), size), itemOf(*dialog, id), column, red));
        return image;
    };
    // The same controls as the style draws them, on white.
    auto box = [&](bool checked) {
        QImage image = blank(boxSize);
        QPainter painter(&image);
        QStyleOptionButton option;
        option.rect = image.rect();
        option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        list->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, list);
        return image;
    };
    auto button = [&] {
        QImage image = blank(buttonSize);
        QPainter painter(&image);
        QStyleOptionButton option;
        option.rect = image.rect();
        option.state = QStyle::State_Enabled | QStyle::State_Raised;
        list->style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, list);
        const QImage cross = ArpaTargetListCtrl::crosshairBitmap();
        // White counts as transparent, so the bevel shows through around the cross. The offset of
        // 5 pixels up and left from the centre has to match the list's own placing, or the
        // pictures differ.
        drawBitmapWithTransparentColor(painter, cross, option.rect.center().x() - 5, option.rect.center().y() - 5,
                                       RGB(255, 255, 255));
        return image;
    };
    for (const int id : {1, 2, 3}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(cell(id, ArpaTargetListCtrl::ColTracking), box(id != 2));
        EXPECT_EQ(cell(id, ArpaTargetListCtrl::ColHome), button());
    }
    // Guards the comparisons above: if the style drew both states alike, they would pass whatever
    // state the list had chosen.
    EXPECT_NE(box(true), box(false));
    // A track stopped shows at the row's next drawing.
    tracked.erase(1);
    EXPECT_EQ(cell(1, ArpaTargetListCtrl::ColTracking), box(false));
    EXPECT_EQ(cell(3, ArpaTargetListCtrl::ColTracking), box(true));
}

TEST_F(ARPADialogTest, AlarmCellsAreRedWithWhiteTextAndTheRestAsUsual) {
    for (const char* sentence : {"$RATTM,01,2.5,045,T,10.0,090,T,0.5,12.0,N,ALPHA,T,,*00",
                                 "$RATTM,02,2.5,045,T,10.0,090,T,0.5,12.0,N,BRAVO,T,,*00",
                                 "$RATTM,03,2.5,045,T,10.0,090,T,0.5,12.0,N,CHARLIE,T,,*00"})
        fixture.feedText(sentence);
    auto dialog = open();
    for (const int id : {1, 2, 3}) {
        // Target 1 gets a collision alarm alone, target 2 a watch alarm alone, target 3 neither.
        // refreshTargets is not called before the picture is taken, so the drawing has to go by
        // the targets' present state.
        fixture.arpa->findTarget(id)->collisionAlarm = id == 1;
        fixture.arpa->findTarget(id)->aisWatchState = id == 2 ? 1 : 0;
    }
    ArpaTargetListCtrl* list = dialog->list();
    // A selected row is drawn in the selection colours, which would upset the colour counts.
    list->clearSelection();
    dialog->window()->resize(1600, 300);  // every column in view
    const QImage picture = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The colours of a cell: mostly red, anything light, anything dark.
    auto looks = [&](int id, int column) {
        // One pixel is left off on each side to keep cell borders out of the count. The rectangle
        // is used directly as pixel positions in the picture, which needs a screen scale of one
        // pixel per widget unit.
        const QRect cell = list->cellRect(itemOf(*dialog, id), column).adjusted(1, 1, -1, -1);
        int red = 0, light = 0, dark = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c == QColor(255, 0, 0)) ++red;
                else if (c.lightness() > 200) ++light;
                else if (c.lightness() < 100) ++dark;
            }
        // Red has to cover more than half of the cell: of 2000 pixels at least 1001. Pure red has
        // a lightness of about 127 and blending it with white makes it lighter, so smoothed white
        // text on red never counts as dark.
        return std::tuple{red > cell.width() * cell.height() / 2, light > 0, dark > 0};
    };
    // Red ground with white text and nothing dark; the plain look is a light ground with dark
    // text.
    const auto alarm = std::tuple{true, true, false};
    const auto plain = std::tuple{false, true, true};
    // The alarms colour different cells of a row: a collision alarm the CPA and TCPA, a watch
    // alarm the name and number. The plain cases for targets 1 and 2 make sure that neither alarm
    // colours the other's cells.
    const struct {
        int id;
        int column;
        std::tuple<bool, bool, bool> look;
    } cases[] = {
        {1, ArpaTargetListCtrl::ColCpa, alarm},     {1, ArpaTargetListCtrl::ColTcpa, alarm},
        {1, ArpaTargetListCtrl::ColName, plain},    {1, ArpaTargetListCtrl::ColNumber, plain},
        {2, ArpaTargetListCtrl::ColName, alarm},    {2, ArpaTargetListCtrl::ColNumber, alarm},
        {2, ArpaTargetListCtrl::ColCpa, plain},     {3, ArpaTargetListCtrl::ColName, plain},
        {3, ArpaTargetListCtrl::ColDistance, plain}, {3, ArpaTargetListCtrl::ColTcpa, plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.id << " column " << c.column);
        EXPECT_EQ(looks(c.id, c.column), c.look);
    }
}

TEST_F(ARPADialogTest, AisAlarmAcknowledgesOnlyRaisedAlarms) {
    const int mmsis[] = {211000001, 211000002, 211000003};
    for (const int mmsi : mmsis) fixture.feed(classAReport(mmsi, 55.05, 10.60, 5.0, 10.0));
    // State 1 is a raised alarm and 2 an acknowledged one. The button may turn 1 into 2 and has to
    // leave 0 and 2 alone, so a ship without an alarm does not become acknowledged in advance.
    const struct {
        int before, after;
    } states[] = {{0, 0}, {1, 2}, {2, 2}};
    for (int i = 0; i < 3; ++i) fixture.arpa->findTarget(mmsis[i])->aisWatchState = states[i].before;
    auto dialog = open();
    // Goes through the dialog's command handling as a click on the button does, so the connection
    // from button to handler is tested too.
    dialog->sendCommand(ARPADialog::IDC_AIS_ALARM, Notify::Clicked);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fixture.arpa->findTarget(mmsis[i])->aisWatchState, states[i].after) << i;
}

TEST_F(ARPADialogTest, DoubleClicksOpenByColumnOnlyForOneSelectedTarget) {
    fixture.feedText("$RATTM,01,2.5,045,T,10.0,090,T,0.5,12.0,N,A,T,,*00");
    fixture.feedText("$RATTM,02,2.5,045,T,10.0,090,T,0.5,12.0,N,B,T,,*00");
    auto dialog = open();
    ArpaTargetListCtrl* list = dialog->list();
    list->setItemSelected(itemOf(*dialog, 2), true);
    // An expectation without a count wants exactly one call. Six columns are double-clicked below,
    // and each of these three commands may be reached just once, for the selected target 2.
    EXPECT_CALL(kernel, cmOpenArpaTargetDetails(2));
    EXPECT_CALL(kernel, cmArpaTrackSetup(2));
    EXPECT_CALL(kernel, cmModifyArpaTargetName(2));
    for (const int column : {0, 3, 4, 1, 5, 10}) dialog->OnDblClkList(column);
    testing::Mock::VerifyAndClearExpectations(&kernel);

    // Adds target 1 to the selection, so two rows are now selected and the double click has no
    // single target to open.
    list->setItemSelected(itemOf(*dialog, 1), true);
    EXPECT_CALL(kernel, cmOpenArpaTargetDetails(_)).Times(0);
    dialog->OnDblClkList(0);
}

TEST_F(ARPADialogTest, TheCloseBoxTellsTheKernelAndTheWindowDeletesItself) {
    // Reports its destruction through a flag that outlives it, as the dialog itself cannot be
    // asked once it is gone.
    struct Probe : ARPADialog {
        using ARPADialog::ARPADialog;
        ~Probe() override { *deleted = true; }
        bool* deleted = nullptr;
    };
    bool deleted = false;
    // A plain pointer, because the window deletes itself when closed; an owning pointer would
    // delete it a second time.
    auto* dialog = new Probe(&kernel, fixture.arpa.get());
    // Must be set before the window can go, since the destructor writes through the pointer
    // without a check.
    dialog->deleted = &deleted;
    ASSERT_TRUE(dialog->create());
    dialog->window()->show();
    fixture.arpa->attachObserver(dialog);
    EXPECT_CALL(kernel, arpaDialogCloses());
    // Escape does not close it; the close box does.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog->window(), &escape);
    EXPECT_TRUE(dialog->hasWindow());
    dialog->window()->close();
    // The deletion runs from the event loop. It has to be over before the flag is read, and before
    // the flag goes out of scope with the test.
    processEventsUntilIdle();
    EXPECT_TRUE(deleted);
    // No report reaches the gone window.
    fixture.feed(classAReport(12345678, 55.05, 10.60, 12.3, 45.0));
}

// With nothing stored the list opens wide enough for every column, each column
// showing its heading and its widest figures whole, in every shipped language,
// as far as the screen reaches.
TEST_F(ARPADialogTest, WithNothingStoredEveryColumnShowsWhole) {
    for (const std::string& code : LanguageManager::languageCodes()) {
        SCOPED_TRACE(code);
        // In force for one pass of the loop and set before open(), so that the headings are made
        // in this language.
        const LanguageManager::LanguageOverride language(code);
        // What the list of the language before stored goes.
        ASSERT_TRUE(SettingsStore::instance().deleteKey(ARPADialog::PlacementKey));
        const std::unique_ptr<ARPADialog> dialog = open();
        QCoreApplication::processEvents();
        ArpaTargetListCtrl* list = dialog->list();
        ASSERT_TRUE(list);
        const QFontMetrics metrics(list->font());
        int columns = 0;
        for (int c = 0; c < ArpaTargetListCtrl::ColumnCount; ++c) {
            columns += list->columnWidth(c);
            // The size hint of a header section is the width its heading needs.
            EXPECT_GE(list->columnWidth(c), list->header()->sectionSizeHint(c)) << list->columnHeading(c);
        }
        EXPECT_GE(list->columnWidth(ArpaTargetListCtrl::ColDistance), metrics.horizontalAdvance("888.88"));
        // A CPA on the port side and a TCPA of a target past its closest point,
        // beside the margins a cell keeps on each side.
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        // Wide cases on purpose: PORT is the longer of the two side words, and a negative time
        // takes a minus sign besides its digits.
        for (const auto& [column, text] : {std::pair{int(ArpaTargetListCtrl::ColCpa), formatCpaText(-88.88)},
                                           std::pair{int(ArpaTargetListCtrl::ColTcpa), formatTcpaText(-88.8, true)}})
            EXPECT_GE(list->columnWidth(column), metrics.horizontalAdvance(QString::fromStdString(text)) + margins)
                << text;
        // Within the screen: the window as wide as the columns need, or, where
        // the desktop's font lays them out wider than the screen, the screen.
        const int room = dialog->window()->screen()->availableGeometry().width();
        // The columns are measured against the viewport and not the window, because the frame and
        // a scroll bar take their share of the window's width.
        if (list->widthForAllColumns() <= room)
            EXPECT_LE(columns, list->viewport()->width()) << "columns beyond the window's right edge";
        else
            EXPECT_EQ(dialog->window()->width(), room) << columns << " pixels of columns";
        dialog->destroyWindow();
    }
}

// Deleted with its window open, as the program's end and the menu command
// delete it, the list keeps its place, size and column widths for the next
// time it opens, as a list closed with its close box does.
TEST_F(ARPADialogTest, DeletedWithItsWindowOpenTheListKeepsItsPlaceSizeAndColumns) {
    // Begins with nothing stored, so the values read further down can have been written by this
    // dialog alone.
    ASSERT_TRUE(SettingsStore::instance().deleteKey(ARPADialog::PlacementKey));
    QRect placed;
    {
        const std::unique_ptr<ARPADialog> dialog = open();
        dialog->window()->setGeometry(60, 70, 600, 260);
        dialog->list()->setColumnWidthPx(ArpaTargetListCtrl::ColName, 123);
        // Lets the new geometry take effect before the frame is measured; the frame, not the inner
        // area, is what gets compared.
        QCoreApplication::processEvents();
        placed = dialog->window()->frameGeometry();
    }
    int left = -1, top = -1, right = -1, bottom = -1;
    ASSERT_TRUE(readRegistryInt(ARPADialog::PlacementKey, "left", left));
    ASSERT_TRUE(readRegistryInt(ARPADialog::PlacementKey, "top", top));
    ASSERT_TRUE(readRegistryInt(ARPADialog::PlacementKey, "right", right));
    ASSERT_TRUE(readRegistryInt(ARPADialog::PlacementKey, "bottom", bottom));
    // Right and bottom are stored one past the last pixel, while QRect takes the last pixel
    // itself. For a frame from 60 with width 600, 660 is stored and 659 is the corner given here.
    EXPECT_EQ(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), placed);
    std::string widths;
    ASSERT_TRUE(readRegistryString(ARPADialog::PlacementKey, "column width", widths));

    const std::unique_ptr<ARPADialog> again = open();
    QCoreApplication::processEvents();
    // The second window reads what the first one left behind and must come up in the same place
    // with the widened column.
    EXPECT_EQ(again->window()->frameGeometry(), placed);
    EXPECT_EQ(again->list()->columnWidth(ArpaTargetListCtrl::ColName), 123) << widths;
}

// The half-second refresh with nothing new neither sorts nor repaints the
// list; a target's collision alarm repaints its row red, though no text of
// the row changes.
TEST_F(ARPADialogTest, ARefreshWithNothingNewLeavesTheListUnpainted) {
    fixture.feed(classAReport(211000001, 55.05, 10.60, 5.0, 10.0));
    fixture.feed(classAReport(311000002, 55.06, 10.61, 5.0, 10.0));
    writeRegistryInt(ARPADialog::PlacementKey, "sort column", ArpaTargetListCtrl::ColNumber);
    auto dialog = open();
    ArpaTargetListCtrl* list = dialog->list();
    // Two rounds, since a refresh sorts before it writes and the order may settle only in the
    // second. The events are then run down, so that paints still waiting are not counted later.
    for (int i = 0; i < 2; ++i) dialog->refreshTargets();
    processEventsUntilIdle();

    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++count;
            // False passes the event on, so the viewport still paints while it is being counted.
            return false;
        }
    } paints;
    list->viewport()->installEventFilter(&paints);
    // Both targets are reported as updated without a changed value. The report alone must not lead
    // to a repaint; what counts is whether the row would look different.
    for (ArpaTarget* target : {fixture.arpa->findTarget(211000001), fixture.arpa->findTarget(311000002)})
        dialog->targetUpdated(target);
    dialog->refreshTargets();
    processEventsUntilIdle();
    EXPECT_EQ(paints.count, 0);

    ArpaTarget* alarmed = fixture.arpa->findTarget(311000002);
    // No cell text depends on this flag, so a refresh that compared texts alone would miss it and
    // leave the row uncoloured.
    alarmed->collisionAlarm = true;
    dialog->targetUpdated(alarmed);
    dialog->refreshTargets();
    processEventsUntilIdle();
    EXPECT_GT(paints.count, 0);
    list->viewport()->removeEventFilter(&paints);
}
