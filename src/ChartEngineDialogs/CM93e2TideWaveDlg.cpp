/*
 * Shows the tide of one port for one day and keeps a single wave, the sun times and the cursor
 * reading as state shared by the text fields and the curve painting. Opening the window or
 * switching port makes a new wave and then runs updateForDate, which recalculates it for the
 * picker's date and fills the fields; a date change needs only that second step. Mouse moves
 * arrive from the curve control, are turned into a reading and ask for a repaint, and onDrawItem
 * paints from the stored state.
 */
#include "ChartEngineDialogs/CM93e2TideWaveDlg.h"

#include "ChartEngineDialogs/TideCurve.h"
#include "GuiUtility/APIUtility.h"
#include "TidalStreams/CM93e2TideWaveManager.h"
#include "Utility/StringUtility.h"
#include "Vector2D/LatLonText.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "platform/Cm93Engine.h"
#include "platform/dialogs/DateTimePicker.h"
#include "platform/dialogs/StandardControls.h"

#include <QDialog>
#include <QMouseEvent>

#include <cmath>

using namespace zelvo::platform;

namespace {

constexpr char kPlacementKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\CM93e2 TideWave Dialog";

// The curve: drawn by its dialog, reporting the mouse over it to the dialog.
class TideCurveStatic : public OwnerDrawStatic {
public:
    // Without mouse tracking Qt sends move events only while a button is held down, and the
    // reading would not follow a hovering mouse.
    explicit TideCurveStatic(QWidget* parent) : OwnerDrawStatic(parent) { setMouseTracking(true); }
    std::function<void(const QPoint&)> onMove;

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        // The point is given in the parent's coordinates because onMouseMove subtracts the curve's
        // position again: with the curve at (10, 150), a mouse at (5, 6) is reported as (15, 156)
        // and becomes (5, 6) there.
        if (onMove) onMove(mapToParent(event->position().toPoint()));
        QWidget::mouseMoveEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        // Leaving the curve is reported as a point just outside its top left corner, so that the
        // dialog goes through the same path as for a move and can drop the reading.
        if (onMove) onMove(mapToParent(QPoint(-1, -1)));
        QWidget::leaveEvent(event);
    }
};

// A negative hour is the mark SunTimes uses for an event that does not happen; 0.0 is a real time,
// midnight, and is formatted.
std::string sunTimeText(double hours) { return hours < 0.0 ? std::string("--:--") : formatHoursMinutes(hours); }

} // namespace

const DialogResource& CM93e2TideWaveDlg::dialogTemplate() {
    // The lambda runs once, on the first call; later calls return the same object, so the
    // reference stays valid.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Tidevand";
        r.cx = 330;
        r.cy = 250;
        r.style = DialogStyle::Resizable;
        const unsigned field = ControlStyle::Border | ControlStyle::ReadOnly | ControlStyle::AutoHScroll;
        r.controls = {
            {IDC_PORT_LABEL, ControlKind::Static, 7, 9, 60, 8, "Havn:"},
            {IDC_PORT, ControlKind::Edit, 70, 7, 95, 12, "", field},
            {IDC_POS_LABEL, ControlKind::Static, 7, 24, 60, 8, "Position:"},
            {IDC_POS, ControlKind::Edit, 70, 22, 95, 12, "", field},
            {IDC_ZONE_LABEL, ControlKind::Static, 7, 39, 60, 8, "Zone tid:"},
            {IDC_ZONE, ControlKind::Edit, 70, 37, 95, 12, "", field},
            {IDC_DATE_LABEL, ControlKind::Static, 7, 54, 60, 8, "Dato:"},
            {IDC_DATE, ControlKind::DatePicker, 70, 52, 95, 13, "", ControlStyle::TabStop},
            {IDC_MAX_LABEL, ControlKind::Static, 7, 70, 60, 8, "Max:"},
            {IDC_MAX, ControlKind::Edit, 70, 68, 95, 12, "", field},
            {IDC_MIN_LABEL, ControlKind::Static, 7, 85, 60, 8, "Min:"},
            {IDC_MIN, ControlKind::Edit, 70, 83, 95, 12, "", field},
            {IDC_CURSOR_LABEL, ControlKind::Static, 175, 9, 70, 8, "Cursor:"},
            {IDC_CURSOR, ControlKind::Edit, 248, 7, 75, 12, "", field},
            {IDC_TWLSTART_LABEL, ControlKind::Static, 175, 24, 70, 8, "Tusmørke start:"},
            {IDC_TWLSTART, ControlKind::Edit, 248, 22, 75, 12, "", field},
            {IDC_SUNRISE_LABEL, ControlKind::Static, 175, 39, 70, 8, "Solopgang:"},
            {IDC_SUNRISE, ControlKind::Edit, 248, 37, 75, 12, "", field},
            {IDC_SUNSET_LABEL, ControlKind::Static, 175, 54, 70, 8, "Solnedgang:"},
            {IDC_SUNSET, ControlKind::Edit, 248, 52, 75, 12, "", field},
            {IDC_TWLEND_LABEL, ControlKind::Static, 175, 70, 70, 8, "Tusmørke slut:"},
            {IDC_TWLEND, ControlKind::Edit, 248, 68, 75, 12, "", field},
            {IDC_CURVE, ControlKind::Custom, 7, 100, 316, 124, ""},
            {IDC_CLOSE, ControlKind::PushButton, 273, 229, 50, 14, "Luk", ControlStyle::TabStop},
        };
        return r;
    }();
    return resource;
}

