#pragma once
// The panel of destination n (1 to 4): the destination's position, the
// direction and distance to it from the own ship, and the ETA there or the time
// to arrival. Its menu sets the shared distance decimals and unit, switches
// between ETA and time to arrival and whether the destination follows the own
// ship. The look is shared by the four panels; the placement and the ETA choice
// are each panel's own.
#include "Panels/DisplayCellDialog.h"
#include "Vector2D/GeoPos.h"
#include "Vector2D/SystemDatum.h"
#include "Vessel/DestinationMarkerObserver.h"

class DestinationDialog : public DisplayCellDialog, public SystemDatumObserver, public DestinationMarkerObserver {
public:
    enum { IDD = 267, IDC_POSITION = 1296, IDC_DIRECTION_DISTANCE = 1297, IDC_TIME = 1298 };

    static const zelvo::platform::DialogResource& dialogTemplate();

    // marker may be null; then the number names the panel.
    DestinationDialog(int number, DisplayCellDialogHost* host, DestinationMarker* marker, QWidget* parent);
    ~DestinationDialog() override;

    std::string getRegistryKey() const override;
    void handleRightClick(unsigned flags, int x, int y) override;
    void getDefaultSize(int& width, int& height) const override;
    void fillContextMenu(QMenu& menu) override;
    bool onContextMenuCommand(int id) override;

    void newDestination(const GeoPos& destination) override;
    void newBearingAndDistance(const double& bearing, const double& distance) override;
    void newTimeToGo(const double& hours) override;
    void systemDatumChanged() override;

    // The figures shown anew: unknown while the marker's own position is not
    // current, which no news of the marker tells.
    void refreshFigures();
    void setShowETA(bool show);
    bool getShowETA() const { return showETA; }
    void updateDirectionDistance();
    void layoutCells();
    // The key of the panel's placement and "show eta": the look key, a blank and the number.
    const std::string& getPlacementKey() const { return placementKey; }

    DisplayCell* getPositionCell() const { return positionCell; }
    DisplayCell* getDirectionDistanceCell() const { return directionDistanceCell; }
    DisplayCell* getTimeCell() const { return timeCell; }

protected:
    bool onInitDialog() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void onClose() override;
    void onDestroy() override;

private:
    // The number of the observed marker, else the panel's; 0 when it is not 1 to 4.
    int markerNumber() const;

    int number;
    std::string placementKey;
    DisplayCell* positionCell = nullptr;
    DisplayCell* directionDistanceCell = nullptr;
    DisplayCell* timeCell = nullptr;
    GeoPos destination;
    double bearing = 0.0;
    double distance = 0.0;
    bool showETA = true;
    double timeToGo = -1.0;
};
