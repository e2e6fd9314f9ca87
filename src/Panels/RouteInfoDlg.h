#pragma once
// The route information panel: the state of route sailing in nine text cells
// (next waypoint, cross-track error, bearing and distance to the next waypoint,
// nominal courses of this and the next leg, time to or ETA at the next waypoint
// and the end of the route, distance to the end) and a road-like picture of the
// leg ahead. The panel computes no navigation: the kernel calls update with the
// own ship's direction every half second.
#include "Panels/DisplayCell.h"
#include "Panels/DisplayCellDialog.h"
#include "Vector2D/Polygon2D.h"

#include <array>

class Matrix3x3;

// A transformed copy of the polygon.
Polygon2D transformPolygon2D(const Polygon2D& polygon, const Matrix3x3& matrix);

class RouteGraphDisplayCell : public DisplayCell {
public:
    explicit RouteGraphDisplayCell(DisplayCellDialog* panel);
    ~RouteGraphDisplayCell() override;

    // False also zeroes the four values.
    void setValid(bool flag);
    bool isValid() const { return valid; }
    void paint(QPainter& painter) override;
    // The own ship's arrow at the point, pointing along the own direction
    // relative to the bearing to the waypoint (up when they are equal).
    void drawOwnShip(QPainter& painter, const QPoint& point);

    // Written by the panel before setValid.
    double distanceToWaypoint = 0.0;
    double bearingToWaypoint = 0.0;
    // Positive puts the track right of the own ship.
    double crossTrackError = 0.0;
    double ownDirection = 0.0;

private:
    bool valid = false;
    Polygon2D ownShipArrow;
};

class RouteInfoDlg : public DisplayCellDialog {
public:
    enum {
        IDD = 294,
        IDC_WAYPOINT = 1486,
        IDC_DIRECTION = 1487,
        IDC_NOMINAL_COURSE = 1488,
        IDC_GRAPH = 1489,
        IDC_XTE = 1490,
        IDC_NEXT_NOMINAL_COURSE = 1491,
        IDC_NEXT_TIME = 1492,
        IDC_DISTANCE = 1493,
        IDC_END_TIME = 1494,
        IDC_DISTANCE_TO_END = 1495,
    };
    // The text rows, top to bottom.
    enum Row { WaypointRow, XteRow, DirectionRow, DistanceRow, NominalCourseRow, NextNominalCourseRow, NextTimeRow,
               DistanceToEndRow, EndTimeRow, RowCount };

    static const zelvo::platform::DialogResource& dialogTemplate();

    RouteInfoDlg(DisplayCellDialogHost* host, QWidget* parent);
    ~RouteInfoDlg() override;

    std::string getRegistryKey() const override;
    void handleRightClick(unsigned flags, int x, int y) override;
    void getDefaultSize(int& width, int& height) const override;
    void fillContextMenu(QMenu& menu) override;
    bool onContextMenuCommand(int id) override;
    // The right-click handler of this panel and of the GPS panel: an id that the
    // panel does not take goes to the host.
    void OnRButtonDown(unsigned flags, int x, int y);

    // Takes the route manager's navigation state; direction: the own ship's
    // heading or course in degrees. While the own position is not current the
    // figures, all measured from it, show as unknown.
    void update(double direction, bool ownPositionCurrent = true);
    void layoutCells();

    DisplayCell* getCell(Row row) const { return rows[row]; }
    RouteGraphDisplayCell* getGraph() const { return graph; }

protected:
    bool onInitDialog() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void onDestroy() override;

private:
    std::array<DisplayCell*, RowCount> rows{};
    RouteGraphDisplayCell* graph = nullptr;
};
