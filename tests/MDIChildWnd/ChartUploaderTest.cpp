// The timed chart upload: the table of targets, the settings, the picture, and
// uploads end to end through the chart window's step to an FTP server on
// 127.0.0.1.
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "ChartExtrasFixture.h"
#include "Internet/FtpUploader.h"
#include "Internet/LocalServer.h"
#include "Internet/TransferTestSupport.h"
#include "MDIChildWnd/ChartUploader.h"
#include "Registry/Registry.h"
#include "Exceptions/Logger.h"
#include "platform/SealedSecret.h"
#include "platform/SettingsStore.h"
#include "platform/dialogs/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace charttest;
using namespace chartextras;
namespace fs = std::filesystem;

namespace {

// Exercises the timed chart upload from its parts to whole transfers. The static helpers for the
// HTML table, the picture and the caption size are called directly, and the settings are read back
// through an uploader's getters. The end-to-end tests write the settings, create the uploader, and
// then drive it only through the window's singleStep, watching isUploading and the files that
// reach the server's folder. Time is the fixture's overridden clock, so an interval passes only
// when a test advances it. Targets reach the uploader through the list double declared here, which
// hands out pointers that the sample targets own.
struct TargetList : ChartUploadTargets {
    bool getArpaTargets(std::vector<ArpaTarget*>& list) override {
        // A false return leaves the caller's list untouched, which differs from returning true
        // with an empty list.
        if (!instrument) return false;
        list = targets;
        return true;
    }
    bool instrument = true;
    // Not owned: the targets must outlive this list and whoever reads it.
    std::vector<ArpaTarget*> targets;
};

// Two made-up targets around an own ship at 55 N.
struct SampleTargets {
    // The own ship's object is declared before both targets because each takes its address.
    // Members are built in declaration order and destroyed in reverse, so the targets also go
    // first.
    SampleTargets() : arpa(nullptr, ArpaRegistryKey), first(219012345, &arpa), second(7, &arpa) {
        arpa.newPosition(GeoPos(55.0, 10.5));
        first.setBearingAndRange(5.3, 1.5);
        // 365.3 lies past a full circle and is expected in the table as 005°3, since 365.3 - 360 =
        // 5.3. The speed 12.34 is expected as 12.3.
        first.setCourseAndSpeed(365.3, 12.34);
        // Holds the five characters HTML reserves, so the expected cell has an entity for each of
        // them and keeps only the letter b as it is.
        first.setName("<b>&'\"");
        // 12.25 lies exactly halfway between two tenths; the table is expected to show 12'2, not
        // 12'3.
        second.setBearingAndRange(270.0, 12.25);
        // A speed of zero is a real measurement and must appear as 0.0, unlike a missing speed,
        // which appears as n/a.
        second.setCourseAndSpeed(90.0, 0.0);
        second.setName("Made-up trawler");
        // The larger number comes first, so a table sorted by number instead of following the list
        // would fail the comparison.
        list.targets = {&first, &second};
    }
    Arpa arpa;
    ArpaTarget first;
    ArpaTarget second;
    TargetList list;
};

// The whole text is compared, tabs and line breaks included, so a change of layout has to be made
// here too. Directions and distances carry their mark in place of the decimal point, 5.3 becoming
// 005°3 and 1.5 becoming 1'5, while the speed keeps its point.
TEST(ChartUploadTable, TargetsInListOrderWithTheirNamesEscaped) {
    SampleTargets sample;
    EXPECT_EQ(ChartUploader::buildARPAAISTable(sample.list.targets),
              "<table border=\"1\">\n"
              "\t<th>No</th><th>Name</th><th>Dir</th><th>Dist</th><th>Course</th><th>Speed</th>\n"
              "\t<tr>\n"
              "\t\t<td>219012345</td>\t\t<td>&lt;b&gt;&amp;&#39;&quot;</td>\t\t<td>005°3</td>\t\t<td>1'5</td>"
              "\t\t<td>005°3</td>\t\t<td>12.3</td>\t</tr>\n"
              "\t<tr>\n"
              "\t\t<td>7</td>\t\t<td>Made-up trawler</td>\t\t<td>270°0</td>\t\t<td>12'2</td>"
              "\t\t<td>090°0</td>\t\t<td>0.0</td>\t</tr>\n"
              "</table>");
    // Without targets the table still has its heading row.
    EXPECT_EQ(ChartUploader::buildARPAAISTable({}),
              "<table border=\"1\">\n"
              "\t<th>No</th><th>Name</th><th>Dir</th><th>Dist</th><th>Course</th><th>Speed</th>\n"
              "</table>");
}

// An AIS target whose report gave neither course nor speed (COG 360, SOG 102.3).
TEST(ChartUploadTable, CourseAndSpeedNotAvailableAreNotShownAsMeasured) {
    Arpa arpa(nullptr, ArpaRegistryKey);
    arpa.newPosition(GeoPos(55.0, 10.5));
    ArpaTarget target(219012345, &arpa);
    target.setBearingAndRange(90.0, 1.0);
    // Bearing and range are set, so only the last two cells may become n/a. The name that was
    // never set stays an empty cell.
    target.setCourseAndSpeed(std::nullopt, std::nullopt);
    EXPECT_EQ(ChartUploader::buildARPAAISTable({&target}),
              "<table border=\"1\">\n"
              "\t<th>No</th><th>Name</th><th>Dir</th><th>Dist</th><th>Course</th><th>Speed</th>\n"
              "\t<tr>\n"
              "\t\t<td>219012345</td>\t\t<td></td>\t\t<td>090°0</td>\t\t<td>1'0</td>"
              "\t\t<td>n/a</td>\t\t<td>n/a</td>\t</tr>\n"
              "</table>");
}

// Before the own ship has a position of this run an AIS ship lies at no known
// distance: no direction or distance from where the ship starts.
TEST(ChartUploadTable, AnAisShipBeforeTheOwnShipHasAPositionHasNoDirectionNorDistance) {
    // There is no newPosition call here, so the ship's reported position has nothing to be
    // measured from. Its course and speed do not depend on the own ship and are still shown.
    Arpa arpa(nullptr, ArpaRegistryKey);
    ArpaTarget target(219012345, &arpa);
    target.targetType = ArpaTarget::AISTarget;
    target.setReportedPosition(GeoPos(55.0, 10.5));
    target.setCourseAndSpeed(90.0, 10.0);
    EXPECT_EQ(ChartUploader::buildARPAAISTable({&target}),
              "<table border=\"1\">\n"
              "\t<th>No</th><th>Name</th><th>Dir</th><th>Dist</th><th>Course</th><th>Speed</th>\n"
              "\t<tr>\n"
              "\t\t<td>219012345</td>\t\t<td></td>\t\t<td>n/a</td>\t\t<td>n/a</td>"
              "\t\t<td>090°0</td>\t\t<td>10.0</td>\t</tr>\n"
              "</table>");
}

// A nullopt means the value is not written at all, so the first row gives the defaults. The resize
// is held between 5 and 100: 0 becomes 5 and 200 becomes 100. An interval that is not a number as
// a whole falls back to 60, so "12abc" does not count as 12, while a decimal comma is accepted and
// "7,5" gives 7.5.
TEST(ChartUploadSettings, ResizeAndIntervalAreKeptUsable) {
    struct Case {
        std::optional<int> resize;
        std::optional<std::string> interval;
        int expectedResize;
        double expectedInterval;
    } cases[] = {
        {std::nullopt, std::nullopt, 100, 60.0},
        {0, "abc", 5, 60.0},
        {200, "12abc", 100, 60.0},
        {35, "90", 35, 90.0},
        {5, "7,5", 5, 7.5},
    };
    for (const Case& c : cases) {
        zelvo::platform::SettingsStore::instance().deleteKey("");
        if (c.resize) writeRegistryDword(FtpUploadRegistryKey, "resize", static_cast<DWORD>(*c.resize));
        if (c.interval) writeRegistryString(FtpUploadRegistryKey, "time interval", *c.interval);
        // Created after the writes so that it sees this row's values. The null target list is
        // enough because nothing is uploaded here.
        const ChartUploader uploader(nullptr);
        EXPECT_EQ(uploader.getResize(), c.expectedResize) << c.resize.value_or(-1);
        EXPECT_EQ(uploader.getInterval(), c.expectedInterval) << c.interval.value_or("(missing)");
        // The "active" value is never written in this test, so a missing switch must count as off.
        EXPECT_FALSE(uploader.isActive());
    }
}

TEST(ChartUploadPicture, ReducedCopyWithCaptionAndLogosOnTheBottomEdge) {
    // Wide enough that the centred caption stays clear of the logos.
    QImage client(800, 300, QImage::Format_ARGB32_Premultiplied);
    // Plain blue makes the blended colours easy to work out. Magenta at half alpha over it gives
    // about (128, 0, 255), and green at half alpha gives about (0, 128, 127).
    client.fill(QColor(0, 0, 255));
    QImage programLogo(20, 10, QImage::Format_RGB888);
    programLogo.fill(QColor(255, 0, 255));
    QImage engineLogo(30, 16, QImage::Format_RGB888);
    engineLogo.fill(QColor(0, 255, 0));
    const std::string caption = "Zelvo+ 5/3-2010 08:04:09";

    const QImage alone = ChartUploader::composeUploadPicture(client, 50, caption, QImage(), programLogo);
    // 800 x 300 at 50 percent is 400 x 150.
    ASSERT_EQ(alone.size(), QSize(400, 150));
    // The logo at half size (10 x 5) and half alpha, a gap of 2 % of the width (8) from the corner.
    EXPECT_TRUE(sameColour(alone.pixelColor(386, 147), QColor(128, 0, 255), 3));
    // The logo covers columns 382 to 391 and rows 145 to 149, because 400 - 8 - 10 = 382. Column
    // 395 is therefore in the gap, and row 143 on the next line is above the logo.
    EXPECT_TRUE(sameColour(alone.pixelColor(395, 147), QColor(0, 0, 255)));
    EXPECT_TRUE(sameColour(alone.pixelColor(386, 143), QColor(0, 0, 255)));
    // The caption in white over black at the bottom centre, nothing of it higher up.
    EXPECT_GT(pixelsOtherThan(alone, QRect(100, 130, 200, 20), QColor(0, 0, 255)), 50);
    // The top 120 rows must hold nothing but the chart's blue, so neither caption nor logo may
    // reach into them.
    EXPECT_EQ(pixelsOtherThan(alone, QRect(0, 0, 400, 120), QColor(0, 0, 255)), 0);

    // The engine logo now covers columns 385 to 399 and rows 142 to 149. The gap takes columns 377
    // to 384, which leaves 367 to 376 for the program logo; the columns probed below, 371, 380 and
    // 386, fall in the three parts.
    const QImage both = ChartUploader::composeUploadPicture(client, 50, caption, engineLogo, programLogo);
    // The engine logo 15 x 8 in the corner, the program logo 8 dots left of it.
    EXPECT_TRUE(sameColour(both.pixelColor(399, 149), QColor(0, 128, 127), 3)) << "the engine logo in the corner";
    EXPECT_TRUE(sameColour(both.pixelColor(386, 143), QColor(0, 128, 127), 3));
    EXPECT_TRUE(sameColour(both.pixelColor(371, 147), QColor(128, 0, 255), 3)) << "the program logo left of it";
    EXPECT_TRUE(sameColour(both.pixelColor(380, 147), QColor(0, 0, 255))) << "the gap";

    // 10 x 10 at 5 percent would be half a dot each way, so there is no picture to make and the
    // result is a null image.
    EXPECT_TRUE(ChartUploader::composeUploadPicture(QImage(10, 10, QImage::Format_ARGB32), 5, caption, QImage(),
                                                    programLogo)
                    .isNull());
}

namespace {

// The caption's width at a size, in the face the picture writes it in (Arial's
// stand-in, laid out by whatever font the desktop gives for it).
int captionWidth(const std::string& caption, int points) {
    QFont font(QString::fromStdString(zelvo::platform::mapFontFace("Arial")));
    font.setPointSize(points);
    // Font metrics use the resolution of the paint device they are given to turn points into
    // pixels. An image is passed because the caption is written into an image, not onto the
    // screen.
    QImage probe(1, 1, QImage::Format_ARGB32);
    return QFontMetrics(font, &probe).horizontalAdvance(QString::fromStdString(caption));
}

} // namespace

// Each size is taken when the picture is wider than the caption at it, and
// left for the next smaller one when the picture is just as wide.
TEST(ChartUploadPicture, CaptionShrinksUntilItFitsAndStopsAtFourPoints) {
    const std::string caption = "Zelvo+ 5/3-2010 08:04:09";
    // In the order they are tried, largest first; the checks below take the next entry as the size
    // to fall back to.
    const std::vector<int> sizes = {12, 10, 8, 6, 4};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int width = captionWidth(caption, sizes[i]);
        SCOPED_TRACE(std::to_string(sizes[i]) + " points, " + std::to_string(width) + " pixels");
        // One dot of room is enough. If the caption were 150 dots wide at 12 points, a picture of
        // 151 would keep 12 points and one of 150 would get 10.
        EXPECT_EQ(ChartUploader::captionPointSize(caption, width + 1), sizes[i]);
        // Below 4 points there is nothing left to try, so the last size is expected again even
        // though the caption does not fit.
        const int smaller = i + 1 < sizes.size() ? sizes[i + 1] : 4;
        if (i + 1 < sizes.size()) {
            // Needed for the check that follows: if the smaller size were laid out just as wide,
            // the picture would not be wider than the caption there either, and a still smaller
            // size would be the right answer.
            ASSERT_LT(captionWidth(caption, smaller), width);
        }
        EXPECT_EQ(ChartUploader::captionPointSize(caption, width), smaller);
    }
    EXPECT_EQ(ChartUploader::captionPointSize(caption, captionWidth(caption, 4) / 2), 4)
        << "wider than the picture even so";
}