// An empty clock is replaced by the system time here, so utcNow can be called without a check. The
// host may be null, which onClose handles.
CM93e2TideWaveDlg::CM93e2TideWaveDlg(int port, CM93e2TideWaveDlgHost* kernel, QWidget* parent, UtcClock clock)
    : CResizingDialog(dialogTemplate(), parent), portIndex(port), host(kernel),
      utcNow(clock ? std::move(clock) : UtcClock([] { return std::time(nullptr); })) {
    subclassControl<TideCurveStatic>(IDC_CURVE);
    anchorControl(IDC_CURVE, GrowWidth | GrowHeight);
    anchorControl(IDC_CLOSE, MoveRight | MoveDown);
    connectCommand(IDC_DATE, Notify::Change, [this] { onDateTimeChange(); });
    connectCommand(IDC_CLOSE, Notify::Clicked, [this] { onClose(); });
}

// Defined here and not in the header, where TideWave is only declared: the unique_ptr needs the
// complete type to delete it.
CM93e2TideWaveDlg::~CM93e2TideWaveDlg() = default;

bool CM93e2TideWaveDlg::onInitDialog() {
    CResizingDialog::onInitDialog();
    APIUtility::restoreWindowPlacement(window(), kPlacementKey, true, true);
    setLanguageTexts(*this, "str_TIDALWAVEDLG_TITLE",
                     {{IDC_PORT_LABEL, "str_TIDALWAVEDLG_PORT"},
                      {IDC_POS_LABEL, "str_TIDALWAVEDLG_POS"},
                      {IDC_ZONE_LABEL, "str_TIDALWAVEDLG_ZT"},
                      {IDC_DATE_LABEL, "str_TIDALWAVEDLG_DATE"},
                      {IDC_MAX_LABEL, "str_TIDALWAVEDLG_MAX"},
                      {IDC_MIN_LABEL, "str_TIDALWAVEDLG_MIN"},
                      {IDC_CURSOR_LABEL, "str_TIDALWAVEDLG_CURSOR"},
                      {IDC_TWLSTART_LABEL, "str_TIDALWAVEDLG_TWLSTART"},
                      {IDC_SUNRISE_LABEL, "str_TIDALWAVEDLG_SUNRISE"},
                      {IDC_SUNSET_LABEL, "str_TIDALWAVEDLG_SUNSET"},
                      {IDC_TWLEND_LABEL, "str_TIDALWAVEDLG_TWLEND"},
                      {IDC_CLOSE, "str_TIDALWAVEDLG_CLOSE"}});
    if (auto* curve = itemAs<TideCurveStatic>(IDC_CURVE))
        curve->onMove = [this](const QPoint& point) { onMouseMove(point); };
    // The picker starts on today's UTC date, the day the wave is made for.
    const std::time_t now = utcNow();
    std::tm utc{};
    gmtime_r(&now, &utc);
    if (QWidget* picker = item(IDC_DATE)) {
        // Setting the picker must not report a change, which would run onDateTimeChange before
        // there is a wave.
        const QSignalBlocker quiet(picker);
        // std::tm counts years from 1900 and months from 0: 124 and 2 stand for March 2024.
        setPickerDateTime(picker, PickerDateTime{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, 0, 0, 0});
    }
    // The wave has to be made first; updateForDate without one only fills the fields with "-".
    makeWaveForToday();
    updateForDate();
    return true;
}

void CM93e2TideWaveDlg::makeWaveForToday() {
    wave.reset();
    const std::time_t now = utcNow();
    std::tm utc{};
    gmtime_r(&now, &utc);
    // Today's date only serves to create the wave. The callers run updateForDate next, which
    // recalculates it for the date in the picker.
    wave = CM93e2TideWaveManager::getInstance()->createTideWave(portIndex, CurveStep, utc.tm_mday, utc.tm_mon + 1,
                                                                utc.tm_year + 1900);
}

