#pragma once
// A geo-referenced picture: a picture file of the map's folder laid on the chart
// by two anchors (a position and the picture pixel that belongs there). One
// 541-byte record of "raster.dat":
//   0 int32 bitmap id (-1 deleted) | 4 int32 note id | 8 anchor 1 (position image,
//   int32 pixel x, int32 pixel y: 128 bytes) | 136 anchor 2 | 264 double minimum
//   scale | 272 double maximum scale | 280 picture file name[261]
#include "Vector2D/GeoPos.h"

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class PlotView;
class QPainter;

struct BitmapAnchorPoint {
    GeoPos position;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class FastBitmap {
public:
    static constexpr std::size_t kMaxFileNameLength = 260;

    FastBitmap() = default;
    // Reads one record at the file's position; a field that cannot be read is
    // logged and it and the rest keep their defaults.
    FastBitmap(const std::string& mapFolderPath, std::FILE* file);
    FastBitmap(const FastBitmap& other);
    FastBitmap& operator=(const FastBitmap& other);
    virtual ~FastBitmap() = default;

    // Nothing and false without a file name; else the whole record, logging the
    // first field that could not be written.
    bool write(std::FILE* file) const;

    std::int32_t getId() const { return bitmapId; }
    void setId(std::int32_t id) { bitmapId = id; }
    std::int32_t getNoteId() const { return noteId; }
    void setNoteId(std::int32_t id) { noteId = id; }
    const BitmapAnchorPoint& getAnchorPoint1() const { return anchor1; }
    const BitmapAnchorPoint& getAnchorPoint2() const { return anchor2; }
    void setAnchorPoint1(const BitmapAnchorPoint& a);
    void setAnchorPoint2(const BitmapAnchorPoint& a);
    double getMinScale() const { return minScale; }
    double getMaxScale() const { return maxScale; }
    void setMinScale(double scale) { minScale = scale; }
    void setMaxScale(double scale) { maxScale = scale; }
    const std::string& getFileName() const { return fileName; }
    // Keeps the first 260 characters and drops the loaded picture.
    void setFileName(const std::string& name);
    const std::string& getMapFolderPath() const { return mapFolderPath; }
    void setMapFolderPath(const std::string& path);

    // The stored name reduced to a plain file name of the map folder: anything
    // before the last "/" or "\" is dropped, and ".", ".." or an empty rest give
    // nothing. Names read from files never reach outside the map's folder.
    std::string getConfinedFileName() const;

    // The picture, loaded on first use from the map folder and given the plot alpha
    // (a null image when it cannot be loaded).
    const QImage& getImage() const;
    void recalculateCornerPoints() const;
    const GeoPos& getTopLeftCorner() const;
    const GeoPos& getBottomRightCorner() const;

    void paint(QPainter& painter, const PlotView& view, bool selected) const;
    // 0 inside the projected picture, else the least squared distance to its edges.
    int hitDistanceSq(const QPoint& clientPoint, const PlotView& view) const;

private:
    std::int32_t bitmapId = -1;
    std::int32_t noteId = -1;
    BitmapAnchorPoint anchor1;
    BitmapAnchorPoint anchor2;
    double minScale = 1000.0;
    double maxScale = 20000000.0;
    std::string fileName;
    std::string mapFolderPath;

    mutable std::unique_ptr<QImage> image;
    mutable bool imageLoaded = false;
    mutable bool cornersDirty = true;
    mutable GeoPos topLeft;
    mutable GeoPos bottomRight;
};
