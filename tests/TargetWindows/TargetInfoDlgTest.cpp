// The target information window: rows of radar and AIS targets from partial
// reports, the lost caption and the addressed text message.
#include "TargetWindows/TargetInfoDlg.h"

#include "AISReceiver/ArpaTarget.h"
#include "AISReceiver/AISTestSupport.h"
#include "TargetWindowsTestSupport.h"
#include "ZelvoDialog/PickDialogs.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/DialogTesting.h"

#include <QDialog>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace target_test;
using namespace zelvo::platform;
using R = TargetInfoListCtrl;
using testing::_;
using testing::NiceMock;

namespace {

class TargetInfoDlgTest : public testing::Test {
protected:
    void SetUp() override { kernel.answerFrom(*fixture.arpa); }

    std::unique_ptr<TargetInfoDlg> open(int id) {
        auto dialog = std::make_unique<TargetInfoDlg>(id, &kernel, fixture.arpa.get());
        EXPECT_TRUE(dialog->create());
        dialog->window()->show();
        fixture.arpa->attachObserver(dialog.get());
        return dialog;
    }

    InstrumentFixture fixture;
    NiceMock<MockKernel> kernel;
};

} // namespace

TEST_F(TargetInfoDlgTest, ARadarTargetShowsEightRowsAndNoSendButton) {
    fixture.feedText("$RATTM,07,2.5,045,T,10.0,090,T,0.5,12.0,N,HAVFRUE,T,,*00");
    auto dialog = open(7);
    EXPECT_EQ(dialog->list()->rowIds(), (std::vector<int>{R::RowLat, R::RowLon, R::RowBearing, R::RowDist, R::RowCmg,
                                                          R::RowSmg, R::RowCpa, R::RowTcpa}));
    EXPECT_EQ(dialog->caption(), "ARPA: HAVFRUE");
    EXPECT_FALSE(dialog->isItemVisible(TargetInfoDlg::IDC_SEND));
    EXPECT_EQ(dialog->list()->rowValue(R::RowTcpa), "00:12:00");
    EXPECT_EQ(dialog->list()->getRowCaption(R::RowLat), "Latitude");
}

// Before the own ship has a position: a radar target has the radar's distance but
// no place, an AIS ship a place but no known distance or approach.
TEST_F(TargetInfoDlgTest, WithoutAnOwnPositionWhatIsNotKnownShowsNotAvailable) {
    Arpa withoutPosition(nullptr, ArpaRegistryKey);
    kernel.answerFrom(withoutPosition);
    withoutPosition.handleSentence(zelvo::test::nmeaFields("$RATTM,07,2.5,045,T,10.0,090,T,0.5,12.0,N,HAVFRUE,T,,"));
    withoutPosition.handleSentence(classAReport(219000001, 55.05, 10.60, 12.3, 45.0));
    for (const auto& [id, notAvailable, shown] :
         {std::tuple{7, std::vector<int>{R::RowLat, R::RowLon}, std::vector<int>{R::RowDist, R::RowCpa, R::RowTcpa}},
          std::tuple{219000001, std::vector<int>{R::RowBearing, R::RowDist, R::RowCpa, R::RowTcpa},
                     std::vector<int>{R::RowLat, R::RowLon}}}) {
        TargetInfoDlg dialog(id, &kernel, &withoutPosition);
        ASSERT_TRUE(dialog.create());
        withoutPosition.attachObserver(&dialog);
        for (const int row : notAvailable) EXPECT_EQ(dialog.list()->rowValue(row), "n/a") << id << " row " << row;
        for (const int row : shown) EXPECT_NE(dialog.list()->rowValue(row), "n/a") << id << " row " << row;
        withoutPosition.detachObserver(&dialog);
    }
}

TEST_F(TargetInfoDlgTest, ATargetWithoutTimeToTheClosestPointShowsNotAvailable) {
    // On the own course at the own speed, 0.3 nm to port: it never comes closer.
    // The radar gave no approach and none is computed yet: no time.
    fixture.feedText("$RATTM,07,0.3,270,T,10.0,000,T,,,N,ABEAM,T,,*00");
    ArpaTarget* target = fixture.arpa->findTarget(7);
    auto dialog = open(7);
    EXPECT_EQ(dialog->list()->rowValue(R::RowTcpa), "n/a");
    // Computed: no time either, since it never comes closer; the CPA is its range.
    target->computeCPA(fixture.arpa->currentOwnShipPosition(), 0.0, 10.0);
    dialog->targetUpdated(target);
    EXPECT_EQ(dialog->list()->rowValue(R::RowTcpa), "n/a");
    EXPECT_EQ(dialog->list()->rowValue(R::RowCpa), "    0.30 PORT");
    // Once it turns east towards the own ship's track the time is ahead: closing
    // at 10 kn across and opening at 10 kn along it, closest in 0.3 x 10 / 200 h.
    target->setCourseAndSpeed(90.0, 10.0);
    target->computeCPA(fixture.arpa->currentOwnShipPosition(), 0.0, 10.0);
    dialog->targetUpdated(target);
    EXPECT_EQ(dialog->list()->rowValue(R::RowTcpa), "00:00:54");
    // Back on the own course: no time again.
    target->setCourseAndSpeed(0.0, 10.0);
    target->computeCPA(fixture.arpa->currentOwnShipPosition(), 0.0, 10.0);
    dialog->targetUpdated(target);
    EXPECT_EQ(dialog->list()->rowValue(R::RowTcpa), "n/a");
}

