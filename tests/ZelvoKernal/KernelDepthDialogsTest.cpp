// The depth database's dialogs as the kernel opens them, over a depth database
// in a fresh folder: one sounding changed, the nearest grid bin shown, the
// logging filter, and the export of an area.
#include "KernelTestSupport.h"

#include "DepthDB/DepthDB.h"
#include "DepthDB/DepthDBFixture.h"
#include "DepthDBDialogs/DepthCellDataInfoDlg.h"
#include "DepthDBDialogs/DepthDBDataDlg.h"
#include "DepthDBDialogs/DepthDBFilter.h"
#include "DepthDBDialogs/ExportDepthDBDlg.h"
#include "FastPlot/UserPlotSettings.h"
#include "MDIChildWnd/MCW.h"
#include "PresLib/PresLib.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/FileDialogs.h"
#include "support/TestEnv.h"

#include <QDialog>

#include <filesystem>

using namespace kerneltest;
using namespace zelvo::platform;
using depthtest::readDepthFile;

namespace {

namespace fs = std::filesystem;

// SetUp writes the map view type under this key before a test starts the kernel.
constexpr char DepthMapViewKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";

// Sends the command a pressed button would send, so the dialog's own handler runs. With IDOK or
// IDCANCEL it also ends the dialog, so it comes last in a script.
void clickDialog(Dialog& dialog, int id) { dialog.sendCommand(id, Notify::Clicked); }

// Gives each test an empty depth database in a folder of its own and scripted answers for the
// dialogs. The database and several settings are static and outlive a test, so SetUp and TearDown
// both put them in a known state.
class KernelDepthDialogsTest : public KernelTest {
protected:
    void SetUp() override {
        // A database an earlier kernel of this process started reads another folder.
        DepthDB::nukeInstance();
        folder = zelvo::test::freshDir("depths");
        // The instance was dropped first, so the next getInstance() opens its file under this
        // path. The path is handed over with its closing slash.
        setDepthPath(folder.string() + "/");
        // The factory returns an empty pointer, so the database gets no progress object during a
        // test.
        DepthDB::setProgressFactory([](const std::string&) { return std::unique_ptr<DepthDBProgress>(); });
        writeRegistryInt(DepthMapViewKey, "MapViewType", 1);
        // In unit 0 depths are shown as they are stored: a record of 7.0 reads "7.00" in the
        // dialog, and a typed 12,5 is stored as 12.5.
        UserPlotSettings::setDepthDisplayUnit(0);
    }
    void TearDown() override {
        // The base class cleans up first, while the database it may still reach exists; only then
        // is the instance dropped.
        KernelTest::TearDown();
        // A static flag that dropping the instance need not reset, so it is put back for the tests
        // that follow.
        DepthDB::setActive(false);
        DepthDB::nukeInstance();
        DepthDB::setProgressFactory({});
    }

    // The kernel with a Mercator chart of 800 x 600 pixels centred on the position.
    ZelvoKernal& startAt(const GeoPos& centre, double scale) {
        // The frame is 40 pixels higher than the chart it has to hold. It gets its size and is
        // shown before the kernel starts, so the scale and centre are set on a window of its final
        // size.
        frame.resize(800, 640);
        frame.show();
        ZelvoKernal& k = start();
        k.getActiveMCW()->setMapScaleAndCenter(scale, centre);
        return k;
    }

