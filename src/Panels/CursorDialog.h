#pragma once
// The cursor panel: the position under the pointer on the chart, the direction
// and distance between the own ship and it, optionally the time to reach it or
// the ETA there at the present speed, and optionally the depth at the pointer.
// Its menu chooses the sense of the direction, the distance decimals and unit,
// time or ETA, the depth and its unit: every choice a command for the host.
#include "Instrument/GPSObserver.h"
#include "Panels/DisplayCellDialog.h"
#include "Vector2D/GeoPos.h"
#include "Vector2D/SystemDatum.h"

class GPS;

class CursorDialog : public DisplayCellDialog, public GPSObserver, public SystemDatumObserver {
public:
    enum { IDD = 196, IDC_POSITION = 1070, IDC_DIRECTION_DISTANCE = 1072, IDC_DEPTH = 1073, IDC_TIME = 1074 };

    static const zelvo::platform::DialogResource& dialogTemplate();

    CursorDialog(DisplayCellDialogHost* host, GPS* gps, QWidget* parent);
    ~CursorDialog() override;

    std::string getRegistryKey() const override;
    void handleRightClick(unsigned flags, int x, int y) override;
    void getDefaultSize(int& width, int& height) const override;
    void fillContextMenu(QMenu& menu) override;
    bool onContextMenuCommand(int id) override;

    void newPosition(const GeoPos& position) override;
    void newSpeedAndCourse(const double& speed, const double& course) override;
    void newSpeed(const double& speed, const bool& courseKnown) override;
    void systemDatumChanged() override;

    // The pointer's position (WGS 84) and the depth there (metres), from the kernel.
    void updateCursorPos(const GeoPos& position);
    void setDepthAtCursor(double depth);
    void updateDirectionDistance();
    void updateTimeToCursor();
    void layoutCells();

    DisplayCell* getPositionCell() const { return positionCell; }
    DisplayCell* getDirectionDistanceCell() const { return directionDistanceCell; }
    DisplayCell* getTimeCell() const { return timeCell; }
    DisplayCell* getDepthCell() const { return depthCell; }
    double getBearing() const { return bearing; }
    double getDistance() const { return distance; }

protected:
    bool onInitDialog() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void onClose() override;
    void onDestroy() override;

private:
    void recomputeBearingDistance();
    // The GPS's position is current (a fix within its age, or dead reckoning).
    bool ownShipPositionCurrent() const;

    GPS* gps;
    DisplayCell* positionCell = nullptr;
    DisplayCell* directionDistanceCell = nullptr;
    DisplayCell* timeCell = nullptr;
    DisplayCell* depthCell = nullptr;
    GeoPos cursorPosition;
    // Until the pointer has been over the chart there is no cursor to measure to.
    bool cursorKnown = false;
    GeoPos ownShipPosition;
    double bearing = 0.0;
    double distance = 0.0;
    double depthAtCursor = 0.0;
    double speed = 0.0;
};
