#pragma once
// One elevation tile in memory: a grid of 16-bit heights (row 0 the northern
// edge, column 0 the western edge) read from a 1-degree ".hgt" tile (SRTM3,
// 1201 x 1201 samples, or SRTM1, 3601 x 3601, told apart by the file's size)
// or a 10-degree zlib-packed ".daz" tile, with the water bodies of a shapefile for
// ".hgt" tiles. It answers heights by bilinear interpolation and draws itself
// from colour- and hill-shaded pictures cached as PNG files beside the tile at
// power-of-two reductions.
#include "Esri/SHPShapeType.h"

#include <QImage>

#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class ColorGradient;
class ESRIFile;
class QPainter;
class TerrainTileView;

// Tile kinds.
inline constexpr int GlobalTileKind = 0; // 10 x 10 degrees, ".daz", 300 x 300 samples
inline constexpr int SrtmTileKind = 1;   // 1 x 1 degree, ".hgt", 1201 x 1201 or 3601 x 3601 samples

class TerrainDB : public ShapeCoordinateConverter {
public:
    // Samples a side of the two SRTM grids (3 and 1 arc-seconds).
    static constexpr int SrtmSamples = 1201;
    static constexpr int Srtm1Samples = 3601;
    static constexpr int GlobalSamples = 300;
    // An ".hgt" file is its samples alone, two bytes each: its size says its
    // grid. The largest is an SRTM1 tile, 25,934,402 bytes.
    static constexpr std::uintmax_t MaxSrtmFileSize = 2ull * Srtm1Samples * Srtm1Samples;
    // The samples a side of an ".hgt" file of this size; 0 for a size of neither grid.
    static int srtmSamplesOfFileSize(std::uintmax_t size);
    // The largest ".daz" file read: its stream inflates to 180,000 bytes, which
    // zlib never packs into more than a few bytes beyond that.
    static constexpr std::uintmax_t MaxGlobalFileSize = 1024 * 1024;
    static constexpr std::int16_t Void = -32768;

    // Reads the tile at once: kind 0 its ".daz" file, kind 1 its ".hgt" file and
    // then its water bodies; another kind reads nothing. A missing file throws
    // ZelvoCException "file doesn't exist, fileName = <path>"; a file that cannot
    // be opened, is no regular file or (".hgt") is of neither SRTM size leaves
    // the tile without samples, with a log line; samples a short ".daz" stream
    // does not supply take the mean of the others.
    TerrainDB(int kind, std::string path, double north, double west, double south, double east);
    ~TerrainDB() override;
    TerrainDB(const TerrainDB&) = delete;
    TerrainDB& operator=(const TerrainDB&) = delete;

    // Metres; 0 for a tile without samples. Callers take it as a 16-bit value.
    int getElevation(double latitude, double longitude) const;

    int lonToColumn(double longitude) const override;
    int latToRow(double latitude) const override;

    // The tile path without its extension, "-", the factor and ".png".
    std::string getCachedImageName(int factor) const;
    // The picture at the factor: rendered to its PNG first when that is missing
    // or is not of the tile's picture size (a picture left by an older reading
    // of the tile), then loaded (kept in memory while the PNG stays unchanged).
    // Null when it cannot be had.
    QImage getTileImage(int factor);
    // Renders the picture at the factor and writes its PNG; false when the tile
    // has no samples or the file could not be written.
    bool renderToPng(int factor);
    // Draws the tile's picture into the view, strip by strip down its rows.
    void draw(QPainter& painter, const TerrainTileView& view);

    // The reduction for a tile drawn width x height pixels: the smallest power
    // of two from 1 to 128 not below max(rows / height, columns / width).
    static int factorForDrawnSize(int rows, int columns, int width, int height);

    // The colours of heights between the settings "tb min elevation" and "tb max
    // elevation" (swapped when reversed): eleven stops from green lowlands to
    // white peaks. The sea's adds blues down to -10000 m.
    static ColorGradient makeLandGradient(std::int16_t lo, std::int16_t hi);
    static ColorGradient makeSeaGradient(std::int16_t lo, std::int16_t hi);

    bool hasSamples() const { return !samples.empty(); }
    int getColumns() const { return columns; }
    int getRows() const { return rows; }
    std::int16_t sample(int row, int column) const {
        return samples[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column)];
    }
    const ESRIFile* getWaterBodies() const { return waterBodies.get(); }

private:
    void readLandBasedFile();
    void readGlobalFile();
    void findWaterBodies();
    // Voids (and samples missing from a short file) become the mean of the
    // others, truncated; 0 when none is valid.
    void fillVoids();
    void setGrid(int sampleCount, double degrees);
    // The size of the picture at the factor (below 1 taken as 1).
    QSize pictureSize(int factor) const;
    // Renders the PNG at the factor and loads it as the cached picture; null
    // (and nothing cached) when either fails.
    QImage renderAndLoad(int factor);

    int kind;
    std::string path;
    int columns = 0;
    int rows = 0;
    double north;
    double west;
    double south;
    double east;
    double rowsPerDegree = 0.0;
    double columnsPerDegree = 0.0;
    std::vector<std::int16_t> samples;
    std::unique_ptr<ESRIFile> waterBodies;

    // The last picture loaded, with the factor and the PNG's time it came from.
    QImage cachedImage;
    int cachedFactor = 0;
    std::filesystem::file_time_type cachedTime{};
};
