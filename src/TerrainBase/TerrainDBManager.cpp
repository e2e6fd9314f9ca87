/*
 * Keeps a map of the elevation tiles in one folder and, for SRTM tiles, fetches tiles and water
 * bodies from the tile server. Construction settles the cache version first and then indexes the
 * folder. A download runs from a list of names through the server's file list, held in memory and
 * in the index file, to a fetched archive, one unpacked entry and, for an ".hgt", a map entry. New
 * shapefiles are found by comparing the folder before and after a download; the tiles they belong
 * to then lose their pictures and are unloaded.
 */
#include "TerrainBase/TerrainDBManager.h"

#include "Esri/ESRIFile.h"
#include "Exceptions/Logger.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "TerrainBase/TerrainDB.h"
#include "TerrainBase/TerrainLimit.h"
#include "TerrainBase/TerrainServer.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/ByteValues.h"
#include "Utility/FileUtility.h"
#include "Vector2D/GeoPosRect.h"
#include "ZelvoDialog/CProgressWnd.h"
#include "Zip/ZipReader.h"
#include "platform/TempFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// The alphabets and letters of the global tile names; the tool that writes the
// tiles uses the same ones.
constexpr char GlobalNameAlphabet1[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Serves the south and east edges in globalTileName; the upper-case alphabet serves the north and
// west ones. Both must keep the same order, since a character's index is the number it stands for.
constexpr char GlobalNameAlphabet2[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr char GlobalNameFixedLetter = 'T';

// Empty text or an empty suffix gives false, so the empty name returned by a failed unpacking does
// not count as a tile.
bool endsWith(const std::string& text, const std::string& suffix) {
    return !text.empty() && !suffix.empty() && text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The language text with its first two "%d" replaced by the numbers; nothing
// else of the text is read as a format.
std::string withCounts(const std::string& text, int first, int second) {
    std::string out;
    int used = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With 3 and 10, "%d of %d" becomes "3 of 10". A third "%d" is copied as it stands, and
        // "%%" becomes a single "%", as printf would print it.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'd' && used < 2) {
            out += std::to_string(used++ == 0 ? first : second);
            ++i;
        } else if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void logConnectionFailure(const TerrainServer& server) {
    ZELVO_LOG("TerrainDBManager::ftpDownloadFiles", "error, CInternetException caught during ftp connection");
    ZELVO_LOG("TerrainDBManager::ftpDownloadFiles", "server name: " + server.host());
    ZELVO_LOG("TerrainDBManager::ftpDownloadFiles", "user name: " + server.userName());
    // A question mark takes the place of the password, so this line does not put it in the log.
    ZELVO_LOG("TerrainDBManager::ftpDownloadFiles", "password: ?");
    ZELVO_LOG("TerrainDBManager::ftpDownloadFiles", "error message: " + server.lastError());
}

void logNoServer() {
    ZELVO_LOG("TerrainDBManager::ftpDownloadFiles", std::string("error, no tile server: the setting \"") +
                                                        TerrainServer::SettingName + "\" under \"" +
                                                        TerrainBaseRegistryKey +
                                                        "\" is missing or no ftp, http or https address");
}

// Turns a hemisphere letter of either case and a number into a signed degree: 'w' and 8 with 'E'
// and 'W' give -8. INT32_MIN reports a letter that is neither of the two; no two- or three-digit
// number can produce it, so callers can test for it.
int signedNumber(char letter, int number, char positive, char negative) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (c == positive) return std::abs(number);
    if (c == negative) return -std::abs(number);
    return INT32_MIN;
}

} // namespace

const std::vector<std::string>& TerrainDBManager::serverFolders() {
    static const std::vector<std::string> folders = {
        "/srtm/version2/SRTM3/Africa",        "/srtm/version2/SRTM3/Australia",
        "/srtm/version2/SRTM3/Eurasia",       "/srtm/version2/SRTM3/Islands",
        "/srtm/version2/SRTM3/North_America", "/srtm/version2/SRTM3/South_America",
        "/srtm/version2/SWBD/SWBDeast",       "/srtm/version2/SWBD/SWBDwest",
    };
    return folders;
}

TerrainDBManager::TerrainDBManager(int tileKind, std::string tileFolder)
    : kind(tileKind), folder(std::move(tileFolder)) {
    // Paths are built below by plain joining, so the separator must be there. An empty folder
    // stays empty, which makes the paths relative.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    indexFilePath = folder + IndexFileName;
    // This needs indexFilePath, and it must come before the indexing: an SRTM folder may build a
    // new index while fetching water bodies, and a later version check would delete it again.
    checkCacheVersion();
    if (kind == GlobalTileKind) indexGlobalTiles();
    else if (kind == SrtmTileKind) indexSrtmFolder();
}

// Defined here because the map owns TerrainLimit objects, a type the header only declares;
// destroying them needs the complete type.
TerrainDBManager::~TerrainDBManager() = default;

// The steps add up: a stored version 2 loses only the index, a version 1 its pictures and the
// index. A missing registry value counts as -1 and runs every step. The current version is written
// last, so the next construction finds nothing to do.
void TerrainDBManager::checkCacheVersion() {
    DWORD stored = 0;
    cacheVersion = readRegistryDword(TerrainBaseRegistryKey, "version", stored) ? static_cast<int>(stored) : -1;
    if (cacheVersion < 1) KernalSettings::deleteCachedPngFiles();
    if (cacheVersion < 2) KernalSettings::deleteCachedPngFiles();
    if (cacheVersion < 3) {
        std::error_code ignored;
        std::filesystem::remove(toNativePath(indexFilePath), ignored);
    }
    writeRegistryDword(TerrainBaseRegistryKey, "version", CurrentCacheVersion);
}

// Packs both corners of a 10-degree cell into eight characters. Longitudes are shifted by 9 in the
// alphabet, so 180 degrees is index 18 + 9 = 27. North 90 and west -180 have south 80 and east
// -170 and give "N9WRT8Wq.daz". The south edge has no hemisphere letter of its own.
std::string TerrainDBManager::globalTileName(int north, int west) {
    const int south = north - 10, east = west + 10;
    const std::string name = {north >= 0 ? 'N' : 'S',
                              GlobalNameAlphabet1[std::abs(north) / 10],
                              west >= 0 ? 'E' : 'W',
                              GlobalNameAlphabet1[std::abs(west) / 10 + 9],
                              GlobalNameFixedLetter,
                              GlobalNameAlphabet2[std::abs(south) / 10],
                              east >= 0 ? 'E' : 'W',
                              GlobalNameAlphabet2[std::abs(east) / 10 + 9]};
    return name + ".daz";
}

// Probes the 18 x 36 = 648 possible names rather than listing the folder, so files with other
// names are ignored. The map key here is the full path, while SRTM tiles are keyed by their bare
// file name.
void TerrainDBManager::indexGlobalTiles() {
    const WaitCursor wait;
    for (int north = 90; north > -90; north -= 10)
        for (int west = -180; west < 180; west += 10) {
            const std::string path = folder + globalTileName(north, west);
            if (fileExists(path))
                tiles.emplace(path, std::make_unique<TerrainLimit>(GlobalTileKind, path, north, west, north - 10, west + 10));
        }
}

std::string TerrainDBManager::hgtName(int latitude, int longitude) {
    char name[32];
    std::snprintf(name, sizeof name, "%c%02d%c%03d.hgt", latitude >= 0 ? 'N' : 'S', std::abs(latitude),
                  longitude >= 0 ? 'E' : 'W', std::abs(longitude));
    return name;
}

// Puts the longitude first and uses lower-case letters, the reverse of the ".hgt" names: latitude
// 55 and longitude 8 give "e008n55a.zip" to "e008n55s.zip". A cell is asked for under all six
// final letters, and the download passes over those the server does not list.
std::vector<std::string> TerrainDBManager::waterBodyArchiveNames(int latitude, int longitude) {
    std::vector<std::string> names;
    for (const char region : {'a', 'e', 'f', 'i', 'n', 's'}) {
        char name[32];
        std::snprintf(name, sizeof name, "%c%03d%c%02d%c.zip", longitude >= 0 ? 'e' : 'w', std::abs(longitude),
                      latitude >= 0 ? 'n' : 's', std::abs(latitude), region);
        names.push_back(name);
    }
    return names;
}

bool TerrainDBManager::parseHgtName(const std::string& name, int& latitude, int& longitude) {
    char latLetter = 0, lonLetter = 0;
    int lat = 0, lon = 0;
    // Only the first seven characters are matched, so whatever follows them, the extension
    // included, is not checked. "N55E008.hgt" gives 55 and 8. The results are written only after
    // both letters have been accepted, so a failed parse leaves the caller's values alone.
    if (std::sscanf(name.c_str(), "%c%02d%c%03d", &latLetter, &lat, &lonLetter, &lon) != 4) return false;
    const int signedLat = signedNumber(latLetter, lat, 'N', 'S');
    const int signedLon = signedNumber(lonLetter, lon, 'E', 'W');
    if (signedLat == INT32_MIN || signedLon == INT32_MIN) return false;
    latitude = signedLat;
    longitude = signedLon;
    return true;
}

void TerrainDBManager::addSrtmTile(const std::string& fileName) {
    int lat = 0, lon = 0;
    if (!parseHgtName(fileName, lat, lon)) return;
    const auto existing = tiles.find(fileName);
    if (existing != tiles.end()) {
        // The file has just been fetched again, or listed again, so the tile in memory may be out
        // of date. The TerrainLimit itself stays, which keeps pointers handed out by getTiles
        // valid.
        existing->second->unloadTile();
        return;
    }
    // The name gives the south-west corner: "N55E008.hgt" covers latitudes 55 to 56 and longitudes
    // 8 to 9.
    tiles.emplace(fileName, std::make_unique<TerrainLimit>(SrtmTileKind, folder + fileName, lat + 1, lon, lat, lon + 1));
}

// The constructor calls this, so an exception ends the indexing with a log line and the manager
// keeps the tiles found so far.
void TerrainDBManager::indexSrtmFolder() {
    const WaitCursor wait;
    try {
        for (const std::string& file : listFolderFiles(folder + "*.hgt", true, false)) addSrtmTile(file);
        std::vector<std::string> missing;
        for (const auto& [key, tile] : tiles) {
            const int lat = static_cast<int>(std::floor(tile->south));
            const int lon = static_cast<int>(std::floor(tile->west));
            const std::vector<std::string> archives = waterBodyArchiveNames(lat, lon);
            const bool anyThere = std::any_of(archives.begin(), archives.end(), [&](const std::string& archive) {
                return fileExists(folder + archive.substr(0, archive.size() - 4) + ".shp");
            });
            // One shapefile is enough to count the cell as supplied. When there is none, all six
            // archives are requested, because the right final letter is not known here.
            if (!anyThere) missing.insert(missing.end(), archives.begin(), archives.end());
        }
        downloadAndRefresh(missing);
    } catch (...) {
        ZELVO_LOG("TerrainDBManager::indexSrtmFolder", "error, indexing of the tile folder ended early: " + folder);
    }
}

void TerrainDBManager::downloadAndRefresh(const std::vector<std::string>& names) {
    if (names.empty()) return;
    // Must be taken before the download, since new shapefiles are recognised only by their absence
    // from this list.
    const std::vector<std::string> before = listFolderFiles(folder + "*.shp", false, false);
    ftpDownloadFiles(names);
    for (const std::string& shapefile : listFolderFiles(folder + "*.shp", false, false))
        if (std::find(before.begin(), before.end(), shapefile) == before.end()) forgetCachedPictures(shapefile);
}

// Rearranges the archive-style name into the tile's: "e008n55n" gives the pattern "n55e008*.png",
// whose star covers the pictures of every reduction factor. A title that does not parse is left
// alone. A wrong hemisphere letter becomes INT32_MIN below and matches no tile.
void TerrainDBManager::forgetCachedPictures(const std::string& shapefile) {
    char lonLetter = 0, latLetter = 0;
    int lon = 0, lat = 0;
    if (std::sscanf(fileTitleOf(shapefile).c_str(), "%c%03d%c%02d", &lonLetter, &lon, &latLetter, &lat) != 4) return;
    char pattern[32];
    std::snprintf(pattern, sizeof pattern, "%c%02d%c%03d*.png", latLetter, lat, lonLetter, lon);
    for (const std::string& picture : listFolderFiles(folder + pattern, false, false)) {
        std::error_code ignored;
        std::filesystem::remove(toNativePath(picture), ignored);
    }
    // A tile already in memory read its water bodies when it was loaded: it is
    // read again on its next use, so the new ones are painted.
    const int south = signedNumber(latLetter, lat, 'N', 'S');
    const int west = signedNumber(lonLetter, lon, 'E', 'W');
    for (const auto& [key, tile] : tiles)
        if (tile->getKind() == SrtmTileKind && tile->south == south && tile->west == west) tile->unloadTile();
}

std::vector<TerrainLimit*> TerrainDBManager::getTiles() const {
    std::vector<TerrainLimit*> out;
    out.reserve(tiles.size());
    for (const auto& [key, tile] : tiles) out.push_back(tile.get());
    return out;
}

int TerrainDBManager::getElevation(double latitude, double longitude) {
    for (const auto& [key, tile] : tiles)
        if (tile->contains(latitude, longitude)) return tile->getElevation(latitude, longitude);
    return 0;
}

void TerrainDBManager::freeUnusedTiles() {
    if (tiles.size() < 10) return;
    for (const auto& [key, tile] : tiles) tile->freeTile();
}

std::vector<std::string> TerrainDBManager::namesForArea(const GeoPosRect& rect) const {
    std::vector<std::string> names;
    // Rounding must go down, not towards zero, because cells are named by their south-west corner:
    // latitude -0.5 lies in cell -1, "S01". Latitudes 54.2 to 55.7 and longitudes 8.9 to 9.1 touch
    // four cells and give at most 4 x 7 = 28 names.
    const int south = static_cast<int>(std::floor(rect.getBottomRight().getLat()));
    const int north = static_cast<int>(std::floor(rect.getTopLeft().getLat()));
    const int west = static_cast<int>(std::floor(rect.getTopLeft().getLon()));
    const int east = static_cast<int>(std::floor(rect.getBottomRight().getLon()));
    for (int lat = south; lat <= north; ++lat)
        for (int lon = west; lon <= east; ++lon) {
            const std::string tile = hgtName(lat, lon);
            if (!tiles.count(tile)) names.push_back(tile);
            for (const std::string& archive : waterBodyArchiveNames(lat, lon)) names.push_back(archive);
        }
    return names;
}

void TerrainDBManager::downloadArea(const GeoPosRect& rect) {
    if (kind != SrtmTileKind) return;
    // The navigator asked for tiles: without a server, say so rather than
    // return with nothing.
    if (!TerrainServer::isUsableAddress(TerrainServer::storedAddress())) {
        logNoServer();
        LanguageManager::getInstance();
        showErrorBox(nullptr, "str_TERRAIN_BASE_NO_SERVER");
        return;
    }
    downloadAndRefresh(namesForArea(rect));
}

// Handles the names one after another. A name the server does not list is skipped, a failed fetch
// is logged and passed over, and a lost connection ends the whole run. Without a server it only
// logs; the error box belongs to downloadArea.
void TerrainDBManager::ftpDownloadFiles(const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::optional<TerrainServer> server = TerrainServer::fromSettings();
    if (!server) {
        logNoServer();
        return;
    }
    const WaitCursor wait;
    LanguageManager::getInstance();
    CProgressWnd progress(nullptr, LanguageManager::getStr("str_TERRAIN_BASE_FILE_DOWNLOAD"));
    progress.setCancelQuestion(true, "Cancel?");
    progress.setRange(0, static_cast<int>(names.size()), 1);

    // The index is built only when its file is absent, so later changes on the server are not seen
    // until that file is deleted. If building fails, lookups have only the names already in
    // serverFiles.
    if (!fileExists(indexFilePath)) buildFileIndex(*server);
    readFileIndex(indexFilePath, serverFiles);

    const std::string progressText = LanguageManager::getStr("str_TERRAIN_BASE_FILE_DOWNLOAD_PROGRESS");
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // A part of the path is enough for a match, so "N55E008.hgt" finds a listed
        // ".../N55E008.hgt.zip". The set is sorted, and the first match in that order is taken.
        const auto found = std::find_if(serverFiles.begin(), serverFiles.end(),
                                        [&](const std::string& path) { return path.find(name) != std::string::npos; });
        if (found == serverFiles.end()) continue;
        std::string serverPath = *found;
        // A listed path may include the host; fetch is given only what follows it.
        const std::size_t host = serverPath.find(server->host());
        if (host != std::string::npos) serverPath = serverPath.substr(host + server->host().size());
        const std::string local = folder + name + (endsWith(name, ".zip") ? "" : ".zip");

        progress.setText("%s", withCounts(progressText, static_cast<int>(i) + 1, static_cast<int>(names.size())).c_str());
        if (progress.peekAndPump()) break;

        const TerrainServer::Result result = server->fetch(serverPath, local, MaxTileArchiveBytes);
        if (result == TerrainServer::Result::ConnectionFailed) {
            logConnectionFailure(*server);
            break;
        }
        if (result == TerrainServer::Result::Ok) {
            // The archive is deleted whether or not it could be unpacked. Only an ".hgt" enters
            // the map here; shapefiles are picked up afterwards by downloadAndRefresh.
            const std::string unpacked = unpackTileArchive(local);
            std::error_code ignored;
            std::filesystem::remove(toNativePath(local), ignored);
            if (endsWith(unpacked, ".hgt")) addSrtmTile(unpacked);
        } else {
            ZELVO_LOG("TerrainDBManager::ftpDownloadFiles", "error, could not fetch " + serverPath + ": " + server->lastError());
        }
        progress.setPos(static_cast<int>(i) + 1);
        progress.peekAndPump();
    }
}