TEST_F(TargetInfoDlgTest, AisRowsComeFromWhicheverReportHoldsTheValue) {
    fixture.feed(classAReport(219000001, 55.05, 10.60, 12.3, 45.0, -15));
    ArpaTarget* target = fixture.arpa->findTarget(219000001);
    ASSERT_NE(target, nullptr);
    auto dialog = open(219000001);
    TargetInfoListCtrl* rows = dialog->list();
    EXPECT_TRUE(dialog->isItemVisible(TargetInfoDlg::IDC_SEND));
    EXPECT_EQ(dialog->caption(), "AIS: 219000001");
    // A turn to port is a negative rate, not a bearing near 360.
    EXPECT_EQ(rows->rowValue(R::RowTurnRate), "-10.0\xC2\xB0/min");
    EXPECT_EQ(rows->rowValue(R::RowSmg), "12.3");
    EXPECT_NE(rows->rowValue(R::RowBearing), "n/a");
    EXPECT_EQ(rows->rowValue(R::RowName), "n/a");

    // Only a base-station position: the position shows, bearing and approach do not.
    AIS_Message_1 none;
    target->classAReport = none;
    target->baseStationReport.latitude = 56.5;
    target->baseStationReport.latitudeValid = true;
    target->baseStationReport.longitude = 8.25;
    target->baseStationReport.longitudeValid = true;
    // A class B report holds the MMSI the class A report lacks.
    target->classBReport.mmsi = 12345678;
    target->classBReport.mmsiValid = true;
    dialog->targetUpdated(target);
    EXPECT_EQ(rows->rowValue(R::RowLat), "56\xC2\xB0" "30'000 N");
    EXPECT_EQ(rows->rowValue(R::RowLon), "008\xC2\xB0" "15'000 E");
    for (const int row : {R::RowBearing, R::RowDist, R::RowCpa, R::RowTcpa, R::RowTurnRate})
        EXPECT_EQ(rows->rowValue(row), "n/a") << row;
    EXPECT_EQ(rows->rowValue(R::RowMmsi), "012345678");
    EXPECT_EQ(dialog->caption(), "AIS: 012345678");
}

// A Panama ship (MID 370) whose report gives neither speed nor course (SOG
// 102.3, COG 360).
TEST_F(TargetInfoDlgTest, AShipOfPanamaWithoutCourseAndSpeed) {
    zelvo::test::PositionReport report;
    report.mmsi = 370123456;
    report.lat = 55.05;
    report.lon = 10.60;
    fixture.feed(zelvo::test::positionReportFields(report));
    auto dialog = open(370123456);
    TargetInfoListCtrl* rows = dialog->list();
    EXPECT_EQ(rows->rowValue(R::RowNationality), "Panama");
    EXPECT_EQ(rows->rowValue(R::RowSmg), "n/a");
    EXPECT_EQ(rows->rowValue(R::RowCmg), "n/a");
    EXPECT_EQ(rows->rowValue(R::RowHdg), "n/a");
}

TEST_F(TargetInfoDlgTest, EtaAndDraughtOfTheVoyageData) {
    fixture.feed(classAReport(219000001, 55.05, 10.60, 12.3, 45.0));
    ArpaTarget* target = fixture.arpa->findTarget(219000001);
    auto dialog = open(219000001);
    const struct {
        bool hour, minute, day, month;
        const char* eta;
    } cases[] = {
        {true, true, true, true, "07:05 3/12 [hh:mm DD/MM]"},
        {false, false, false, true, "??:?? ?" "?/12 [hh:mm DD/MM]"},
        {false, false, false, false, "n/a"},
    };
    for (const auto& c : cases) {
        AIS_Message_5& voyage = target->staticData;
        voyage.etaHour = 7;
        voyage.etaMinute = 5;
        voyage.etaDay = 3;
        voyage.etaMonth = 12;
        voyage.etaHourValid = c.hour;
        voyage.etaMinuteValid = c.minute;
        voyage.etaDayValid = c.day;
        voyage.etaMonthValid = c.month;
        voyage.destination = "AARHUS";
        voyage.destinationValid = true;
        dialog->targetUpdated(target);
        EXPECT_EQ(dialog->list()->rowValue(R::RowEta), c.eta);
    }
    EXPECT_EQ(dialog->list()->rowValue(R::RowMaxDraft), "n/a");
    EXPECT_EQ(dialog->list()->rowValue(R::RowDestination), "AARHUS");
}

