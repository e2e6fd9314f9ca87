#pragma once
// The tide of one CM93 tide port over one day: the port's name, position and
// time zone, the curve with its highest and lowest water over the night,
// twilight and day bands, the sun times, and the height under the mouse. A
// modeless window that the kernel opens, switches to another port and closes.
// Without a tide wave (no tide data, or a port not in the list) every field
// shows "-" and no curve is drawn.
#include "ChartEngineDialogs/CM93e2TideWaveDlgHost.h"
#include "ChartEngineDialogs/SunTimes.h"
#include "ZelvoDialog/CResizingDialog.h"

#include <QFont>

#include <ctime>
#include <functional>
#include <memory>

namespace cm93 {
class TideWave;
}

class CM93e2TideWaveDlg : public CResizingDialog {
public:
    static constexpr int IDD = 255;
    static constexpr int IDC_PORT_LABEL = 1398, IDC_PORT = 1271, IDC_POS_LABEL = 1399, IDC_POS = 1272,
                         IDC_ZONE_LABEL = 1400, IDC_ZONE = 1273, IDC_DATE_LABEL = 1401, IDC_DATE = 1278,
                         IDC_MAX_LABEL = 1402, IDC_MAX = 1276, IDC_MIN_LABEL = 1403, IDC_MIN = 1277,
                         IDC_CURSOR_LABEL = 1404, IDC_CURSOR = 1284, IDC_TWLSTART_LABEL = 1405,
                         IDC_TWLSTART = 1280, IDC_SUNRISE_LABEL = 1406, IDC_SUNRISE = 1281,
                         IDC_SUNSET_LABEL = 1407, IDC_SUNSET = 1282, IDC_TWLEND_LABEL = 1408, IDC_TWLEND = 1283,
                         IDC_CURVE = 1279, IDC_CLOSE = 1489;
    static const zelvo::platform::DialogResource& dialogTemplate();
    // Hours between two points of the curve.
    static constexpr double CurveStep = 0.25;

    using UtcClock = std::function<std::time_t()>;

    // The clock gives the current UTC time (the system's by default).
    CM93e2TideWaveDlg(int port, CM93e2TideWaveDlgHost* host, QWidget* parent = nullptr, UtcClock utcNow = nullptr);
    ~CM93e2TideWaveDlg() override;

    // Shows another port for today's UTC date and remembers it as the port last shown.
    void setPortIndex(int port);
    int getPortIndex() const { return portIndex; }

    // Recomputes wave and sun times for the picker's date and refreshes every field.
    void updateForDate();
    // A mouse move at a point of the dialog's client area.
    void onMouseMove(const QPoint& clientPoint);

    const cm93::TideWave* getTideWave() const { return wave.get(); }
    const SunTimes& getSunTimes() const { return sunTimes; }
    bool isCursorShown() const { return cursorShown; }
    double getCursorHour() const { return cursorHour; }
    double getCursorHeight() const { return cursorHeight; }

protected:
    bool onInitDialog() override;
    void onDrawItem(zelvo::platform::DrawItemInfo& info) override;
    void onCancel() override;
    void onDestroy() override;

private:
    void onDateTimeChange();
    void onClose();
    // The wave of the port for today's UTC date; none when it cannot be made.
    void makeWaveForToday();
    void showNoWave();
    void repaintCurve();

    int portIndex;
    CM93e2TideWaveDlgHost* host;
    UtcClock utcNow;
    std::unique_ptr<cm93::TideWave> wave;
    SunTimes sunTimes;
    bool cursorShown = false;
    double cursorHour = 0.0;
    double cursorHeight = 0.0;
    std::unique_ptr<QFont> curveFont;
};
