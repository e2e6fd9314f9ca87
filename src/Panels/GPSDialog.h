#pragma once
// The GPS panel: the position of one GPS in the display datum (or as UTM), its
// course and speed over ground, and in the status strip at its left whether the
// position and the course and speed are fresh and whether the position comes
// from the position sentences or from dead reckoning. Its menu selects the
// position sentence or dead reckoning and reaches the manual position, the
// manual course and speed and the GPS's datum.
//
// The figures are the receiver's own; whether its position is the ship's is
// the vessel's to say. A fix the vessel held back or refused is shown as such
// (a red ball and, in place of its figures, what became of it), the navigator's reckoning with
// a yellow one: only a fix the vessel took shows green.
#include "Instrument/GPSObserver.h"
#include "Panels/DisplayCellDialog.h"
#include "Vector2D/GeoPos.h"
#include "Vector2D/SystemDatum.h"
#include "Vessel/Vessel.h"

#include <optional>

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
    // What the vessel says of the ship's position, from the kernel's step.
    void showOwnPosition(const OwnPosition& own);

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
    // The input status the position's ball shows.
    int positionBallStatus();
    // The receiver's position, or what the vessel made of it when it took it not.
    void showPosition();

    GPS* gps;
    DisplayCell* positionCell = nullptr;
    DisplayCell* courseSpeedCell = nullptr;
    GeoPos position;
    // The quality and reason the vessel gave last; none until the kernel's
    // first step, when the ball shows the receiver's own age.
    std::optional<PositionQuality> ownQuality;
    NotCurrentReason ownReason = NotCurrentReason::None;
};
