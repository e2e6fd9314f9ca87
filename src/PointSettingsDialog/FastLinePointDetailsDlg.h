#pragma once
// Every point of one user line or track with its position, speed and depth where
// the kind has them, time, direction and distance to the next point and the
// distance run; with the map, the number of points, the kind, the enclosed area
// in a chosen unit and the note. Selected rows are marked on the chart. The copy
// button puts the table on the clipboard; with Ctrl and Shift it appends the
// positions on the clipboard to the line instead.
#include "Vector2D/GeoPos.h"
#include "ZelvoDialog/CResizingDialog.h"

#include <QFlags>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FastLine;

// The chart window's marks of selected line points.
class LinePointMarks {
public:
    virtual ~LinePointMarks() = default;
    virtual void clearSelectionMarks() = 0;
    virtual void addSelectionMarks(const std::vector<GeoPos>& positions) = 0;
};

class FastLinePointDetailsDlg : public CResizingDialog {
public:
    static constexpr int IDD = 346;
    static constexpr int IDC_MAP = 1221;
    static constexpr int IDC_POINTS = 1229;
    static constexpr int IDC_KIND = 1230;
    static constexpr int IDC_AREA = 1232;
    static constexpr int IDC_UNIT = 1586;
    static constexpr int IDC_NOTE = 1223;
    static constexpr int IDC_LIST = 1224;
    static constexpr int IDC_COPY = 1596;
    static constexpr int IDB_COPY = 347;
    static constexpr const char* RegistryKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\Fast Line Point Detail Dialog";
    static const zelvo::platform::DialogResource& dialogTemplate();

    FastLinePointDetailsDlg(std::int32_t lineId, int initialPointIndex, const std::string& mapName,
                            LinePointMarks* marks, QWidget* parent = nullptr);
    ~FastLinePointDetailsDlg() override;

    // The table as the copy button puts it on the clipboard.
    std::string tableText() const;
    // Degrees-and-minutes notation (55.3030 is 55 degrees 30.30 minutes) in degrees.
    static double degreesOfDegreeMinutes(double value);
    // The two positions of a pasted line; false when it does not hold two numbers.
    static bool parsePastedPosition(const std::string& text, GeoPos& position);

    // The Ctrl and Shift keys as they are at the moment asked (replaced by tests).
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;

protected:
    bool onInitDialog() override;
    void onDestroy() override;

private:
    void refresh();
    void fillRows();
    int selectedUnit() const;
    void onSelectionChanged();
    void onUnitChanged();
    void onCopy();

    std::int32_t m_lineId;
    int m_initialPointIndex;
    std::string m_mapName;
    LinePointMarks* m_marks;
    std::unique_ptr<FastLine> m_line;
};