std::string TerrainDBManager::unpackTileArchive(const std::string& archive) {
    ZipHandle* zip = openZipFile(toNativePath(archive));
    if (!zip) {
        ZELVO_LOG("TerrainDBManager::unpackTileArchive", "error, could not open archive: " + archive);
        return {};
    }
    ZipEntry summary;
    // Index -1 asks for the archive as a whole, and the index field then holds the number of
    // entries.
    getZipItem(zip, -1, summary);
    std::string unpacked;
    for (int i = 0; i < summary.index; ++i) {
        ZipEntry entry;
        if (getZipItem(zip, i, entry) != ZIP_SUCCESS || (entry.attributes & ZIP_ATTR_DIRECTORY)) continue;
        if (!endsWith(entry.name, ".hgt") && !endsWith(entry.name, ".shp")) continue;
        // Only the entry's own file name is used: whatever folders it names,
        // it lands in the tile folder.
        const std::string name = fileNameOf(entry.name);
        if (name.empty() || name == "." || name == "..") break;
        const std::filesystem::path target = toNativePath(folder + name);
        // Unpacking goes to a temporary name that does not end in ".hgt" or ".shp", so an
        // interrupted run leaves nothing the folder listings would take for a finished file. The
        // rename comes only after the size checks.
        const std::filesystem::path partial = toNativePath(folder + ".~" + name + ".part");
        // No entry is unpacked larger than its reader would take it.
        const bool tile = endsWith(name, ".hgt");
        const std::uint64_t bound = tile ? TerrainDB::MaxSrtmFileSize : ESRIFile::MaxFileSize;
        const std::uint32_t result = unzipItemToFile(zip, i, partial.string(), bound);
        // Stays empty only on success. A failed rename may fill it in itself, and the general text
        // is used only when it does not. If the file size cannot be read, file_size returns the
        // largest value, which fits neither grid, so the tile is refused.
        std::string problem;
        std::error_code sizeError;
        if (result == ZIP_MORE_DATA) {
            problem = "it is larger than " + std::to_string(bound) + " bytes";
        } else if (result != ZIP_SUCCESS) {
            char text[128];
            zipResultText(result, text, sizeof text);
            problem = text;
        } else if (tile && TerrainDB::srtmSamplesOfFileSize(std::filesystem::file_size(partial, sizeError)) == 0) {
            problem = "it holds neither 1201 x 1201 nor 3601 x 3601 samples";
        } else if (!zelvo::platform::renameDurably(partial, target, &problem) && problem.empty()) {
            problem = "it cannot be put in place";
        }
        if (problem.empty()) {
            unpacked = name;
        } else {
            ZELVO_LOG("TerrainDBManager::unpackTileArchive",
                      "error, could not unpack " + name + " from " + archive + ": " + problem);
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
        }
        // Reached after the first suitable entry, whether it succeeded or not; later entries are
        // not tried. Leaving by break keeps closeZip on the path.
        break;
    }
    closeZip(zip);
    return unpacked;
}