// A chart window with an uploader, a local FTP server that counts its open
// connections, and the upload folder in a fresh cache folder.
class ChartUpload : public ChartWindowFixture {
protected:
    // The cache variable is changed before any uploader exists, so that the local upload folder
    // lies in this test's own folder.
    void SetUp() override {
        ChartWindowFixture::SetUp();
        zelvo::test::bypassProxies();
        // Kept as an optional so that TearDown can tell a variable that was unset from one that
        // had a value, and restore either state.
        if (const char* cache = std::getenv("XDG_CACHE_HOME")) oldCache = cache;
        ::setenv("XDG_CACHE_HOME", zelvo::test::freshDir("cache").c_str(), 1);
        root = zelvo::test::freshDir("ftp-root");
        status = zelvo::test::freshDir("ftp-status") / "open";
        server = std::make_unique<zelvo::test::LocalServer>("ftp_server.py",
                                                            std::vector<std::string>{root.string(), status.string()});
        // Paints the window once, so the chart has been drawn before the first upload takes its
        // picture.
        window->grab();
    }
    // The window keeps a raw pointer to the uploader and outlives it, so the pointer is cleared
    // before the uploader is destroyed. The uploader in turn goes before the server it may still
    // be connected to.
    void TearDown() override {
        window->setChartUpload(nullptr);
        uploader.reset();
        server.reset();
        if (oldCache) ::setenv("XDG_CACHE_HOME", oldCache->c_str(), 1);
        else ::unsetenv("XDG_CACHE_HOME");
        ChartWindowFixture::TearDown();
    }

