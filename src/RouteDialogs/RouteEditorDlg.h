#pragma once
// The route details dialog: the waypoints of one route with their positions, the
// course and distance of each leg and arrival times, the route's name and total
// length. A double click on a waypoint's name renames it; a button copies the
// table to the clipboard. Once a second the legs and arrival times are refreshed:
// for the route being sailed, along the route from the vessel's next waypoint in
// the sailing direction; for any other route, for a start from its first
// waypoint now.
#include "ZelvoDialog/CResizingDialog.h"

#include <cstdint>
#include <string>

class CListCtrlEx;
class RouteDialogKernel;

class RouteEditorDlg : public CResizingDialog {
public:
    static constexpr int IDD = 299;
    static constexpr int IDC_NAME = 1519;
    static constexpr int IDC_WP_LIST = 1520;
    static constexpr int IDC_NAME_STATIC = 1521;
    static constexpr int IDC_TOTAL_LENGTH = 1522;
    static constexpr int IDC_TOTAL_LENGTH_STATIC = 1523;
    static constexpr int IDC_WP_LIST_STATIC = 1524;
    static constexpr int IDC_UNIT_STATIC = 1525;
    static constexpr int IDC_COPY = 1596;
    static constexpr int IDB_COPY = 347;
    static constexpr int RefreshTimer = 0;
    // Columns of the waypoint table.
    enum Column { ColNumber = 0, ColName, ColLat, ColLon, ColDir, ColDist, ColEta };

    static const zelvo::platform::DialogResource& dialogTemplate();

    // The kernel gives the own vessel's speed; it may be null.
    RouteEditorDlg(QWidget* parent, const RouteDialogKernel* kernel);

    // Shows the route (-1 none); the table is filled at once when the window exists.
    void setRouteId(std::int32_t routeId);
    std::int32_t getRouteId() const { return m_routeId; }
    // Renames the waypoint shown in the row.
    void editWPName(int row);
    // A double click in the table: on the name column it renames.
    void onListDoubleClicked(int row, int column);
    void fillTable();
    void refresh();
    void copyTableToClipboard();
    // The table's text as copied: header and rows, a tab after every cell, CR LF
    // after every line.
    std::string tableText() const;

    CListCtrlEx* list() const;

protected:
    bool onInitDialog() override;
    void onTimer(int id) override;
    // The current local date and time as a Julian day with its fraction.
    virtual double currentJulianDay() const;

private:
    // The arrival time text for a distance in nautical miles at the vessel's speed.
    std::string etaText(double distance) const;
    double vesselSpeed() const;
    std::string distanceText(double nauticalMiles) const;
    int rowOfWaypoint(int waypoint) const;

    const RouteDialogKernel* m_kernel;
    std::int32_t m_routeId = -1;
};

// The picture of the copy button (two overlapping sheets).
QImage makeRouteEditorCopyBitmap();
