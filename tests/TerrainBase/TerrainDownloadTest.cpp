// Downloads from tile servers on 127.0.0.1, over HTTP and over FTP, laid out as
// the public tile server is: the eight folders of elevation tiles and water
// bodies, each file a ZIP archive.
#include "TerrainBase/TerrainDBManager.h"

#include "Esri/ESRIFile.h"
#include "Esri/ShapefileBuilder.h"
#include "Exceptions/LogFileTestSupport.h"
#include "Internet/LocalServer.h"
#include "TerrainBase/TileServerSupport.h"
#include "Internet/TransferTestSupport.h"
#include "Registry/Registry.h"
#include "TerrainBase/TerrainDB.h"
#include "TerrainBase/TerrainLimit.h"
#include "TerrainBase/TerrainServer.h"
#include "TerrainBase/TerrainTestSupport.h"
#include "Vector2D/GeoPosRect.h"
#include "support/HostileFiles.h"
#include "support/ProcessLimits.h"
#include "support/TestEnv.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>

using namespace zelvo::test;

namespace {

std::set<std::string> filesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.insert(std::filesystem::relative(entry.path(), folder).string());
    return names;
}

class TerrainDownloadTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        bypassProxies();
        startLogCapture();
    }
    // Starts the server kind of the test over the folder and names it in the settings.
    void serve(const std::filesystem::path& root) {
        const bool http = std::string(GetParam()) == "http";
        server = std::make_unique<LocalServer>(http ? "Internet/servers/http_server.py" : "TerrainBase/servers/tile_ftp_server.py",
                                               std::vector<std::string>{root.string()});
        writeRegistryString(TerrainBaseRegistryKey, "server", (http ? "http://" : "") + server->address());
    }
    std::unique_ptr<LocalServer> server;
};

std::vector<std::string> logged(const std::string& function) {
    std::vector<std::string> out;
    for (const LogLine& line : readLogLines())
        if (line.function == function) out.push_back(line.message);
    return out;
}

} // namespace

TEST_P(TerrainDownloadTest, WaterBodiesAndTilesArriveAndStalePicturesGo) {
    serve(serverRoot());
    const std::filesystem::path srtm = freshDir("srtm");
    writeHgt(srtm / "N55E008.hgt", constant(51));
    std::ofstream(srtm / "N55E008-4.png") << "stale";

    // The tile has no water bodies: the manager fetches them as it starts.
    TerrainDBManager manager(SrtmTileKind, srtm.string() + "/");
    EXPECT_EQ(filesIn(srtm), (std::set<std::string>{"N55E008.hgt", "e008n55a.shp", "fileIndex.dat"}));
    std::set<std::string> index;
    TerrainDBManager::readFileIndex((srtm / "fileIndex.dat").string(), index);
    EXPECT_EQ(index, (std::set<std::string>{"/srtm/version2/SRTM3/Eurasia/N55E008.hgt.zip",
                                            "/srtm/version2/SRTM3/Eurasia/N55E009.hgt.zip",
                                            "/srtm/version2/SRTM3/Islands/S01W001.hgt.zip",
                                            "/srtm/version2/SWBD/SWBDeast/e008n55a.zip"}));

    // The neighbouring tile arrives by its area; its water bodies are not on the server.
    manager.downloadArea(GeoPosRect(GeoPos(55.9, 9.1), GeoPos(55.1, 9.9)));
    EXPECT_EQ(filesIn(srtm), (std::set<std::string>{"N55E008.hgt", "N55E009.hgt", "e008n55a.shp", "fileIndex.dat"}));
    ASSERT_EQ(manager.getTileMap().count("N55E009.hgt"), 1u);
    EXPECT_EQ(manager.getElevation(55.5, 9.5), 77);

    // The first tile is drawn again, now with its lake.
    KernalSettings::getInstance()->setTbMaxElevation(100);
    TerrainLimit& tile = *manager.getTileMap().at("N55E008.hgt");
    tile.loadTile();
    ASSERT_NE(tile.getTile()->getWaterBodies(), nullptr);
    const QImage picture = tile.getTile()->getTileImage(4);
    EXPECT_EQ(picture.pixelColor(tile.getTile()->lonToColumn(8.4) / 4, tile.getTile()->latToRow(55.4) / 4), QColor(0, 0, 255));
    EXPECT_NE(picture.pixelColor(tile.getTile()->lonToColumn(8.8) / 4, tile.getTile()->latToRow(55.8) / 4), QColor(0, 0, 255));
}