    // Call it before start(), or follow it with resetFTPUploadSettings when an uploader is already
    // running. An empty password stands for the right one, sealed here; any other is stored as
    // given, so the caller must pass it already sealed or in the old form.
    void configure(bool active, const std::string& password = "", const std::string& table = "targets.html") {
        writeRegistryBool(FtpUploadRegistryKey, "active", active);
        writeRegistryString(FtpUploadRegistryKey, "server", server->address());
        writeRegistryString(FtpUploadRegistryKey, "file name", "mp.png");
        writeRegistryString(FtpUploadRegistryKey, "table file name", table);
        writeRegistryString(FtpUploadRegistryKey, "user name", "skipper");
        writeRegistryString(FtpUploadRegistryKey, "password",
                            password.empty() ? *zelvo::platform::sealSecret("secret") : password);
        writeRegistryString(FtpUploadRegistryKey, "time interval", "30");
        writeRegistryDword(FtpUploadRegistryKey, "resize", 50);
    }
    // A second call replaces the uploader. The old one is destroyed by the assignment while the
    // window still points to it, so no step may run between these two lines.
    void start() {
        uploader = std::make_unique<ChartUploader>(&sample.list);
        window->setChartUpload(uploader.get());
    }
    // Kernel steps until the transfer under way is over; the steps taken.
    int stepUntilIdle(int maxSteps = 500) {
        int steps = 0;
        // The step comes before the check because it is a step that starts an upload; tested
        // first, the loop would end at once. At the limit the transfer may still be under way, so
        // callers check isUploading themselves.
        do {
            window->singleStep();
            ++steps;
        } while (uploader->isUploading() && steps < maxSteps);
        return steps;
    }
    // The server's count of open connections once it shows the wanted one (5 s at most).
    int openConnectionsOnceItIs(int wanted) const { return zelvo::test::openConnectionsOnceItIs(status, wanted); }
    // Looks into subfolders too, since a table name such as web/targets.html is stored below the
    // root.
    std::vector<std::string> temporaryFilesOnServer() const {
        std::vector<std::string> left;
        for (const auto& item : fs::recursive_directory_iterator(root))
            if (item.path().filename().string().find(FtpUploader::TemporarySuffix) != std::string::npos)
                left.push_back(item.path().string());
        return left;
    }

