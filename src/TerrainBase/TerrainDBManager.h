#pragma once
// The elevation tiles of one kind in one folder: the global ".daz" tiles found
// there, or the SRTM ".hgt" tiles found there with their water-body shapefiles,
// which are fetched from the tile server when missing; SRTM tiles of a chosen
// area can be downloaded. The server's file list is kept in "fileIndex.dat" in
// the folder.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class GeoPosRect;
class TerrainLimit;
class TerrainServer;

inline constexpr char TerrainBaseRegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Terrain Base";

class TerrainDBManager {
public:
    // The cache version this program writes; older caches lose their pictures
    // (and their index) once.
    static constexpr int CurrentCacheVersion = 3;
    static constexpr char IndexFileName[] = "fileIndex.dat";
    // Each byte of an index record is combined with this by exclusive or.
    static constexpr unsigned char IndexByteMix = 0x5A;
    // The largest index read: the eight server folders list some 26,000 files
    // of about 60 bytes each. A larger file is none of ours and is not read.
    static constexpr std::uintmax_t MaxIndexFileSize = 8u * 1024 * 1024;
    // The largest tile archive fetched: room for the largest tile (an SRTM1
    // ".hgt", 25,934,402 bytes) stored unpacked, with the archive's own records.
    // Real archives are packed and far smaller; so are the water bodies'.
    static constexpr std::uint64_t MaxTileArchiveBytes = 26u * 1024 * 1024;
    // The eight server folders whose ".zip" files make the index.
    static const std::vector<std::string>& serverFolders();

    // Checks the cache version, then indexes the folder's tiles (and, for SRTM
    // tiles, fetches missing water bodies). The folder ends with a separator.
    TerrainDBManager(int kind, std::string folder);
    virtual ~TerrainDBManager();
    TerrainDBManager(const TerrainDBManager&) = delete;
    TerrainDBManager& operator=(const TerrainDBManager&) = delete;

    // The height at a position from the first tile (in key order) holding it; 0 when none does.
    int getElevation(double latitude, double longitude);
    // With 10 tiles or more, frees every tile that the last draw did not use.
    void freeUnusedTiles();
    // The tiles in key order (the manager keeps them).
    std::vector<TerrainLimit*> getTiles() const;
    const std::map<std::string, std::unique_ptr<TerrainLimit>>& getTileMap() const { return tiles; }

    // SRTM kind only: downloads the elevation tiles missing from the map and the
    // water bodies of every 1-degree cell the rectangle touches. Without a
    // usable tile server an error box says that none is set.
    void downloadArea(const GeoPosRect& rect);
    // What downloadArea asks for: for each 1-degree cell the rectangle touches
    // (south to north, west to east) its ".hgt" name unless the tile is in the
    // map, then its six water-body archive names.
    std::vector<std::string> namesForArea(const GeoPosRect& rect) const;
    // Fetches the named files from the server (each name looked up in the
    // server's file list) and unpacks them into the folder.
    void ftpDownloadFiles(const std::vector<std::string>& names);
    // Lists the eight server folders and writes "fileIndex.dat" from what they
    // hold; writes nothing unless every folder was listed. True when written.
    bool buildFileIndex();

    int getKind() const { return kind; }
    const std::string& getFolder() const { return folder; }
    const std::string& getIndexFilePath() const { return indexFilePath; }
    const std::set<std::string>& getServerFiles() const { return serverFiles; }

    // Names of a 1-degree cell (southern latitude, western longitude).
    static std::string hgtName(int latitude, int longitude);
    static std::vector<std::string> waterBodyArchiveNames(int latitude, int longitude);
    // The file name of the global tile of the 10-degree cell with this north-west corner.
    static std::string globalTileName(int north, int west);
    // Reads a tile file name ("N55E008.hgt"); false when it does not parse.
    static bool parseHgtName(const std::string& name, int& latitude, int& longitude);

    // "fileIndex.dat": reading adds to the list; writing replaces the file whole.
    static bool writeFileIndex(const std::string& path, const std::set<std::string>& files);
    static void readFileIndex(const std::string& path, std::set<std::string>& files);

private:
    void checkCacheVersion();
    void indexGlobalTiles();
    void indexSrtmFolder();
    void addSrtmTile(const std::string& fileName);
    // Downloads the names; then every tile whose water bodies arrived loses its
    // cached pictures and is read again on its next use.
    void downloadAndRefresh(const std::vector<std::string>& names);
    void forgetCachedPictures(const std::string& shapefile);
    bool buildFileIndex(TerrainServer& server);
    // Unpacks the first ".hgt" or ".shp" entry of the archive into the folder
    // under its plain file name; empty when there is none. An entry that
    // inflates past what its reader takes, or an ".hgt" of neither SRTM size,
    // is refused with a log line and leaves no file.
    std::string unpackTileArchive(const std::string& archive);

    int cacheVersion = -1;
    int kind;
    std::string folder;
    std::map<std::string, std::unique_ptr<TerrainLimit>> tiles;
    std::string indexFilePath;
    std::set<std::string> serverFiles;
};
