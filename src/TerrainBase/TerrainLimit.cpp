/*
 * Keeps one elevation tile in memory only while it is wanted. Drawing and elevation queries load
 * it on demand and set the used flag, while a draw out of view clears it. freeTile drops a tile
 * whose flag is clear, so it belongs after a draw; an elevation query made between the two keeps
 * the tile loaded.
 */
#include "TerrainBase/TerrainLimit.h"

#include "Exceptions/Logger.h"
#include "TerrainBase/TerrainDB.h"
#include "TerrainBase/TerrainTileView.h"
#include "Utility/FileUtility.h"

#include <utility>

TerrainLimit::TerrainLimit(int tileKind, std::string tilePath, double n, double w, double s, double e)
    : north(n), west(w), south(s), east(e), kind(tileKind), bounds(GeoPos(n, w), GeoPos(s, e)),
      path(std::move(tilePath)) {}

TerrainLimit::~TerrainLimit() = default;

bool TerrainLimit::contains(double latitude, double longitude) const {
    return north >= latitude && latitude >= south && west <= longitude && longitude <= east;
}

void TerrainLimit::loadTile() {
    // A tile file that went missing must not break the chart: the tile stays
    // away (elevation 0, nothing drawn) until its file is back.
    if (!fileExists(path)) {
        if (!missingLogged) ZELVO_LOG("TerrainLimit::loadTile", "error, file doesn't exist, fileName = " + path);
        missingLogged = true;
        return;
    }
    // Reset once the file is found, so that a file which disappears again later is logged again.
    missingLogged = false;
    tile = std::make_unique<TerrainDB>(kind, path, north, west, south, east);
}

void TerrainLimit::draw(QPainter& painter, const TerrainTileView& view) {
    used = false;
    if (!view.intersectsView(bounds)) return;
    used = true;
    if (!tile) loadTile();
    if (tile) tile->draw(painter, view);
}

int TerrainLimit::getElevation(double latitude, double longitude) {
    used = true;
    if (!tile) loadTile();
    return tile ? tile->getElevation(latitude, longitude) : 0;
}

void TerrainLimit::freeTile() {
    if (!used) tile.reset();
}

void TerrainLimit::unloadTile() { tile.reset(); }
