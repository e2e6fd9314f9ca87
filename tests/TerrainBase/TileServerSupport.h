#pragma once
// A tile server's folders for the download tests, laid out as the public tile
// server is: the eight folders listed for the index, each file a ZIP archive.
#include "Esri/ShapefileBuilder.h"
#include "Internet/TransferTestSupport.h"
#include "TerrainBase/TerrainDBManager.h"
#include "TerrainBase/TerrainTestSupport.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <minizip/zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zelvo::test {

inline void writeZip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

inline std::string hgtBytes(std::int16_t v) {
    const std::filesystem::path scratch = freshDir("scratch") / "tile.hgt";
    writeHgt(scratch, constant(v));
    return readFile(scratch);
}

// The server's folders: the eight listed for the index (all but `leaveOut`),
// with N55E008 and N55E009 among the tiles and e008n55a among the water bodies.
inline std::filesystem::path serverRoot(const std::string& leaveOut = "") {
    const std::filesystem::path root = freshDir("server");
    for (const std::string& folder : TerrainDBManager::serverFolders())
        if (folder != leaveOut) std::filesystem::create_directories(root / folder.substr(1));
    const std::filesystem::path eurasia = root / "srtm/version2/SRTM3/Eurasia";
    if (std::filesystem::exists(eurasia)) {
        writeZip(eurasia / "N55E008.hgt.zip", {{"N55E008.hgt", hgtBytes(51)}});
        // Entries other than the first tile are never unpacked, and an entry's
        // folders are not the tile folder's.
        writeZip(eurasia / "N55E009.hgt.zip",
                 {{"readme.txt", "about"}, {"deep/down/N55E009.hgt", hgtBytes(77)}, {"N55E010.hgt", hgtBytes(1)}});
    }
    const std::filesystem::path east = root / "srtm/version2/SWBD/SWBDeast";
    if (std::filesystem::exists(east))
        writeZip(east / "e008n55a.zip",
                 {{"e008n55a.dbf", "attributes"},
                  {"e008n55a.shp", shapefileBytes(15, {{{squareRing(8.2, 55.2, 8.6, 55.6)}}})}});
    std::filesystem::create_directories(root / "srtm/version2/SRTM3/Islands");
    writeZip(root / "srtm/version2/SRTM3/Islands/S01W001.hgt.zip", {{"S01W001.hgt", hgtBytes(3)}});
    return root;
}

} // namespace zelvo::test