bool TerrainDBManager::buildFileIndex() {
    std::optional<TerrainServer> server = TerrainServer::fromSettings();
    if (!server) {
        logNoServer();
        return false;
    }
    return buildFileIndex(*server);
}

bool TerrainDBManager::buildFileIndex(TerrainServer& server) {
    const WaitCursor wait;
    CProgressWnd progress(nullptr, "downloading files");
    progress.setCancelQuestion(true, "Cancel?");
    progress.setRange(0, 10000, 1);
    // A set drops paths listed twice and gives the index a sorted order.
    std::set<std::string> listed;
    const std::vector<std::string>& folders = serverFolders();
    for (std::size_t k = 0; k < folders.size(); ++k) {
        // The bar moves by folder, in steps of 10000 / 8 = 1250.
        progress.setPos(static_cast<int>(k * 10000 / folders.size()));
        std::vector<std::string> paths;
        const TerrainServer::Result result = server.listFolder(folders[k], paths);
        if (result != TerrainServer::Result::Ok) {
            // A partial list would hide the files of the folders not listed
            // until the index is deleted: nothing is written.
            if (result == TerrainServer::Result::ConnectionFailed) logConnectionFailure(server);
            ZELVO_LOG("TerrainDBManager::buildFileIndex",
                      "error, could not list " + folders[k] + ": " + server.lastError() + "; no index written");
            return false;
        }
        listed.insert(paths.begin(), paths.end());
        progress.peekAndPump();
    }
    // Done before writing, so this manager can use the list even when the index file cannot be
    // written.
    serverFiles.insert(listed.begin(), listed.end());
    const bool written = writeFileIndex(indexFilePath, listed);
    progress.setPos(10000);
    return written;
}

