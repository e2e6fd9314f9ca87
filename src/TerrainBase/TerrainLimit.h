#pragma once
// A tile's entry in the tile map: its file and bounds, and the tile itself,
// loaded on first use and freed again when a draw has not used it.
#include "Vector2D/GeoPosRect.h"

#include <memory>
#include <string>

class QPainter;
class TerrainDB;
class TerrainTileView;

class TerrainLimit {
public:
    TerrainLimit(int kind, std::string path, double north, double west, double south, double east);
    virtual ~TerrainLimit();
    TerrainLimit(const TerrainLimit&) = delete;
    TerrainLimit& operator=(const TerrainLimit&) = delete;

    // Edges included.
    bool contains(double latitude, double longitude) const;
    // Loads the tile. A tile whose file is missing stays unloaded: the first
    // such attempt is logged, later ones are not, and the next attempt looks again.
    void loadTile();
    // Marks the tile unused, then, when it is in view, used: loads and draws it.
    void draw(QPainter& painter, const TerrainTileView& view);
    // Marks the tile used; 0 when it cannot be loaded.
    int getElevation(double latitude, double longitude);
    // Frees a loaded tile that the last draw did not use.
    void freeTile();
    // Frees a loaded tile whatever its use, so the next use reads it afresh.
    void unloadTile();

    int getKind() const { return kind; }
    const std::string& getPath() const { return path; }
    const GeoPosRect& getBounds() const { return bounds; }
    bool isUsed() const { return used; }
    bool isLoaded() const { return tile != nullptr; }
    TerrainDB* getTile() const { return tile.get(); }

    const double north;
    const double west;
    const double south;
    const double east;

private:
    int kind;
    GeoPosRect bounds;
    std::string path;
    bool used = false;
    bool missingLogged = false;
    std::unique_ptr<TerrainDB> tile;
};