    std::optional<std::string> oldCache;
    fs::path root;
    fs::path status;
    std::unique_ptr<zelvo::test::LocalServer> server;
    // Declared before the uploader, which holds a pointer to its list, so that the uploader is
    // destroyed first.
    SampleTargets sample;
    std::unique_ptr<ChartUploader> uploader;
};

TEST_F(ChartUpload, FirstCheckUploadsThePictureAndTheTableUnderTheirFinalNames) {
    configure(true);
    start();
    window->singleStep();
    ASSERT_TRUE(uploader->isUploading()) << "at once, without waiting for the interval";
    // One step has already been taken above, so the whole upload needs at least three.
    EXPECT_GE(stepUntilIdle(), 2) << "one file per step";
    ASSERT_FALSE(uploader->isUploading());

    const QImage sent(QString::fromStdString((root / "mp.png").string()));
    // The 1000 x 800 window at the configured 50 percent.
    EXPECT_EQ(sent.size(), QSize(500, 400)) << "the picture written, at the resize";
    EXPECT_TRUE(fs::exists(ChartUploader::localFolder() / "mp.png"));
    const std::string table = zelvo::test::readFile(root / "targets.html");
    EXPECT_EQ(table, ChartUploader::buildARPAAISTable(sample.list.targets));
    EXPECT_NE(table.find("<td>&lt;b&gt;&amp;"), std::string::npos);
    // Files travel under a name with the temporary suffix; any left here would mean a transfer did
    // not reach its final name.
    EXPECT_TRUE(temporaryFilesOnServer().empty());
    // Only the owner's three permission bits may be set, that is mode 0700.
    EXPECT_EQ(fs::status(ChartUploader::localFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(ChartUpload, TableKeepsOnlyItsFileNameLocallyAndItsWholeNameOnTheServer) {
    // The folder on the server exists beforehand, so the test does not depend on the uploader
    // creating it.
    fs::create_directories(root / "web");
    configure(true, "", "web/targets.html");
    start();
    stepUntilIdle();
    EXPECT_TRUE(fs::exists(root / "web" / "targets.html"));
    EXPECT_TRUE(fs::exists(ChartUploader::localFolder() / "targets.html"));
    EXPECT_FALSE(fs::exists(ChartUploader::localFolder() / "web"));
}

TEST_F(ChartUpload, NextUploadWaitsTheIntervalUnlessTheSettingsWereReset) {
    configure(true);
    start();
    stepUntilIdle();
    // With the first picture gone, finding one later proves that a second upload took place.
    fs::remove(root / "mp.png");

    // The clock stood still during the first transfer, so 29 seconds have passed here and 31 after
    // the next advance, just past the interval of 30.
    clock.advance(29000);
    window->singleStep();
    EXPECT_FALSE(uploader->isUploading()) << "29 of 30 seconds";
    clock.advance(2000);
    window->singleStep();
    EXPECT_TRUE(uploader->isUploading());
    stepUntilIdle();
    EXPECT_TRUE(fs::exists(root / "mp.png"));

    // The clock has not moved since the second upload began, so only the reset can start another.
    uploader->resetFTPUploadSettings();
    window->singleStep();
    EXPECT_TRUE(uploader->isUploading()) << "a reset uploads at once";
}

TEST_F(ChartUpload, SwitchingOffEndsTheTransferAndClosesItsConnection) {
    configure(true);
    start();
    window->singleStep();
    // The second step moves the transfer on but does not finish it, which leaves a connection open
    // for the switch-off to close.
    window->singleStep();
    ASSERT_TRUE(uploader->isUploading()) << "the table is still to go";
    // The count is waited for rather than read once, because the server records a change in its
    // own time.
    ASSERT_EQ(openConnectionsOnceItIs(1), 1);

    configure(false);
    // Makes the running uploader take up the changed switch; the step after it then ends the
    // transfer.
    uploader->resetFTPUploadSettings();
    window->singleStep();
    EXPECT_FALSE(uploader->isUploading());
    EXPECT_EQ(openConnectionsOnceItIs(0), 0);
}

TEST_F(ChartUpload, UnreadableTableIsLoggedAndSentAgainAtTheNextInterval) {
    Logger::getInstance();
    Logger::enableLogging(true);
    std::string systemPath;
    getSystemPath(systemPath);
    // Emptied so that the search below finds only lines written during this test.
    std::ofstream(systemPath + "log.txt", std::ios::trunc);
    // A folder where the table should be: it can be neither written nor read.
    fs::create_directories(ChartUploader::localFolder() / "targets.html");
    configure(true);
    start();
    stepUntilIdle();
    // The picture goes first and stays on the server, although the table after it fails.
    EXPECT_TRUE(fs::exists(root / "mp.png"));
    EXPECT_FALSE(fs::exists(root / "targets.html"));
    EXPECT_TRUE(temporaryFilesOnServer().empty());
    const std::string log = zelvo::test::readFile(systemPath + "log.txt");
    EXPECT_NE(log.find("error, the chart upload failed"), std::string::npos);

    // With the folder out of the way the table can be written, and 31 seconds take the clock past
    // the interval.
    fs::remove_all(ChartUploader::localFolder() / "targets.html");
    clock.advance(31000);
    window->singleStep();
    ASSERT_TRUE(uploader->isUploading());
    stepUntilIdle();
    EXPECT_TRUE(fs::exists(root / "targets.html"));
    // The switch is static and would otherwise carry over into later tests.
    Logger::enableLogging(false);
}

// A refused login is said once in the log, not at every check, and the upload
// stays under way for the next try.
TEST_F(ChartUpload, ARefusedLoginIsLoggedOnce) {
    Logger::getInstance();
    Logger::enableLogging(true);
    std::string systemPath;
    getSystemPath(systemPath);
    std::ofstream(systemPath + "log.txt", std::ios::trunc);
    configure(true, *zelvo::platform::sealSecret("wrong password"));
    start();
    // A fixed number of steps, because a refused upload stays under way and waiting for it to end
    // would only run into the step limit.
    for (int i = 0; i < 30; ++i) window->singleStep();
    EXPECT_TRUE(uploader->isUploading());
    const std::string log = zelvo::test::readFile(systemPath + "log.txt");
    const std::string line = "refused the login of \"skipper\"";
    const std::size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    // Searches for a second occurrence from just behind the first. Had there been none, first + 1
    // would wrap to 0 and the search would simply cover the whole log.
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("wrong password"), std::string::npos) << "the password is never logged";
    Logger::enableLogging(false);
}

TEST_F(ChartUpload, PasswordIsReadSealedOrInTheOldScrambledForm) {
    std::string scrambled = "secret";
    // XOR with the same byte undoes itself, so this one pass produces the stored form and a second
    // pass gives "secret" back.
    for (char& c : scrambled) c = static_cast<char>(c ^ zelvo::platform::LegacyFtpPasswordXorByte);
    struct Case {
        const char* what;
        std::string stored;
        bool arrives;
    } cases[] = {
        {"sealed", *zelvo::platform::sealSecret("secret"), true},
        {"old form", scrambled, true},
        // A refused login is tried again at every step; nothing arrives.
        {"a wrong one", *zelvo::platform::sealSecret("guess"), false},
    };
    for (const Case& c : cases) {
        // The picture from the row before would otherwise count as this row's.
        fs::remove(root / "mp.png");
        configure(true, c.stored);
        // Each row gets a new uploader, whose first check uploads at once, so the clock need not
        // be advanced.
        start();
        // The wrong password never lets the transfer finish, so ten steps are tried instead of the
        // full 500.
        stepUntilIdle(c.arrives ? 500 : 10);
        EXPECT_EQ(fs::exists(root / "mp.png"), c.arrives) << c.what;
        EXPECT_EQ(uploader->isUploading(), !c.arrives) << c.what;
    }
}

} // namespace