    fs::path folder;
    // Made anew with each test, so runs() counts only the dialogs of the test at hand.
    ScriptedDialogs dialogs;
};

// Offsets in the depth file: after the version, 28 bytes a record.
constexpr std::int32_t offsetOf(int record) { return 4 + 28 * record; }

TEST_F(KernelDepthDialogsTest, ASoundingIsChangedInItsDialogAndOnlyOKCounts) {
    ZelvoKernal& k = startAt(GeoPos(55.5, 10.5), 50000);
    DepthDB* db = DepthDB::getInstance();
    // Records are appended in the order they are added: 20.0 becomes record 0 and 7.0 record 1,
    // which the offsets below rely on.
    ASSERT_TRUE(db->addDepth(DepthRecord(55.5, 10.5, 20.0)));
    ASSERT_TRUE(db->addDepth(DepthRecord(55.6, 10.6, 7.0)));

    // The answer is queued before the call, because editDepthDBData returns only after its dialog
    // has been closed.
    dialogs.push(DepthDBDataDlg::IDD, [](Dialog& d) {
        EXPECT_EQ(d.itemText(DepthDBDataDlg::IDC_DEPTH), "7.00");
        // A comma is taken as the decimal sign here; the check on the file expects 12.5.
        d.setItemText(DepthDBDataDlg::IDC_DEPTH, "12,5");
        clickDialog(d, IDOK);
    });
    EXPECT_TRUE(k.editDepthDBData(offsetOf(1)));
    EXPECT_NEAR(readDepthFile(folder / "depths.dat").at(1).depth, 12.5, 1e-9);

    dialogs.push(DepthDBDataDlg::IDD, [](Dialog& d) { clickDialog(d, IDCANCEL); });
    EXPECT_FALSE(k.editDepthDBData(offsetOf(0)));
    // Compared exactly, since a cancelled edit must leave the stored number untouched.
    EXPECT_EQ(readDepthFile(folder / "depths.dat").at(0).depth, 20.0);

    // Two records end at byte 60, so offset 200 lies past the end of the file. No answer is queued
    // for it, and the count of two runs shows that none was needed.
    EXPECT_FALSE(k.editDepthDBData(offsetOf(7))) << "no such record";
    EXPECT_EQ(dialogs.runs().size(), 2u) << "no dialog for a record that cannot be read";
}

TEST_F(KernelDepthDialogsTest, TheNearestBinIsShownOnlyWithinTenPixelsWhileTheMarksShow) {
    const GeoPos sounding(55.5, 10.5);
    DepthDB* db = DepthDB::getInstance();
    ASSERT_TRUE(db->addDepth(DepthRecord(sounding.getLat(), sounding.getLon(), 20.0)));
    ZelvoKernal& k = startAt(sounding, 50000);
    MCW& chart = *k.getActiveMCW();
    // The pixel the sounding is drawn at; the distances below are measured from here.
    const QPoint at = chart.geo2Client(sounding);
    // The lookup needs both flags. They are turned on together here and switched off one at a time
    // further down.
    DepthDB::setActive(true);
    DepthDB::setShowDepthMarks(true);

    int samples = 0;
    dialogs.push(DepthCellDataInfoDlg::IDD, [&](Dialog& d) {
        // Read while the dialog is open and kept outside the script, because its items cannot be
        // read once it has closed.
        samples = d.itemInt(DepthCellDataInfoDlg::IDC_SAMPLES);
        clickDialog(d, IDOK);
    });
    // Six pixels each way make 36 + 36 = 72, below the limit of 100 square pixels. Nine each way
    // make 162, so the next call is refused although neither axis alone exceeds ten.
    EXPECT_TRUE(k.editNearestDepthDBEntry(chart.client2Geo(at + QPoint(6, 6))));
    EXPECT_EQ(samples, 1);

    EXPECT_FALSE(k.editNearestDepthDBEntry(chart.client2Geo(at + QPoint(9, 9)))) << "162 square pixels away";
    DepthDB::setShowDepthMarks(false);
    // Asked exactly at the sounding, so distance cannot be the reason for the refusal.
    EXPECT_FALSE(k.editNearestDepthDBEntry(sounding));
    // The marks are shown again, so that the inactive database alone causes the next refusal.
    DepthDB::setShowDepthMarks(true);
    DepthDB::setActive(false);
    EXPECT_FALSE(k.editNearestDepthDBEntry(sounding));
    EXPECT_EQ(dialogs.runs().size(), 1u);
}

TEST_F(KernelDepthDialogsTest, TheFilterCommandShowsTheLoggingFilterOverTheChart) {
    ZelvoKernal& k = startAt(GeoPos(55.5, 10.5), 50000);
    dialogs.push(DepthDBFilter::IDD, [&](Dialog& d) {
        // The dialog must belong to the active chart window, not merely to the main frame.
        EXPECT_EQ(d.window()->parentWidget(), k.getActiveMCW());
        d.setItemText(DepthDBFilter::IDC_MIN, "3");
        clickDialog(d, IDOK);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_DEPTHDB_FILTER"));
    ASSERT_EQ(dialogs.runs().size(), 1u);
    // The filter is read back from the database class, so the typed text has passed through the
    // dialog's OK into the setting.
    EXPECT_EQ(DepthDB::getDepthLimitFilterMin(), 3);
}

// The export's scope, the first that applies deciding, and the soundings it wrote.
TEST_F(KernelDepthDialogsTest, TheExportWritesTheSoundingsOfTheChosenScope) {
    // At this scale the chart covers only a few kilometres, so the sounding one degree further
    // north, some 111 km away, is off the screen.
    ZelvoKernal& k = startAt(GeoPos(55.5, 10.5), 20000);
    DepthDB* db = DepthDB::getInstance();
    ASSERT_TRUE(db->addDepth(DepthRecord(55.5, 10.5, 20.0)));  // on the screen
    ASSERT_TRUE(db->addDepth(DepthRecord(56.5, 10.5, 7.0)));   // inside the limits
    ASSERT_TRUE(db->addDepth(DepthRecord(54.0, 12.0, 9.0)));   // neither
    // The limits are in place before the dialog opens and it is not told them again. The box from
    // 56 to 57 north and 10 to 11 east holds only the sounding at 56.5, 10.5.
    writeRegistryDouble(ExportDepthDBDlg::RegistryKey, "north limit", 57.0);
    writeRegistryDouble(ExportDepthDBDlg::RegistryKey, "south limit", 56.0);
    writeRegistryDouble(ExportDepthDBDlg::RegistryKey, "east limit", 11.0);
    writeRegistryDouble(ExportDepthDBDlg::RegistryKey, "west limit", 10.0);

    const struct {
        const char* name;
        int scope;
        // Compared as a sequence, so the export must also keep the order in which the soundings
        // were added.
        std::vector<double> depths;
    } cases[] = {
        {"all", ExportDepthDBDlg::IDC_ALL, {20.0, 7.0, 9.0}},
        {"screen", ExportDepthDBDlg::IDC_VISIBLE, {20.0}},
        {"limits", ExportDepthDBDlg::IDC_LIMITS, {7.0}},
    };
    // One script for the whole test, so its requests add up: three from the table and one from the
    // cancelled file dialog at the end.
    ScriptedFileDialogs files;
    for (const auto& c : cases) {
        // Each scope writes a file of its own, so a failed export cannot be hidden by the file of
        // the row before.
        const fs::path target = folder / (std::string(c.name) + ".pdt");
        dialogs.push(ExportDepthDBDlg::IDD, [&](Dialog& d) {
            EXPECT_FALSE(d.isItemEnabled(ExportDepthDBDlg::IDC_AREA)) << "no area is selected";
            // The first two ids bound the radio group that is cleared; the last one is the button
            // to set.
            d.checkRadioButton(ExportDepthDBDlg::IDC_VISIBLE, ExportDepthDBDlg::IDC_LIMITS, c.scope);
            clickDialog(d, IDOK);
        });
        // The command runs the export dialog first and the file dialog after it, so both answers
        // must be queued before it is given.
        files.push(target);
        ASSERT_TRUE(k.doCommandByString("cmd_EXPORT_DEPTHS"));
        std::vector<double> written;
        for (const DepthRecord& r : readDepthFile(target)) {
            // The soundings are marked as exported in the file, whatever source they had in the
            // database.
            EXPECT_EQ(r.type, DepthSourceExported) << c.name;
            written.push_back(r.depth);
        }
        EXPECT_EQ(written, c.depths) << c.name;
        // For the export the whole path is remembered.
        EXPECT_EQ(DepthDB::getExportFileName(), target.string()) << c.name;
        EXPECT_EQ(files.requests().back().defaultExtension, "pdt");
    }

    // Cancelling either dialog writes nothing and keeps the remembered name.
    const std::string remembered = DepthDB::getExportFileName();
    dialogs.push(ExportDepthDBDlg::IDD, [](Dialog& d) { clickDialog(d, IDCANCEL); });
    k.doCommandByString("cmd_EXPORT_DEPTHS");
    dialogs.push(ExportDepthDBDlg::IDD, [](Dialog& d) { clickDialog(d, IDOK); });
    // An empty answer stands for a cancelled file dialog. The export dialog before it was
    // confirmed, so this request is the fourth.
    files.push(std::nullopt);
    k.doCommandByString("cmd_EXPORT_DEPTHS");
    EXPECT_EQ(files.requests().size(), 4u) << "no file asked for after Cancel";
    EXPECT_EQ(files.requests().back().initialFile, fs::path(remembered));
    EXPECT_EQ(DepthDB::getExportFileName(), remembered);
}

} // namespace
