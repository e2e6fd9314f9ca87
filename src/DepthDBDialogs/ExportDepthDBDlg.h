#pragma once
// Chooses what a depth export covers: the selected area (only while one is
// selected), the depths on the screen, all depths, or a rectangle of four
// limits. The choice and the limits are kept under "Export DepthDB dialog".
// OK is refused while the rectangle is chosen and a limit is not a position
// or the north limit lies south of the south limit.
#include "ZelvoDialog/LatLonEdit.h"
#include "ZelvoDialog/ZelvoDialog.h"

class ExportDepthDBDlg : public ZelvoDialog, public LatLonEditHost {
public:
    static constexpr int IDD = 329;
    static constexpr int IDC_AREA = 1548, IDC_VISIBLE = 1542, IDC_ALL = 1543, IDC_LIMITS = 1549, IDC_NORTH_LABEL = 1550,
                         IDC_NORTH = 1544, IDC_SOUTH_LABEL = 1553, IDC_SOUTH = 1545, IDC_EAST_LABEL = 1552,
                         IDC_EAST = 1546, IDC_WEST_LABEL = 1551, IDC_WEST = 1547;
    static const zelvo::platform::DialogResource& dialogTemplate();
    static constexpr char RegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Export DepthDB dialog";

    explicit ExportDepthDBDlg(QWidget* parent = nullptr);

    // Set by the caller before the modal run.
    void setAreaSelected(bool selected) { areaSelected = selected; }

    bool getSelectedArea() const { return selectedArea; }
    bool getOnScreen() const { return onScreen; }
    bool getAll() const { return all; }
    bool getLimits() const { return limits; }
    double getNorth() const { return north; }
    double getSouth() const { return south; }
    double getEast() const { return east; }
    double getWest() const { return west; }

    // The caret ran past the last digit: on to the next limit (north, west,
    // east, south, north).
    void lastDigitEntered(LatLonEdit* edit) override;

protected:
    bool onInitDialog() override;
    void onKickIdle() override;
    void onOK() override;

private:
    void readSettings();
    void writeSettings() const;

    double north = 60.0;
    double south = 50.0;
    double east = 0.0;
    double west = 15.0;
    bool selectedArea = false;
    bool onScreen = false;
    bool all = false;
    bool limits = false;
    bool areaSelected = false;
};