TEST_P(TerrainDownloadTest, FailedListingWritesNoIndex) {
    serve(serverRoot("/srtm/version2/SWBD/SWBDwest"));
    const std::filesystem::path srtm = freshDir("srtm");
    writeHgt(srtm / "N55E008.hgt", constant(51));
    TerrainDBManager manager(SrtmTileKind, srtm.string() + "/");
    EXPECT_EQ(filesIn(srtm), (std::set<std::string>{"N55E008.hgt"}));
    EXPECT_FALSE(manager.buildFileIndex());
    EXPECT_FALSE(std::filesystem::exists(srtm / "fileIndex.dat"));
    const auto lines = logged("TerrainDBManager::buildFileIndex");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("/srtm/version2/SWBD/SWBDwest"), std::string::npos);
}

// A server that sends more than any tile archive can be is cut off at the
// bound: the fetch fails with its reason, its file is gone, and the next file
// still arrives. The test's own file-size bound makes a fetch without a bound
// fail early instead of filling the disk.
TEST_P(TerrainDownloadTest, TileArchivesLargerThanAnyAreCutOffAndLeaveNoFile) {
    const std::filesystem::path root = serverRoot();
    const std::filesystem::path eurasia = root / "srtm/version2/SRTM3/Eurasia";
    const std::uint64_t bound = TerrainDBManager::MaxTileArchiveBytes;
    std::vector<std::pair<std::string, std::string>> refusals;  // server path, reason
    if (std::string(GetParam()) == "http") {
        std::ofstream(eurasia / "N55E009.hgt.zip.endless");
        writeZip(eurasia / "N56E009.hgt.zip", {{"N56E009.hgt", hgtBytes(5)}});
        std::ofstream(eurasia / "N56E009.hgt.zip.huge");
        refusals = {{"N55E009.hgt.zip", "more than the " + std::to_string(bound) + " bytes the file may have arrived"},
                    {"N56E009.hgt.zip", "announced with more than the " + std::to_string(bound) + " bytes"}};
    } else {
        makeSparseFile(eurasia / "N55E009.hgt.zip", SparseFileSize);
        makeSparseFile(eurasia / "N56E009.hgt.zip", bound + 1);
        refusals = {{"N55E009.hgt.zip", "announced with more than the " + std::to_string(bound) + " bytes"},
                    {"N56E009.hgt.zip", "announced with more than the " + std::to_string(bound) + " bytes"}};
    }
    serve(root);
    const std::filesystem::path srtm = freshDir("srtm");
    TerrainDBManager manager(SrtmTileKind, srtm.string() + "/");
    {
        const ScopedFileSizeLimit limit(2 * bound);
        manager.downloadArea(GeoPosRect(GeoPos(56.9, 8.1), GeoPos(55.1, 9.9)));
    }
    EXPECT_EQ(filesIn(srtm), (std::set<std::string>{"N55E008.hgt", "e008n55a.shp", "fileIndex.dat"}));
    const auto lines = logged("TerrainDBManager::ftpDownloadFiles");
    for (const auto& [name, reason] : refusals) {
        const std::string expected =
            "error, could not fetch /srtm/version2/SRTM3/Eurasia/" + name + ": " + reason;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.rfind(expected, 0) == 0; }))
            << expected;
    }
}

