/*
 * Shows the data of a weather station in up to eight captioned cells beside a strip of status
 * balls. The station calls the new... methods as an observer; they store the values unconverted
 * and then format them, so the refresh methods can show the same values in another unit without
 * new data. Units and the switch for the six lower cells are read from KernalSettings at the time
 * of use and not kept here. The panel detaches itself from the station when it closes or is
 * destroyed, but it does not attach itself.
 */
#include "Panels/WeatherStationDlg.h"

#include "GuiUtility/APIUtility.h"
#include "Instrument/WeatherStation.h"
#include "KernalSettings/KernalSettings.h"
#include "Panels/DisplayCell.h"
#include "Panels/DisplayCellDialogHost.h"
#include "Panels/PanelMenus.h"
#include "Panels/PanelSizing.h"
#include "Panels/PanelTexts.h"
#include "Panels/StatusBitmaps.h"
#include "Utility/StringUtility.h"
#include "Vector2D/Units.h"

#include <QDialog>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace zelvo::platform;

namespace {

// Indexed by Cell, as are kCaptions and cells8, so the three must keep the same order. The id
// cannot be computed from the index, because 1737 is skipped: cell 1 has 1736, but cell 2, the
// pressure, has 1738.
constexpr std::array<int, WeatherStationDlg::CellCount> kPlaceholders = {
    WeatherStationDlg::IDC_TRUE_WIND,         WeatherStationDlg::IDC_RELATIVE_WIND,
    WeatherStationDlg::IDC_PRESSURE,          WeatherStationDlg::IDC_RELATIVE_HUMIDITY,
    WeatherStationDlg::IDC_ABSOLUTE_HUMIDITY, WeatherStationDlg::IDC_AIR_TEMPERATURE,
    WeatherStationDlg::IDC_WATER_TEMPERATURE, WeatherStationDlg::IDC_DEW_POINT};

constexpr std::array<const char*, WeatherStationDlg::CellCount> kCaptions = {
    "str_WEATHERSTATIONDLG_TRUE_HDR",          "str_WEATHERSTATIONDLG_RELATIVE_HDR",
    "str_WEATHERSTATIONDLG_BAROMETER_HDR",     "str_WEATHERSTATIONDLG_RELATIVE_HUMIDITY_HDR",
    "str_WEATHERSTATIONDLG_ABSOLUTE_HUMIDITY_HDR", "str_WEATHERSTATIONDLG_AIR_TEMP_HDR",
    "str_WEATHERSTATIONDLG_WATER_TEMP_HDR",    "str_WEATHERSTATIONDLG_DEWPOINT_HDR"};

// Ties a menu command to the unit index that the kernel setting holds for it.
struct UnitItem {
    const char* command;
    int index;
};
// The menu order differs from the index order: knots stand second with index 2, km/h third with
// index 1. The index is therefore stored and must not be taken from the position in the array.
constexpr UnitItem kSpeedItems[] = {{"cmd_WEATHERSTATION_SPEED_UNIT_METER_S", 0},
                                    {"cmd_WEATHERSTATION_SPEED_UNIT_KNOT", 2},
                                    {"cmd_WEATHERSTATION_SPEED_UNIT_KM_H", 1},
                                    {"cmd_WEATHERSTATION_SPEED_UNIT_MI_H", 3}};
constexpr UnitItem kTemperatureItems[] = {{"cmd_WEATHERSTATION_TEMPERATURE_UNIT_CELCIUS", 0},
                                          {"cmd_WEATHERSTATION_TEMPERATURE_UNIT_FARENHEIT", 1},
                                          {"cmd_WEATHERSTATION_TEMPERATURE_UNIT_KELVIN", 2}};
constexpr UnitItem kPressureItems[] = {{"cmd_WEATHERSTATION_PRESSURE_UNIT_HPA", 0},
                                       {"cmd_WEATHERSTATION_PRESSURE_UNIT_ATM", 1},
                                       {"cmd_WEATHERSTATION_PRESSURE_UNIT_MMHG", 2},
                                       {"cmd_WEATHERSTATION_PRESSURE_UNIT_MB", 3}};
constexpr const char* kShowTempAtmHum = "cmd_WEATHERSTATION_SHOW_TEMP_ATM_HUM";

// The label comes from unitText and the mark from comparing the item's index with the current
// setting. With the speed setting at 2, the knot item is the one marked; a setting that matches no
// index leaves the submenu without a mark.
template <std::size_t N>
void addUnitMenu(QMenu& menu, const char* titleKey, const UnitItem (&items)[N], int current,
                 std::string (*unitText)(int)) {
    QMenu* sub = menu.addMenu(QString::fromStdString(panels::languageText(titleKey)));
    for (const UnitItem& item : items)
        panels::addMenuItem(*sub, unitText(item.index), panels::commandId(item.command), true, current == item.index);
}

template <std::size_t N>
bool isUnitCommand(const std::string& name, const UnitItem (&items)[N]) {
    for (const UnitItem& item : items)
        if (name == item.command) return true;
    return false;
}

// The caller converts before it knows whether the value is null, so shown means nothing for a null
// value and is ignored. The suffix follows in both cases: a missing humidity reads " - " and then
// " %".
std::string valueText(const NullValue<double>& value, double shown, const std::string& suffix) {
    return (value.getIsNull() ? std::string(" - ") : formatDouble(shown, 1, 0, ' ')) + suffix;
}

} // namespace

