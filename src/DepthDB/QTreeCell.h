#pragma once
// The quad tree over the globe that indexes "depths.dat": every cell keeps the
// running statistics of the soundings below it, the leaves (level 7, 1.40625 by
// 2.8125 degrees) the file offsets of their records. Cached in "depths.qtc":
//   int32 version (2), then the root cell, depth first, each cell as
//   level int32, south, west, north, east (doubles), stats (DepthBin),
//   offset count (uint32), the offsets (int32 each), then for northEast,
//   northWest, southWest and southEast a byte 1 followed by that subtree, or 0.
#include "DepthDB/DepthRecord.h"
#include "Vector2D/GeoPosRect.h"

#include <QBrush>
#include <QPen>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

class DepthCell;
class DepthChartView;
class QPainter;

class QTreeCell {
public:
    static constexpr int LeafLevel = 7;

    QTreeCell(int level, double south, double west, double north, double east);
    // An empty cell for the reader to fill.
    QTreeCell();

    // Counts the sounding in every cell down to its leaf (depths outside
    // (-40000, 40000) are not counted) and lists the offset in the leaf.
    void insert(double latitude, double longitude, double depth, std::int32_t offset);
    // Takes the sounding out of the statistics on its path; a child whose count
    // falls to 0 is deleted with its subtree.
    void removeDepth(double latitude, double longitude, double depth);
    // Counts the sounding again on its path after a removal: the leaf lists the
    // offset unless it lists it already (the path may have been deleted meanwhile).
    void reinsert(double latitude, double longitude, double depth, std::int32_t offset);

    // Appends the offsets of every leaf that meets the rectangle.
    void getOffsetsInRect(const GeoPosRect& rect, std::vector<std::int32_t>& offsets) const;
    // The leaves that meet the rectangle, in the order getOffsetsInRect lists them.
    void getLeavesInRect(const GeoPosRect& rect, std::vector<QTreeCell*>& leaves);
    // Adds the averages of the cells at the level limit (or of shallower cells
    // without children) that meet the rectangle to the grid.
    void addAveragesToDepthCell(const GeoPosRect& rect, int levelLimit, DepthCell& cell);
    // Outlines and fills every leaf with data that meets the view rectangle.
    void paintCoverage(const GeoPosRect& viewRect, QPainter& painter, const QPen& pen, const QBrush& brush,
                       const DepthChartView& view) const;

    int countLeaves() const;
    int countNodes() const;

    // Progress of a long read: the file position is passed on at most every 0.25 s.
    using ReadProgress = std::function<void(long filePosition)>;
    // Writes the subtree; false when a write failed.
    bool write(std::FILE* file, int version) const;
    // Reads the subtree; throws ZelvoCException "fatal error in depth db quad tree
    // index file." for a damaged or truncated cell.
    void read(std::FILE* file, int version, const ReadProgress& progress = {});

    std::int32_t level = 0;
    double south = 0.0;
    double west = 0.0;
    double north = 0.0;
    double east = 0.0;
    GeoPosRect rect;
    double centreLat = 0.0;
    double centreLon = 0.0;
    std::unique_ptr<QTreeCell> northEast;
    std::unique_ptr<QTreeCell> northWest;
    std::unique_ptr<QTreeCell> southWest;
    std::unique_ptr<QTreeCell> southEast;
    std::vector<std::int32_t> offsets;
    DepthBin stats;

    // Kept in memory only, for the leaves: a coarse position key of each listed
    // record, parallel to offsets while positionKeysKnown(). A zoomed-in view
    // reads only the records whose key lies in the view instead of the whole leaf.
    std::vector<std::uint32_t> positionKeys;
    bool positionKeysKnown() const { return positionKeys.size() == offsets.size(); }
    // The key of a position: 16 bits of latitude and 16 of longitude across the
    // cell, clamped to the cell; monotonic in both coordinates.
    std::uint32_t positionKey(double latitude, double longitude) const;
    std::uint32_t latitudeKey(double latitude) const;
    std::uint32_t longitudeKey(double longitude) const;

    // Appends the offsets of the listed records whose position keys lie in the key
    // rectangle (bounds included), in list order within each part of the leaf.
    // Needs the position keys. The leaf's records are sorted once into a coarse
    // grid over the cell, so that a view visits the grid cells it meets and the
    // cost follows the records near it, not the size of the leaf.
    void offsetsInKeyRange(std::uint32_t latLow, std::uint32_t latHigh, std::uint32_t lonLow, std::uint32_t lonHigh,
                           std::vector<std::int32_t>& out);
    // Sorts every large leaf below whose position keys are known into its grid now
    // (a start does, so that the first views cost no more than the later ones).
    void sortLeavesSpatially();

private:
    // The grid of offsetsInKeyRange: the indices of offsets, grid cell by grid
    // cell. Offsets listed after it was made are looked at one by one until there
    // are enough of them to make it again.
    struct SpatialOrder {
        std::uint32_t side = 1;
        std::size_t covered = 0;
        std::vector<std::uint32_t> starts;
        std::vector<std::uint32_t> order;
    };
    void makeSpatialOrder();

    std::unique_ptr<SpatialOrder> spatial;

    void setBounds(double s, double w, double n, double e);
    std::unique_ptr<QTreeCell>& childSlot(double latitude, double longitude);
    std::unique_ptr<QTreeCell> makeChild(double latitude, double longitude) const;
    void listOffset(double latitude, double longitude, std::int32_t offset, bool unlessListed);
    void insertPath(double latitude, double longitude, double depth, std::int32_t offset, bool unlessListed);
};
