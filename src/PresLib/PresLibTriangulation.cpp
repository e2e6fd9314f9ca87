// The triangulation cache of the presentation library: the depths in view
// averaged into a grid and triangulated (lazily, by the triangulation itself).
#include "PresLib/PresLib.h"

#include "ColorGrades/ColorGradesManager.h"
#include "DepthDB/DepthCell.h"
#include "DepthDB/DepthDB.h"
#include "KernalSettings/KernalSettings.h"
#include "TriangleAPI/TriangleAPI.h"

// Builds the triangulation on first use and returns the kept one afterwards. Null means an empty
// client area or no depths; nothing is kept then, so the next call collects again. The object
// stays owned by this class.
TriangleAPI* PresLib::getTriangleAPI() {
    if (triangulation) return triangulation.get();
    const int width = clientRect.right - clientRect.left;
    const int height = clientRect.bottom - clientRect.top;
    if (width <= 0 || height <= 0) return nullptr;
    const GeoPos northWest = client2Geo(QPoint(clientRect.left, clientRect.top));
    const GeoPos southEast = client2Geo(QPoint(clientRect.right, clientRect.bottom));
    const int cx = width >> 1;
    const int cy = height >> 1;

    KernalSettings* settings = KernalSettings::getInstance();
    // Both sources go into one list, so chart depths and database averages are averaged together
    // in the grid below.
    std::vector<DepthRecord> depths;
    if (settings->getUseCMapIn3d()) collectDepthPoints(depths);
    if (settings->getUseDepthDBIn3d() && DepthDB::getActive())
        if (DepthCell* cell = getDepthCell())
            for (int i = 0; i < cell->binCount; ++i)
                if (DepthBin& bin = cell->getBin(i); bin.count > 0) depths.push_back(bin.getAverage());

    // One point per bin of a grid over the view, however dense the depths.
    const double south = southEast.getLat();
    const double west = northWest.getLon();
    // The grid starts at the south-west corner and takes its extents as north minus south and east
    // minus west.
    DepthCell grid(settings->getDepthCellResolution(), south, west, northWest.getLat() - south,
                   southEast.getLon() - west);
    for (const DepthRecord& depth : depths) grid.addDepth(depth);
    std::vector<Point3D> points;
    for (int i = 0; i < grid.binCount; ++i) {
        DepthBin& bin = grid.getBin(i);
        if (bin.count <= 0) continue;
        const DepthRecord& average = bin.getAverage();
        const QPoint p = latLon2Client(average.latitude, average.longitude);
        // Moves the origin to the view centre, with y upwards and depth as negative height. With a
        // centre of (400, 300), a depth of 12 at pixel (500, 100) becomes (100, 200, -12).
        points.emplace_back(p.x() - cx, cy - p.y(), -average.depth);
    }
    if (points.empty()) return nullptr;

    triangulation = std::make_unique<Delaunay>();
    triangulation->setInputPoints(points);
    if (settings->getAutoContourColors()) setContoursColorGrade(getAutoContourColorGradeParams());
    return triangulation.get();
}