const DialogResource& WeatherStationDlg::dialogTemplate() {
    // The first 11 units of the width stay free of cells, as the place of the status strip. Wind
    // cells run from 11 to 85 and 159, the lower ones from 11 to 60, 109 and 158. layoutCells
    // later sets the positions in pixels.
    static const DialogResource resource = makePanelTemplate(
        IDD, "Weather Station", 160, 60,
        {{IDC_TRUE_WIND, 11, 0, 74, 20},          {IDC_RELATIVE_WIND, 85, 0, 74, 20},
         {IDC_PRESSURE, 11, 20, 49, 20},          {IDC_RELATIVE_HUMIDITY, 60, 20, 49, 20},
         {IDC_ABSOLUTE_HUMIDITY, 109, 20, 49, 20}, {IDC_AIR_TEMPERATURE, 11, 40, 49, 20},
         {IDC_WATER_TEMPERATURE, 60, 40, 49, 20}, {IDC_DEW_POINT, 109, 40, 49, 20}});
    return resource;
}

// The station is not owned and may be null, so its uses here test it. It has to live until the
// panel has detached from it, in onClose or in the destructor.
WeatherStationDlg::WeatherStationDlg(DisplayCellDialogHost* host, WeatherStation* observed, QWidget* parent)
    : DisplayCellDialog(host, dialogTemplate(), parent), station(observed) {}

WeatherStationDlg::~WeatherStationDlg() {
    // Comes before the window goes, so that the station cannot call a panel whose cells are being
    // destroyed. After onClose the pointer is null and this is skipped.
    if (station) station->detachObserver(this);
    destroyWindow();
}

std::string WeatherStationDlg::getRegistryKey() const {
    return "SOFTWARE\\Zelvo\\Zelvo-C III\\Weather Station View";
}

void WeatherStationDlg::handleRightClick(unsigned flags, int x, int y) { OnRButtonDown(flags, x, y); }

void WeatherStationDlg::getDefaultSize(int& width, int& height) const {
    const KernalSettings* settings = KernalSettings::getInstance();
    const bool showAll = settings->getWeatherStationShowTempAtmHum();
    // A wide sample figure that stands in for the real readings, so the default size does not
    // change with the weather.
    const std::string figure = formatDouble(8888.8, 1, 0, ' ');
    const panels::CellMeasure measure(font);
    const QSize size = panels::sizeForEveryLanguage(
        [&] {
            using panels::languageText;
            // Two wind cells side by side, under them two rows of three.
            const std::string wind =
                formatBearing(358.8, 1) + "    " + figure + " " + speedUnitText(settings->getWeatherStationSpeedUnit());
            const QSizeF winds = panels::captionedRowsSize(
                measure, {{languageText(kCaptions[TrueWindCell]), wind}, {languageText(kCaptions[RelativeWindCell]), wind}},
                1);
            std::vector<std::pair<std::string, std::string>> lower;
            const std::string pressure = figure + " " + pressureUnitText(settings->getAirPressureUnit());
            const std::string temperature = figure + " " + temperatureUnitText(settings->getAirAndWaterTemperatureUnit());
            for (int i = PressureCell; i < CellCount; ++i)
                lower.emplace_back(languageText(kCaptions[static_cast<std::size_t>(i)]),
                                   i == PressureCell                                            ? pressure
                                   : i == RelativeHumidityCell || i == AbsoluteHumidityCell ? figure + " %"
                                                                                                 : temperature);
            // With the lower cells hidden this is a default QSizeF, whose sides are -1, so the
            // wind cells win both maxima below.
            const QSizeF others = showAll ? panels::captionedRowsSize(measure, lower, 1) : QSizeF();
            const double row = std::ceil(std::max(winds.height(), others.height()));
            // The wider of two wind cells and three lower cells decides the width, the taller kind
            // the height of all rows. Winds of 120 x 30 and lower cells of 70 x 28 give 16 +
            // max(240, 210) = 256 by 3 * 30 = 90; without the lower cells it is 256 by 30.
            return QSizeF(panels::StatusStripWidth +
                              std::max(2 * std::ceil(winds.width()), 3 * std::ceil(others.width())),
                          (showAll ? 3 : 1) * row);
        },
        {132, 30});
    width = size.width();
    height = size.height();
}