TEST_F(TargetInfoDlgTest, ALostTargetKeepsItsRowsUnderTheLostCaption) {
    fixture.feedText("$RATTM,07,2.5,045,T,10.0,090,T,0.5,12.0,N,HAVFRUE,T,,*00");
    auto dialog = open(7);
    ArpaTarget* target = fixture.arpa->findTarget(7);
    dialog->targetLost(target);
    EXPECT_EQ(dialog->caption(), "TARGET LOST");
    EXPECT_EQ(dialog->list()->rowIds().size(), 8u);
    dialog->targetUpdated(target);
    EXPECT_EQ(dialog->caption(), "ARPA: HAVFRUE");
    // Other targets do not touch the window.
    fixture.feedText("$RATTM,08,2.5,045,T,10.0,090,T,0.5,12.0,N,OTHER,T,,*00");
    dialog->targetLost(fixture.arpa->findTarget(8));
    EXPECT_EQ(dialog->caption(), "ARPA: HAVFRUE");
}

TEST_F(TargetInfoDlgTest, AMessageReachesTheKernelInTheSixBitAlphabet) {
    fixture.feed(classAReport(219000001, 55.05, 10.60, 12.3, 45.0));
    auto dialog = open(219000001);
    ScriptedDialogs script;
    script.push(MultiLineEditDialog::IDD, [](Dialog& editor) {
        // Small letters become capitals; the apostrophe, braces and the tab are no six-bit characters.
        // As typed or pasted by the user.
        static_cast<QPlainTextEdit*>(editor.item(MultiLineEditDialog::IDC_TEXT))
            ->insertPlainText(QString::fromUtf8("abandon ship {now}\t'at' 12:00 \xE2\x80\x98Q\xE2\x80\x98"));
        EXPECT_EQ(editor.itemText(MultiLineEditDialog::IDC_COUNTER), "28 / 404 / 432");
        editor.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_CALL(kernel, sendAISMessage("ABANDON SHIP NOWAT 12:00 \xE2\x80\x98Q\xE2\x80\x98", 219000001, _))
        .WillOnce(testing::Return(true));
    ScriptedMessageBoxes boxes;
    dialog->OnSendTextMessage();
    EXPECT_EQ(boxes.count(), 0u);

    // A failure is shown with the kernel's reason, and the text is offered again.
    script.push(MultiLineEditDialog::IDD, [](Dialog& editor) {
        EXPECT_EQ(editor.itemText(MultiLineEditDialog::IDC_TEXT), "ABANDON SHIP NOWAT 12:00 \xE2\x80\x98Q\xE2\x80\x98");
        editor.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_CALL(kernel, sendAISMessage(_, 219000001, _)).WillOnce([](const std::string&, int, std::string& error) {
        error = "no comm port opened for the AIS instrument";
        return false;
    });
    dialog->OnSendTextMessage();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Error\r\nno comm port opened for the AIS instrument");
}

TEST_F(TargetInfoDlgTest, ActivationFramesTheTargetAndTheCloseBoxTellsTheKernel) {
    fixture.feedText("$RATTM,07,2.5,045,T,10.0,090,T,0.5,12.0,N,HAVFRUE,T,,*00");
    auto* dialog = new TargetInfoDlg(7, &kernel, fixture.arpa.get());
    ASSERT_TRUE(dialog->create());
    dialog->window()->show();
    fixture.arpa->attachObserver(dialog);
    dialog->OnActivate(true);
    EXPECT_TRUE(fixture.arpa->findTarget(7)->highlighted);
    dialog->OnActivate(false);
    EXPECT_FALSE(fixture.arpa->findTarget(7)->highlighted);
    EXPECT_CALL(kernel, targetInfoDlgCloses(dialog));
    dialog->window()->close();
    processEventsUntilIdle();
    // Gone from the instrument: a later report reaches no window.
    fixture.feedText("$RATTM,07,2.6,045,T,10.0,090,T,0.5,12.0,N,HAVFRUE,T,,*00");
}
