#pragma once
// The GPS panel: the position of one GPS in the display datum (or as UTM), its
// course and speed over ground, and in the status strip at its left whether the
// position and the course and speed are fresh and whether the position comes
// from the position sentences or from dead reckoning. Its menu selects the
// position sentence or dead reckoning and reaches the manual position, the
// manual course and speed and the GPS's datum.
#include "Instrument/GPSObserver.h"
#include "Panels/DisplayCellDialog.h"
#include "Vector2D/GeoPos.h"
#include "Vector2D/SystemDatum.h"

class GPS;

class GPSDialog : public DisplayCellDialog, public GPSObserver, public SystemDatumObserver {
public:
    enum { IDD = 153, IDC_POSITION = 1034, IDC_COURSE_SPEED = 1036 };
    // The position-type items of the menu.
    enum { MenuGLL = 101, MenuGGA = 102, MenuDeadReckoning = 103, MenuRMC = 104 };

    static const zelvo::platform::DialogResource& dialogTemplate();

    // gps may be null.
    GPSDialog(DisplayCellDialogHost* host, GPS* gps, QWidget* parent);
    ~GPSDialog() override;

    std::string getRegistryKey() const override;
    void handleRightClick(unsigned flags, int x, int y) override;
    void getDefaultSize(int& width, int& height) const override;
    void fillContextMenu(QMenu& menu) override;
    bool onContextMenuCommand(int id) override;

    void newPosition(const GeoPos& position) override;
    void newSpeedAndCourse(const double& speed, const double& course) override;
    // The course shown stays while the GPS still has it; otherwise the panel
    // shows that there is no course.
    void newSpeed(const double& speed, const bool& courseKnown) override;
    void systemDatumChanged() override;

    void layoutCells();
    DisplayCell* getPositionCell() const { return positionCell; }
    DisplayCell* getCourseSpeedCell() const { return courseSpeedCell; }

protected:
    bool onInitDialog() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void paintFace(QPainter& painter) override;
    void onClose() override;
    void onDestroy() override;

private:
    void showSpeedAndCourse(double speed, const std::string& courseText);

    GPS* gps;
    DisplayCell* positionCell = nullptr;
    DisplayCell* courseSpeedCell = nullptr;
    GeoPos position;
};