bool WeatherStationDlg::onInitDialog() {
    DisplayCellDialog::onInitDialog();
    for (std::size_t i = 0; i < cells8.size(); ++i) {
        cells8[i] = new DisplayCell(this);
        addCell(kPlaceholders[i], cells8[i]);
    }
    // Captions and layout come after the loop above, when all eight cells exist; layoutCells
    // relies on that, as it tests just the first one.
    for (std::size_t i = 0; i < cells8.size(); ++i) cells8[i]->setCaption(panels::languageText(kCaptions[i]), true);
    restorePlacement(getRegistryKey());
    setCaption(panels::languageText("str_WEATHERSTATIONDLG_TITLE"));
    layoutCells();
    return true;
}

void WeatherStationDlg::layoutCells() {
    QDialog* panelWindow = window();
    if (!panelWindow || !cells8[0]) return;
    const bool showAll = KernalSettings::getInstance()->getWeatherStationShowTempAtmHum();
    // A window of 316 x 90 with all cells shown gives b = 300, c = 100 and d = 30: wind cells 150
    // wide at x 16 and 166, lower cells 100 wide at x 16, 116 and 216. The divisions round down,
    // so a pixel or two may stay uncovered at the right and bottom edges.
    const int b = panelWindow->width() - panels::StatusStripWidth;
    const int c = b / 3;
    const int d = panelWindow->height() / (showAll ? 3 : 1);
    const int x0 = panels::StatusStripWidth;
    cells8[TrueWindCell]->setGeometry(x0, 0, b / 2, d);
    cells8[RelativeWindCell]->setGeometry(b / 2 + x0, 0, b / 2, d);
    // The six lower cells would otherwise lie under the stretched wind cells.
    for (int i = PressureCell; i < CellCount; ++i) cells8[i]->setVisible(showAll);
    if (!showAll) return;
    const int columns[] = {x0, c + x0, 2 * c + x0};
    for (int i = PressureCell; i < CellCount; ++i) {
        // k runs from 0 to 5, row by row under the winds: the pressure (k = 0) goes to column 0 of
        // row 1, the dew point (k = 5) to column 2 of row 2.
        const int k = i - PressureCell;
        cells8[i]->setGeometry(columns[k % 3], (1 + k / 3) * d, c, d);
    }
}

void WeatherStationDlg::onSize(SizeType, int, int) { layoutCells(); }

// The strip is split into halves, not into the three rows of cells: the wind ball sits in the
// middle of the upper half, the ball of the other data in the lower. The 8 is half a ball. A
// height of 90 gives h = 45 and balls at y 45 - 22 - 8 = 15 and 90 - 22 - 8 = 60; one ball alone
// at height 30 is at 7. Without a station the status counts as 0, which is red.
void WeatherStationDlg::paintFace(QPainter& painter) {
    const int height = window()->height();
    const bool showAll = KernalSettings::getInstance()->getWeatherStationShowTempAtmHum();
    const int h = showAll ? height / 2 : height;
    std::vector<std::pair<int, int>> balls;
    balls.emplace_back(panels::statusBallBitmap(station ? station->getTrueWindStatus() : 0), h - h / 2 - 8);
    if (showAll)
        balls.emplace_back(panels::statusBallBitmap(station ? station->getMeteorologicalDataStatus() : 0),
                           2 * h - h / 2 - 8);
    panels::paintStatusStrip(painter, height, getBkColor(), balls);
}

// Direction and speed are tested for null separately, so one can show as missing beside the other.
// Values that come before the cells exist stay in the members and appear with the next value or
// refresh. The text is built like the sample in getDefaultSize; a change to its spacing belongs in
// both.
void WeatherStationDlg::showWind(Cell cell, const NullValue<double>& direction, const NullValue<double>& speed) {
    if (!cells8[cell]) return;
    const int unit = KernalSettings::getInstance()->getWeatherStationSpeedUnit();
    const std::string directionText = direction.getIsNull() ? " - " : formatBearing(direction.getValue(), 1);
    const std::string speedText = valueText(speed, panels::windSpeedFromKnots(speed.getValue(), unit), " ");
    cells8[cell]->setValue(directionText + "    " + speedText + speedUnitText(unit));
    cells8[cell]->update();
}

