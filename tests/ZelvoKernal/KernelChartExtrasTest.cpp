// The chart window's extras on the running kernel: the depth-database layers
// and the chart-object information on every window, printing, and the timed
// upload set up through the FTP settings command to a server on 127.0.0.1.
#include "KernelTestSupport.h"

#include "AISReceiver/ArpaTarget.h"
#include "Internet/LocalServer.h"
#include "Internet/TransferTestSupport.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/ChartUploader.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/MCWDepthDBLayers.h"
#include "MDIChildWnd/MapObjectInfoDlg.h"
#include "SetupDialogs/FTPUploadDlg.h"
#include "TargetWindows/TargetWindowsTestSupport.h"
#include "Vessel/Vessel.h"
#include "ZelvoKernal/KernalChartExtras.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/PrintDialog.h"
#include "support/TestEnv.h"

#include <QPointer>
#include <QPrinter>
#include <QTest>
#include <QTreeWidget>

#include <optional>

using namespace kerneltest;
using namespace zelvo::platform;
namespace fs = std::filesystem;

namespace {

// A slot counts only if it holds the expected layer type. dynamic_cast gives null both for an
// empty slot and for a layer of another class, so either case makes the result false.
bool wearsDepthLayers(MCW& window) {
    return dynamic_cast<DepthDBLayer*>(window.getLayers().get(ChartLayerSlot::DepthDatabase)) != nullptr &&
           dynamic_cast<ActiveDepthDBEntryLayer*>(window.getLayers().get(ChartLayerSlot::ActiveDepthDBEntry)) !=
               nullptr;
}

} // namespace

// Checks the window made at start-up, then the one made by a view change, because each window has
// to be fitted out anew. The double click then goes to the second window.
TEST_F(KernelTest, EveryChartWindowWearsTheDepthLayersAndShowsChartObjectsOnADoubleClick) {
    ZelvoKernal& k = start();
    // The QPointer turns null when the window is destroyed. That is how the test later tells a
    // replaced window from one that was kept; a plain pointer would be left dangling.
    QPointer<MCW> first = k.getActiveMCW();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(wearsDepthLayers(*first));
    ChartUploader* firstUploader = k.getChartExtras().getChartUploader();
    ASSERT_NE(firstUploader, nullptr);
    EXPECT_FALSE(firstUploader->isActive()) << "no upload settings yet";

    ASSERT_TRUE(k.doCommandByString("cmd_MAPVIEW_TYPE_MERCATOR"));
    processEvents();
    // Fetched again because the view change replaces the window. Once the events have run, the
    // null QPointer below proves that the layers are checked on a new object.
    MCW* window = k.getActiveMCW();
    ASSERT_TRUE(first.isNull());
    EXPECT_TRUE(wearsDepthLayers(*window));
    EXPECT_NE(k.getChartExtras().getChartUploader(), nullptr);

    // The answer has to be queued before the double click opens the dialog. The root text is
    // copied into a string outside the handler, so it can be compared after the dialog has ended.
    ScriptedDialogs script;
    std::string rootText;
    script.push(MapObjectInfoDialog::IDD, [&](Dialog& d) {
        auto& dialog = static_cast<MapObjectInfoDialog&>(d);
        // A dialog without a tree, or with an empty one, leaves rootText empty. The comparison at
        // the end then fails, instead of the handler reading through a null pointer.
        if (QTreeWidgetItem* root = dialog.tree() ? dialog.tree()->topLevelItem(0) : nullptr)
            rootText = root->text(0).toStdString();
        d.endDialog(IDOK);
    });
    window->getMouseButtonMapping().left = 0;
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    processEvents();
    // Must stay an ASSERT: if no dialog was opened, runs()[0] below would index an empty list.
    ASSERT_EQ(script.runs().size(), 1u);
    EXPECT_TRUE(script.runs()[0].scripted);
    EXPECT_EQ(rootText, "Presentation Library");
}

TEST_F(KernelTest, PrintCommandPrintsTheChartOnOnePage) {
    ZelvoKernal& k = start();
    ASSERT_TRUE(k.hasCommandHandler("cmd_PRINT_CHART"));
    // grab() renders the widget at once, so the chart has been painted before the print command
    // runs, without waiting for a paint event.
    k.getActiveMCW()->grab();
    const fs::path pdf = zelvo::test::freshDir("print") / "chart.pdf";
    ScriptedPrintDialogs dialogs;
    // Stands in for the navigator's choices in the print dialog: the printer is turned to a PDF
    // file in a fresh folder, so the result can be read back and no real printer is needed.
    dialogs.push([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    });
    ASSERT_TRUE(k.doCommandByString("cmd_PRINT_CHART"));
    EXPECT_EQ(dialogs.shown(), 1);
    const std::string bytes = zelvo::test::readFile(pdf);
    // Asks for more than the four signature bytes, so an empty file or a bare header fails here
    // before substr looks at the content.
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), "%PDF");
}

namespace {

// A running kernel, a local FTP server that counts its open connections, and
// the upload folder in a fresh cache folder.
class KernelChartUpload : public KernelTest {
protected:
    // The proxies, the cache folder and the server are all in place before a test body calls
    // start(), so the kernel sees the fresh folder from its first step. The server is given two
    // paths: the folder it serves and the status file from which the tests read its connection
    // count.
    void SetUp() override {
        zelvo::test::bypassProxies();
        if (const char* cache = std::getenv("XDG_CACHE_HOME")) oldCache = cache;
        ::setenv("XDG_CACHE_HOME", zelvo::test::freshDir("cache").c_str(), 1);
        root = zelvo::test::freshDir("ftp-root");
        status = zelvo::test::freshDir("ftp-status") / "open";
        server = std::make_unique<zelvo::test::LocalServer>("ftp_server.py",
                                                            std::vector<std::string>{root.string(), status.string()});
    }
    // The base teardown comes first, while the server still answers and XDG_CACHE_HOME still names
    // the test's folder. Only then does the server go and the variable get its old value back, so
    // later tests in the process find the environment unchanged.
    void TearDown() override {
        KernelTest::TearDown();
        server.reset();
        if (oldCache) ::setenv("XDG_CACHE_HOME", oldCache->c_str(), 1);
        else ::unsetenv("XDG_CACHE_HOME");
    }

