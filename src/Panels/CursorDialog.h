#pragma once
// The cursor panel: the position under the pointer on the chart, the direction
// and distance between the own ship and it, optionally the time to reach it or
// the ETA there at the present speed, and optionally the depth at the pointer.
// Its menu chooses the sense of the direction, the distance decimals and unit,
// time or ETA, the depth and its unit: every choice a command for the host.
//
// The own ship's place and whether it is current come from the vessel, which
// it observes: from a fix the vessel held back, or a position gone stale,
// there is no direction, distance or time.
#include "Panels/DisplayCellDialog.h"
#include "Vector2D/GeoPos.h"
#include "Vector2D/SystemDatum.h"
#include "Vessel/VesselObserver.h"

#include <optional>

class CursorDialog : public DisplayCellDialog, public VesselObserver, public SystemDatumObserver {
public:
    enum { IDD = 196, IDC_POSITION = 1070, IDC_DIRECTION_DISTANCE = 1072, IDC_DEPTH = 1073, IDC_TIME = 1074 };

    static const zelvo::platform::DialogResource& dialogTemplate();

    // The own ship comes with setVessel.
    CursorDialog(DisplayCellDialogHost* host, QWidget* parent);
    ~CursorDialog() override;

    std::string getRegistryKey() const override;
    void handleRightClick(unsigned flags, int x, int y) override;
    void getDefaultSize(int& width, int& height) const override;
    void fillContextMenu(QMenu& menu) override;
    bool onContextMenuCommand(int id) override;

    // VesselObserver: a position the vessel took repaints the figures at once.
    void newPosition(const GeoPos& position) override;
    void newSpeedMadeGood(const double& speed) override;
    void newCourseMadeGood(const double&) override {}
    void newHeading(const double&) override {}
    void newDepth(const double&) override {}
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
    // Reads where the ship is now and measures to the cursor from there.
    void recomputeBearingDistance();

    DisplayCell* positionCell = nullptr;
    DisplayCell* directionDistanceCell = nullptr;
    DisplayCell* timeCell = nullptr;
    DisplayCell* depthCell = nullptr;
    GeoPos cursorPosition;
    // Until the pointer has been over the chart there is no cursor to measure to.
    bool cursorKnown = false;
    // Where the vessel says the ship is; none while that is not current.
    std::optional<GeoPos> ownShipPosition;
    double bearing = 0.0;
    double distance = 0.0;
    double depthAtCursor = 0.0;
    double speed = 0.0;
};