void WeatherStationDlg::newTrueWind(const double& direction, const double& speed) {
    // Stored as received, with the speed in knots; showWind converts a copy for display, so
    // repeated unit changes add no rounding.
    trueWindDirection = direction;
    trueWindSpeed = speed;
    showWind(TrueWindCell, trueWindDirection, trueWindSpeed);
}

void WeatherStationDlg::newRelativeWind(const double& angle, const double& speed) {
    relativeWindAngle = angle;
    relativeWindSpeed = speed;
    showWind(RelativeWindCell, relativeWindAngle, relativeWindSpeed);
}

void WeatherStationDlg::newMeteorologicalData(const WeatherStationValues& values) {
    meteorologicalValues = values;
    refreshMeteorologicalCells();
}

void WeatherStationDlg::refreshWindCells() {
    showWind(TrueWindCell, trueWindDirection, trueWindSpeed);
    showWind(RelativeWindCell, relativeWindAngle, relativeWindSpeed);
}

// Writes the six lower cells whether or not they are visible, so they hold current text when they
// are switched on. Stored pressures are in hectopascal and temperatures in Celsius; humidities
// need no conversion.
void WeatherStationDlg::refreshMeteorologicalCells() {
    if (!cells8[0]) return;
    const KernalSettings* settings = KernalSettings::getInstance();
    const int pressureUnit = settings->getAirPressureUnit();
    const int temperatureUnit = settings->getAirAndWaterTemperatureUnit();
    const WeatherStationValues& v = meteorologicalValues;
    const std::string pressureSuffix = " " + pressureUnitText(pressureUnit);
    const std::string temperatureSuffix = " " + temperatureUnitText(temperatureUnit);
    const auto temperature = [&](const NullValue<double>& value) {
        return valueText(value, temperatureFromCelsius(value.getValue(), temperatureUnit), temperatureSuffix);
    };
    cells8[PressureCell]->setValue(
        valueText(v.pressure, panels::airPressureFromHectopascal(v.pressure.getValue(), pressureUnit), pressureSuffix));
    cells8[RelativeHumidityCell]->setValue(valueText(v.relativeHumidity, v.relativeHumidity.getValue(), " %"));
    cells8[AbsoluteHumidityCell]->setValue(valueText(v.absoluteHumidity, v.absoluteHumidity.getValue(), " %"));
    cells8[AirTemperatureCell]->setValue(temperature(v.airTemperature));
    cells8[WaterTemperatureCell]->setValue(temperature(v.waterTemperature));
    cells8[DewPointCell]->setValue(temperature(v.dewPoint));
    for (int i = PressureCell; i < CellCount; ++i) cells8[i]->update();
}

void WeatherStationDlg::fillContextMenu(QMenu& menu) {
    const KernalSettings* settings = KernalSettings::getInstance();
    addUnitMenu(menu, "str_WEATHERSTATIONDLG_SPEEDUNITS_MENU", kSpeedItems, settings->getWeatherStationSpeedUnit(),
                speedUnitText);
    addUnitMenu(menu, "str_WEATHERSTATIONDLG_TEMPERATUREUNITS_MENU", kTemperatureItems,
                settings->getAirAndWaterTemperatureUnit(), temperatureUnitText);
    addUnitMenu(menu, "str_WEATHERSTATIONDLG_PRESSUREUNITS_MENU", kPressureItems, settings->getAirPressureUnit(),
                pressureUnitText);
    menu.addSeparator();
    panels::addCommandItem(menu, "str_WEATHERSTATION_SHOW_TEMP_ATM_HUM", kShowTempAtmHum,
                           settings->getWeatherStationShowTempAtmHum());
}

bool WeatherStationDlg::onContextMenuCommand(int id) {
    const std::string name = panels::commandName(id);
    // The layout follows the command because it reads the setting anew; done earlier, it would
    // still use the old one.
    if (name == kShowTempAtmHum) {
        const bool result = host && host->executeCommandById(id);
        layoutCells();
        return result;
    }
    // A command that is not from this panel's own menu entries gives false and is not passed to
    // the host.
    if (!isUnitCommand(name, kSpeedItems) && !isUnitCommand(name, kTemperatureItems) &&
        !isUnitCommand(name, kPressureItems))
        return false;
    return host && host->executeCommandById(id);
}

void WeatherStationDlg::onClose() {
    if (station) station->detachObserver(this);
    // Keeps the destructor from detaching a second time.
    station = nullptr;
    DisplayCellDialog::onClose();
}

void WeatherStationDlg::onDestroy() {
    DisplayCellDialog::onDestroy();
    APIUtility::saveWindowPlacement(window(), getRegistryKey());
    // Taken by reference, so that destroyCell gets the array's own pointer and not a copy.
    for (DisplayCell*& cell : cells8) destroyCell(cell);
}