    // The FTP settings command, filled in as the navigator would and confirmed.
    void enterUploadSettings(ZelvoKernal& k, bool active) {
        // The handler captures by reference, which works because it runs inside doCommandByString,
        // while the parameters and the server are still alive. A failing ASSERT in this helper
        // leaves only the helper, not the calling test.
        ScriptedDialogs script;
        script.push(FTPUploadDlg::IDD, [&](Dialog& d) {
            d.setButtonCheck(FTPUploadDlg::IDC_ACTIVE, active ? 1 : 0);
            d.setItemText(FTPUploadDlg::IDC_SERVER, server->address());
            d.setItemText(FTPUploadDlg::IDC_FILE, "mp.png");
            d.setItemText(FTPUploadDlg::IDC_TABLE_FILE, "targets.html");
            d.setItemText(FTPUploadDlg::IDC_USER, "skipper");
            d.setItemText(FTPUploadDlg::IDC_PASSWORD, "secret");
            d.setItemText(FTPUploadDlg::IDC_INTERVAL, "30");
            d.sendCommand(IDOK, Notify::Clicked);
        });
        ASSERT_TRUE(k.doCommandByString("cmd_FTP_UPLOAD_SETTINGS"));
        ASSERT_EQ(script.runs().size(), 1u);
        ASSERT_EQ(script.runs()[0].result, IDOK);
    }

    // Kernel steps until the upload under way is over.
    static void stepUntilIdle(ZelvoKernal& k) {
        // The limit of 500 steps keeps a transfer that never ends from hanging the test; the loop
        // then just returns and the caller's checks fail. At least one step is made before the
        // state is asked, and the uploader is fetched anew each time.
        for (int steps = 0; steps < 500; ++steps) {
            k.singleStep();
            if (!k.getChartExtras().getChartUploader()->isUploading()) return;
        }
    }

    // Returns the count and not a yes or no, so a failed comparison prints the number of
    // connections found.
    int openConnectionsOnceItIs(int wanted) const { return zelvo::test::openConnectionsOnceItIs(status, wanted); }

    // Empty means the variable was not set before the test. A variable set to an empty string is
    // held as an empty string and restored as such, not removed.
    std::optional<std::string> oldCache;
    fs::path root;
    fs::path status;
    std::unique_ptr<zelvo::test::LocalServer> server;
};

} // namespace

// Runs one upload to its end and checks both files on the server, then breaks off a second one by
// changing the view while its connection is open.
TEST_F(KernelChartUpload, SettingsCommandStartsTheUploadAndAViewChangeEndsItsConnection) {
    ZelvoKernal& k = start();
    const GeoPos ownShip(55.0, 10.5);
    // The distance limit is lifted so that it can't drop the target. The target lies 0.01 degrees
    // of latitude north of own ship, which is 0.6 nautical miles.
    KernalSettings::getInstance()->setArpaTargetMaxDistInfinite(true);
    KernalSettings::getInstance()->setArpaTargetAutoTrack(false);
    giveFix(k, ownShip);
    k.getArpa()->newPosition(ownShip);
    k.getArpa()->handleSentence(target_test::classAReport(219000007, 55.01, 10.5, 0, 0));
    ArpaTarget* target = k.findArpaTarget(219000007);
    ASSERT_NE(target, nullptr);
    // The name consists of characters that have a meaning in HTML. The table must show it escaped,
    // as &lt;b&gt;&amp;, or the name would act as markup in the page.
    target->setName("<b>&");
    k.getActiveMCW()->grab();

    // A step before any settings are entered must start nothing. This makes the start after the
    // next step attributable to the settings command.
    k.singleStep();
    ASSERT_FALSE(k.getChartExtras().getChartUploader()->isUploading()) << "switched off";

    enterUploadSettings(k, true);
    k.singleStep();
    ASSERT_TRUE(k.getChartExtras().getChartUploader()->isUploading()) << "at once after the settings";
    stepUntilIdle(k);
    EXPECT_TRUE(fs::exists(root / "mp.png"));
    const std::string table = zelvo::test::readFile(root / "targets.html");
    EXPECT_NE(table.find("<td>219000007</td>"), std::string::npos);
    EXPECT_NE(table.find("<td>&lt;b&gt;&amp;</td>"), std::string::npos);

    // A transfer under way ends with its window, connection and all.
    enterUploadSettings(k, true);
    // Two steps bring the second transfer to the point where it is under way with its connection
    // open, but not finished. The two ASSERTs below confirm that state, since otherwise the view
    // change would have nothing to end.
    k.singleStep();
    k.singleStep();
    ASSERT_TRUE(k.getChartExtras().getChartUploader()->isUploading());
    ASSERT_EQ(openConnectionsOnceItIs(1), 1);
    // The upload is switched off before the view changes, so the new window starts none of its
    // own. A connection opened by the new window would spoil the count of zero below.
    enterUploadSettings(k, false);
    ASSERT_TRUE(k.doCommandByString("cmd_MAPVIEW_TYPE_MERCATOR"));
    EXPECT_EQ(openConnectionsOnceItIs(0), 0);
    EXPECT_FALSE(k.getChartExtras().getChartUploader()->isActive()) << "the new window's upload reads the settings";
}