// A record is the path's length in four bytes, lowest first and unmixed, then the path's bytes
// mixed with IndexByteMix. A 60-byte path starts with 3C 00 00 00, and its "/" (2F) is stored as
// 75.
bool TerrainDBManager::writeFileIndex(const std::string& path, const std::set<std::string>& files) {
    std::string bytes;
    for (const std::string& file : files) {
        const auto n = static_cast<std::uint32_t>(file.size());
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((n >> shift) & 0xFF);
        for (const char c : file) bytes += static_cast<char>(static_cast<unsigned char>(c) ^ IndexByteMix);
    }
    std::string error;
    if (zelvo::platform::replaceFileAtomically(toNativePath(path), bytes, &error)) return true;
    ZELVO_LOG("TerrainDBManager::writeFileIndex", "error, could not write " + path + ": " + error);
    return false;
}

// Adds the recorded paths to the set. A missing file is silent, as it is the normal state before
// the first index; other read problems are logged and leave the set unchanged.
void TerrainDBManager::readFileIndex(const std::string& path, std::set<std::string>& files) {
    std::string data;
    const FileReadStatus read = readFileWithin(toNativePath(path), MaxIndexFileSize, data);
    if (read != FileReadStatus::Read) {
        if (read != FileReadStatus::Missing)
            ZELVO_LOG("TerrainDBManager::readFileIndex",
                      "error, the index " + path + " is " + fileReadProblem(read, MaxIndexFileSize) + ", it is not read");
        return;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    std::size_t at = 0;
    // One to three bytes left at the end cannot hold a length and are ignored.
    while (at + 4 <= data.size()) {
        const auto n = valueAt<std::int32_t>(bytes, at);
        at += 4;
        // A zero or negative length has no bytes to skip, so reading goes on with the next four.
        if (n <= 0) continue;
        // Compared with what is left rather than by adding to the position, which could overflow.
        // In a 7-byte file with a first length of 5, only 3 bytes remain, so reading stops;
        // records read before that are kept.
        if (static_cast<std::size_t>(n) > data.size() - at) {
            ZELVO_LOG("TerrainDBManager::readFileIndex", "error, index record runs past the end of " + path);
            break;
        }
        std::string file(static_cast<std::size_t>(n), '\0');
        // The same exclusive or that mixed the bytes restores them.
        for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(bytes[at + i] ^ IndexByteMix);
        files.insert(file);
        at += static_cast<std::size_t>(n);
    }
}