// An archive entry is unpacked no larger than its reader takes it, and a tile
// of neither SRTM size is not kept: each is logged, and nothing of it stays.
TEST_P(TerrainDownloadTest, ArchiveEntriesNoReaderTakesLeaveNoFile) {
    const std::filesystem::path root = serverRoot();
    const std::filesystem::path eurasia = root / "srtm/version2/SRTM3/Eurasia";
    writeZip(eurasia / "N55E009.hgt.zip", {{"N55E009.hgt", std::string(TerrainDB::MaxSrtmFileSize + 1, '\0')}});
    writeZip(eurasia / "N56E009.hgt.zip", {{"N56E009.hgt", std::string(1000, '\1')}});
    writeZip(root / "srtm/version2/SWBD/SWBDeast/e009n55a.zip",
             {{"e009n55a.shp", std::string(ESRIFile::MaxFileSize + 1, '\0')}});
    serve(root);
    const std::filesystem::path srtm = freshDir("srtm");
    TerrainDBManager manager(SrtmTileKind, srtm.string() + "/");
    {
        const ScopedFileSizeLimit limit(2 * ESRIFile::MaxFileSize);
        manager.downloadArea(GeoPosRect(GeoPos(56.9, 8.1), GeoPos(55.1, 9.9)));
    }
    EXPECT_EQ(filesIn(srtm), (std::set<std::string>{"N55E008.hgt", "e008n55a.shp", "fileIndex.dat"}));
    EXPECT_EQ(manager.getTileMap().count("N56E009.hgt"), 0u);
    EXPECT_EQ(logged("TerrainDBManager::unpackTileArchive"),
              (std::vector<std::string>{
                  "error, could not unpack N55E009.hgt from " + srtm.string() + "/N55E009.hgt.zip: it is larger than " +
                      std::to_string(TerrainDB::MaxSrtmFileSize) + " bytes",
                  "error, could not unpack e009n55a.shp from " + srtm.string() + "/e009n55a.zip: it is larger than " +
                      std::to_string(ESRIFile::MaxFileSize) + " bytes",
                  "error, could not unpack N56E009.hgt from " + srtm.string() +
                      "/N56E009.hgt.zip: it holds neither 1201 x 1201 nor 3601 x 3601 samples"}));
}

INSTANTIATE_TEST_SUITE_P(Servers, TerrainDownloadTest, ::testing::Values("http", "ftp"));

// A folder listing longer than any tile server's is cut off at its bound; the
// test's own memory bound makes a listing without one fail early.
TEST(TerrainServerTest, AListingLongerThanAnyIsCutOff) {
    bypassProxies();
    LocalServer server("Internet/servers/http_server.py", {freshDir("server").string()});
    std::optional<TerrainServer> endless = TerrainServer::fromAddress("http://" + server.address() + "/endless");
    ASSERT_TRUE(endless.has_value());
    std::vector<std::string> paths;
    {
        const ScopedMemoryLimit limit(1024u * 1024 * 1024);
        EXPECT_EQ(endless->listFolder("/srtm/version2/SRTM3/Eurasia", paths), TerrainServer::Result::FileFailed);
    }
    EXPECT_EQ(endless->lastError(),
              "more than the " + std::to_string(TerrainServer::MaxListingBytes) + " bytes the file may have arrived");
    EXPECT_TRUE(paths.empty());
}

// A folder page whose link holds "&amp;" over and over, a megabyte of them (well
// within the listing's bound), reads in the time its size takes, with the links
// the page means. The test's CPU bound ends a read that costs the square of the
// size (minutes for this page) long before the test's time-out.
TEST(TerrainServerTest, AFolderPageOfEscapedAmpersandsReadsInTheTimeItsSizeTakes) {
    bypassProxies();
    const std::filesystem::path root = freshDir("server");
    const std::string folder = "/srtm/version2/SRTM3/Eurasia";
    std::filesystem::create_directories(root / folder.substr(1));
    const std::size_t count = 1024 * 1024 / 5;
    std::string escaped;
    escaped.reserve(count * 5);
    for (std::size_t i = 0; i < count; ++i) escaped += "&amp;";
    writeFile(root / folder.substr(1) / "index.html",
              "<html><body>\n<a href=\"N55E008.hgt.zip\">N55E008.hgt.zip</a>\n<a href=\"N55" + escaped +
                  "E009.hgt.zip\">N55E009.hgt.zip</a>\n</body></html>\n");
    LocalServer server("Internet/servers/http_server.py", {root.string()});
    std::optional<TerrainServer> web = TerrainServer::fromAddress("http://" + server.address());
    ASSERT_TRUE(web.has_value());
    std::vector<std::string> paths;
    {
        const ScopedCpuLimit limit(10);
        ASSERT_EQ(web->listFolder(folder, paths), TerrainServer::Result::Ok) << web->lastError();
    }
    EXPECT_EQ(paths, (std::vector<std::string>{folder + "/N55E008.hgt.zip",
                                               folder + "/N55" + std::string(count, '&') + "E009.hgt.zip"}));
}

