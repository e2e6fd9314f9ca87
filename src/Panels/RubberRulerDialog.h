#pragma once
// The panel of a rubber ruler: both end points in the display datum and the
// bearing and distance between them. Its menu swaps the ends, edits the ruler's
// line, switches great-circle measuring and sets the shared distance decimals
// and unit, all as commands for the host.
#include "Panels/DisplayCellDialog.h"
#include "Panels/RubberRulerObserver.h"
#include "Vector2D/GeoPos.h"

class RubberRulerDialog : public DisplayCellDialog, public RubberRulerObserver {
public:
    enum { IDD = 277, IDC_START = 1320, IDC_END = 1321, IDC_BEARING_DISTANCE = 1322 };
    static const zelvo::platform::DialogResource& dialogTemplate();

    // ruler may be null: then the panel has no key of its own and no title.
    RubberRulerDialog(DisplayCellDialogHost* host, ObservedRubberRuler* ruler, QWidget* parent);
    ~RubberRulerDialog() override;

    std::string getRegistryKey() const override { return registryKey; }
    void handleRightClick(unsigned flags, int x, int y) override;
    void getDefaultSize(int& width, int& height) const override;
    void fillContextMenu(QMenu& menu) override;
    bool onContextMenuCommand(int id) override;

    void newStartPoint(const GeoPos& position) override;
    void newEndPoint(const GeoPos& position) override;
    void newDistanceAndBearing(double bearing, double distance) override;

    // The three texts from the stored points, bearing and distance.
    void prepareCellValues() override;
    void layoutCells();
    DisplayCell* getStartCell() const { return startCell; }
    DisplayCell* getEndCell() const { return endCell; }
    DisplayCell* getBearingDistanceCell() const { return bearingDistanceCell; }

protected:
    bool onInitDialog() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void onClose() override;
    void onDestroy() override;

private:
    // Ruler 2 for index 1, ruler 1 for any other.
    bool isSecondRuler() const;

    std::string registryKey;
    GeoPos startPoint;
    GeoPos endPoint;
    double bearing = 0.0;
    double distance = 0.0;
    DisplayCell* startCell = nullptr;
    DisplayCell* endCell = nullptr;
    DisplayCell* bearingDistanceCell = nullptr;
};
