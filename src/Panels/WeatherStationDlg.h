#pragma once
// The weather station panel: the true and the relative wind, each as direction
// and speed, and, while the kernel setting "weather station show temp atm hum"
// is on, pressure, relative and absolute humidity, air and water temperature and
// dew point. Wind speed, temperature and pressure show in the units chosen in
// its menu; a missing value shows as " - ".
#include "Instrument/NullValue.h"
#include "Instrument/WeatherStationObserver.h"
#include "Instrument/WeatherStationValues.h"
#include "Panels/DisplayCellDialog.h"

#include <array>

class WeatherStation;

class WeatherStationDlg : public DisplayCellDialog, public WeatherStationObserver {
public:
    enum {
        IDD = 365,
        IDC_TRUE_WIND = 1735,
        IDC_RELATIVE_WIND = 1736,
        IDC_PRESSURE = 1738,
        IDC_RELATIVE_HUMIDITY = 1739,
        IDC_ABSOLUTE_HUMIDITY = 1740,
        IDC_AIR_TEMPERATURE = 1741,
        IDC_WATER_TEMPERATURE = 1742,
        IDC_DEW_POINT = 1743,
    };
    enum Cell { TrueWindCell, RelativeWindCell, PressureCell, RelativeHumidityCell, AbsoluteHumidityCell,
                AirTemperatureCell, WaterTemperatureCell, DewPointCell, CellCount };

    static const zelvo::platform::DialogResource& dialogTemplate();

    WeatherStationDlg(DisplayCellDialogHost* host, WeatherStation* station, QWidget* parent);
    ~WeatherStationDlg() override;

    std::string getRegistryKey() const override;
    void handleRightClick(unsigned flags, int x, int y) override;
    void getDefaultSize(int& width, int& height) const override;
    void fillContextMenu(QMenu& menu) override;
    bool onContextMenuCommand(int id) override;

    void newTrueWind(const double& direction, const double& speed) override;
    void newRelativeWind(const double& angle, const double& speed) override;
    void newMeteorologicalData(const WeatherStationValues& values) override;

    // Show the values again in the current units (after a unit command).
    void refreshWindCells();
    void refreshMeteorologicalCells();
    void layoutCells();

    DisplayCell* getCell(Cell cell) const { return cells8[cell]; }

protected:
    bool onInitDialog() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void paintFace(QPainter& painter) override;
    void onClose() override;
    void onDestroy() override;

private:
    void showWind(Cell cell, const NullValue<double>& direction, const NullValue<double>& speed);

    WeatherStation* station;
    NullValue<double> trueWindDirection;
    NullValue<double> trueWindSpeed;
    NullValue<double> relativeWindAngle;
    NullValue<double> relativeWindSpeed;
    WeatherStationValues meteorologicalValues;
    std::array<DisplayCell*, CellCount> cells8{};
};