void CM93e2TideWaveDlg::updateForDate() {
    if (!wave) {
        showNoWave();
        return;
    }
    const std::optional<PickerDateTime> date = item(IDC_DATE) ? pickerDateTime(item(IDC_DATE)) : std::nullopt;
    // The port's position is held in minutes of arc, while the sun formula and the texts take
    // degrees: 3330 / 60 = 55.5.
    const double latitude = wave->portLat() / 60.0;
    const double longitude = wave->portLon() / 60.0;
    const int zone = wave->timeZone();
    // Without a readable date the wave and the sun times keep their last values, and the fields
    // below are filled from those.
    if (date) {
        wave->calculate(CurveStep, static_cast<std::uint8_t>(date->day), static_cast<std::uint8_t>(date->month),
                        static_cast<std::uint16_t>(date->year));
        // The zone is passed with its sign unchanged, since computeSunTimes subtracts it from UT:
        // in zone -1 a sunrise at 5.5 UT is shown as 6.5.
        sunTimes = computeSunTimes(date->year, date->month, date->day, zone, latitude, longitude);
    }
    setItemText(IDC_PORT, wave->portName());
    setItemText(IDC_POS, formatLatitude(latitude, 1, 'N', 'S') + " " + formatLongitude(longitude, 1, 'E', 'W'));
    setItemText(IDC_ZONE, formatInt(zone, 0, 0));
    // Taken after calculate, so that the extremes belong to the curve of the chosen date.
    const TideCurveExtremes extremes = getTideCurveExtremes(*wave);
    const bool hasPoints = wave->numPoints() > 0;
    setItemText(IDC_MAX, hasPoints ? formatTideReading(extremes.highest, extremes.highestHour) : std::string("-"));
    setItemText(IDC_MIN, hasPoints ? formatTideReading(extremes.lowest, extremes.lowestHour) : std::string("-"));
    setItemText(IDC_CURSOR, "-");
    setItemText(IDC_TWLSTART, sunTimeText(sunTimes.twilightStart));
    setItemText(IDC_SUNRISE, sunTimeText(sunTimes.sunrise));
    setItemText(IDC_SUNSET, sunTimeText(sunTimes.sunset));
    setItemText(IDC_TWLEND, sunTimeText(sunTimes.twilightEnd));
}

void CM93e2TideWaveDlg::showNoWave() {
    // onDrawItem passes the periods on even when there is no wave, so those of the previous port
    // must not stay behind.
    sunTimes = SunTimes();
    for (int id : {IDC_PORT, IDC_POS, IDC_ZONE, IDC_MAX, IDC_MIN, IDC_CURSOR, IDC_TWLSTART, IDC_SUNRISE, IDC_SUNSET,
                   IDC_TWLEND})
        setItemText(id, "-");
}

void CM93e2TideWaveDlg::onMouseMove(const QPoint& clientPoint) {
    QWidget* curve = item(IDC_CURVE);
    if (curve == nullptr) return;
    const QPoint point = clientPoint - curve->pos();
    double hour = 0.0;
    double height = 0.0;
    // A hit stores the hour and height as well as showing them, because onDrawItem runs later and
    // needs them to draw the cursor.
    if (wave && hitTestTideCurve(*wave, curve->rect(), point, hour, height)) {
        cursorShown = true;
        cursorHour = hour;
        cursorHeight = height;
        setItemText(IDC_CURSOR, formatTideReading(height, hour));
        repaintCurve();
    } else {
        setItemText(IDC_CURSOR, "-");
        // The curve is repainted only if a cursor was drawn on it, so moves outside the plot cost
        // no painting after the first.
        if (cursorShown) {
            cursorShown = false;
            repaintCurve();
        }
    }
}

void CM93e2TideWaveDlg::repaintCurve() {
    if (QWidget* curve = item(IDC_CURVE)) curve->update();
}

void CM93e2TideWaveDlg::onDateTimeChange() {
    // The stored reading belongs to the curve of the previous date and must not be drawn on the
    // new one.
    cursorShown = false;
    updateForDate();
    if (hasWindow()) window()->update();
    repaintCurve();
}

void CM93e2TideWaveDlg::setPortIndex(int port) {
    // Set before makeWaveForToday, which reads the member to choose the port.
    portIndex = port;
    makeWaveForToday();
    CM93e2TideWaveManager::getInstance()->setPortIndex(port);
    updateForDate();
    repaintCurve();
}

void CM93e2TideWaveDlg::onDrawItem(DrawItemInfo& info) {
    if (info.controlId != IDC_CURVE || info.painter == nullptr) {
        CResizingDialog::onDrawItem(info);
        return;
    }
    // The font is made at the first painting and reused until onDestroy; bold and italic are taken
    // off whatever the window's font has.
    if (!curveFont) {
        QFont font = hasWindow() ? window()->font() : QFont();
        font.setBold(false);
        font.setItalic(false);
        curveFont = std::make_unique<QFont>(font);
    }
    drawTideCurve(*info.painter, *curveFont, info.rect, wave.get(), sunTimes.periods, cursorShown, cursorHour,
                  cursorHeight);
}

// With a host the window does not destroy itself but leaves that to the host, whose own state then
// stays in step; without one it has to do it here.
void CM93e2TideWaveDlg::onClose() {
    if (host != nullptr)
        host->cm93e2TideWaveDialogCloses();
    else
        destroyWindow();
}

void CM93e2TideWaveDlg::onCancel() { onClose(); }

void CM93e2TideWaveDlg::onDestroy() {
    // The placement must be read while the window still exists, so this comes before the base
    // class's onDestroy.
    if (hasWindow()) APIUtility::saveWindowPlacement(window(), kPlacementKey);
    CResizingDialog::onDestroy();
    wave.reset();
    curveFont.reset();
}