TEST(TerrainServerTest, AddressesAndListingEntries) {
    struct Address {
        const char* text;
        bool ok;
        const char* host;
        bool ftp;
    };
    const Address addresses[] = {
        {"tiles.example", true, "tiles.example", true},
        {"ftp://127.0.0.1:2121/mirror/", true, "127.0.0.1:2121", true},
        {"HTTPS://tiles.example/data", true, "tiles.example", false},
        {"", false, "", false},
        {"file:///etc", false, "", false},
        {"ftp://user@tiles.example", false, "", false},
        {"http://tiles.example/../x", false, "", false},
    };
    for (const Address& a : addresses) {
        const auto server = TerrainServer::fromAddress(a.text);
        ASSERT_EQ(server.has_value(), a.ok) << a.text;
        if (!server) continue;
        EXPECT_EQ(server->host(), a.host);
        EXPECT_EQ(server->isFtp(), a.ftp);
    }

    const auto web = TerrainServer::fromAddress("http://tiles.example/mirror");
    const std::string folder = "/srtm/version2/SRTM3/Eurasia";
    struct Entry {
        const char* entry;
        const char* path;
    };
    const Entry entries[] = {
        {"N55E008.hgt.zip", "/srtm/version2/SRTM3/Eurasia/N55E008.hgt.zip"},
        {"N55%20E008.hgt.zip?x=1", "/srtm/version2/SRTM3/Eurasia/N55 E008.hgt.zip"},
        {"/mirror/srtm/version2/SWBD/SWBDeast/e008n55a.zip", "/srtm/version2/SWBD/SWBDeast/e008n55a.zip"},
        {"http://tiles.example/mirror/srtm/a.zip", "/srtm/a.zip"},
        {"http://elsewhere.example/srtm/a.zip", ""},
        {"../../secret.zip", ""},
        {"N55E008.hgt", ""},
        {"?C=N;O=D", ""},
    };
    for (const Entry& e : entries) EXPECT_EQ(web->serverPathOfEntry(folder, e.entry), e.path) << e.entry;

    // "&amp;amp;" is how a page writes a name that holds "&amp;".
    EXPECT_EQ(pageLinks("<a href=\"a.zip\">a</a> <A HREF='b&amp;c.zip'> <a href=d.zip> <a href=\"e&amp;amp;f&amp\">"),
              (std::vector<std::string>{"a.zip", "b&c.zip", "d.zip", "e&amp;f&amp"}));
}

TEST(TerrainServerTest, MissingOrUnreachableServerFetchesNothing) {
    bypassProxies();
    startLogCapture();
    const std::filesystem::path srtm = freshDir("srtm");
    writeHgt(srtm / "N55E008.hgt", constant(51));
    TerrainDBManager noServer(SrtmTileKind, srtm.string() + "/");
    EXPECT_EQ(logged("TerrainDBManager::ftpDownloadFiles").size(), 1u) << "one line when no server is set";

    writeRegistryString(TerrainBaseRegistryKey, "server", "127.0.0.1:" + std::to_string(unusedPort()));
    // An index, so the fetch itself meets the closed port.
    TerrainDBManager::writeFileIndex((srtm / "fileIndex.dat").string(), {"/srtm/version2/SWBD/SWBDeast/e008n55a.zip"});
    writeRegistryDword(TerrainBaseRegistryKey, "version", 3);
    TerrainDBManager unreachable(SrtmTileKind, srtm.string() + "/");
    const auto lines = logged("TerrainDBManager::ftpDownloadFiles");
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[1], "error, CInternetException caught during ftp connection");
    EXPECT_EQ(lines[2].rfind("server name: 127.0.0.1:", 0), 0u);
    EXPECT_EQ(lines[3], "user name: anonymous");
    EXPECT_EQ(lines[4], "password: ?");
    EXPECT_EQ(lines[5].rfind("error message: ", 0), 0u);
    EXPECT_EQ(filesIn(srtm), (std::set<std::string>{"N55E008.hgt", "fileIndex.dat"}));
}
