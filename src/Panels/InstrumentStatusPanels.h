#pragma once
// The instrument status panels: the latest readings of the autopilot, the trawl
// sensors and the modem instrument, each beside a ball telling the age of the
// instrument's input. They add nothing to the right-click menu.
#include "Instrument/AutoPilotObserver.h"
#include "Instrument/NullValue.h"
#include "Instrument/PISensorObserver.h"
#include "Instrument/RUVEKObserver.h"
#include "Panels/DisplayCellDialog.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class AutoPilot;
class PISensor;
class RUVEK;

// What the three panels share: no menu items of their own, the common right
// click, the status strip of one ball and the cells in rows right of it.
class InstrumentStatusPanel : public DisplayCellDialog {
public:
    void handleRightClick(unsigned flags, int x, int y) override;
    void fillContextMenu(QMenu& menu) override;
    bool onContextMenuCommand(int id) override;

protected:
    InstrumentStatusPanel(DisplayCellDialogHost* host, const zelvo::platform::DialogResource& dialogTemplate,
                          QWidget* parent);
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void paintFace(QPainter& painter) override;
    void onDestroy() override;

    // The instrument's input status, 0 without one.
    virtual int inputStatus() = 0;
    // The y of the ball in a client height.
    virtual int ballRow(int height) const = 0;
    // The cells, top row first, in their placeholders' order.
    void createCells(const std::vector<std::pair<int, const char*>>& placeholdersAndCaptions);
    void layoutCells();
    // The default size of rows of captions (language keys, "" for none) over the
    // widest values, right of the strip; never below the floor.
    void stripRowsSize(const std::vector<std::pair<const char*, std::string>>& captionKeysAndValues, int floorWidth,
                       int floorHeight, int& width, int& height) const;

    std::vector<DisplayCell*> rows;
};

class AutoPilotDialog : public InstrumentStatusPanel, public AutoPilotObserver {
public:
    enum { IDD = 253, IDC_HEADING = 1270 };
    static const zelvo::platform::DialogResource& dialogTemplate();

    AutoPilotDialog(DisplayCellDialogHost* host, AutoPilot* autoPilot, QWidget* parent);
    ~AutoPilotDialog() override;

    std::string getRegistryKey() const override;
    void getDefaultSize(int& width, int& height) const override;
    void newHeading(const double& heading) override;
    DisplayCell* getHeadingCell() const { return rows.empty() ? nullptr : rows[0]; }

protected:
    bool onInitDialog() override;
    void onClose() override;
    int inputStatus() override;
    int ballRow(int height) const override { return height / 2 - 8; }

private:
    AutoPilot* autoPilot;
};

class PISensorDlg : public InstrumentStatusPanel, public PISensorObserver {
public:
    enum { IDD = 366, IDC_SPREAD_1 = 1744, IDC_SPREAD_2 = 1745 };
    static const zelvo::platform::DialogResource& dialogTemplate();

    PISensorDlg(DisplayCellDialogHost* host, PISensor* sensor, QWidget* parent);
    ~PISensorDlg() override;

    std::string getRegistryKey() const override;
    void getDefaultSize(int& width, int& height) const override;
    // Number -1 (the report at attach) is ignored; numbers 1 and 2 show in their
    // cells, any other number is only kept.
    void newMeasurement(int measurementNo, const double& value) override;
    DisplayCell* getCell(int index) const { return index < static_cast<int>(rows.size()) ? rows[index] : nullptr; }
    const std::map<std::int32_t, NullValue<double>>& getMeasurements() const { return measurements; }

protected:
    bool onInitDialog() override;
    void onClose() override;
    int inputStatus() override;
    int ballRow(int height) const override { return height - height / 2 - 8; }

private:
    PISensor* sensor;
    std::map<std::int32_t, NullValue<double>> measurements;
};

class RUVEKDlg : public InstrumentStatusPanel, public RUVEKObserver {
public:
    enum { IDD = 368, IDC_SNR = 1746, IDC_MODULATION_UP = 1753, IDC_MODULATION_DOWN = 1754 };
    static const zelvo::platform::DialogResource& dialogTemplate();

    RUVEKDlg(DisplayCellDialogHost* host, RUVEK* modem, QWidget* parent);
    ~RUVEKDlg() override;

    std::string getRegistryKey() const override;
    void getDefaultSize(int& width, int& height) const override;
    void setRuVekValues(const double& up, const double& down, const double& signalToNoise) override;
    DisplayCell* getCell(int index) const { return index < static_cast<int>(rows.size()) ? rows[index] : nullptr; }

protected:
    bool onInitDialog() override;
    void onClose() override;
    int inputStatus() override;
    int ballRow(int height) const override { return height - height / 2 - 8; }

private:
    RUVEK* modem;
};
