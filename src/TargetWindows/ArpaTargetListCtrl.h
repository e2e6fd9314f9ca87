#pragma once
// The rows of the target list: one prepared row of texts per target, kept up to
// date by the instrument's reports, and written into the list control only when
// the kernel's half-second refresh asks and only where a text changed. Centre
// button, tracking box and track line sample are drawn in their cells.
#include "ZelvoDialog/CListCtrlEx.h"

#include <QPixmap>
#include <QPoint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

class ArpaTarget;
class TargetWindowsKernel;

struct ArpaTargetListRow {
    bool changed = true;
    int id = 0;
    std::string numberText;
    std::string trackingText;
    std::string trackStyleText;
    std::string nameText;
    std::string bearingText;
    std::string distanceText;
    std::string courseText;
    std::string speedText;
    std::string cpaText;
    std::string tcpaText;
    std::string sequenceText;
    // The red cells: the number and name on the AIS watch list, the CPA and
    // TCPA in a collision alarm.
    bool watchAlarm = false;
    bool collisionAlarm = false;

    // Whether anything the row shows but the number, or the id, differs.
    bool differs(const ArpaTargetListRow& other) const;
};

class ArpaTargetListCtrl : public CListCtrlEx {
public:
    enum Column {
        ColNumber = 0, ColHome, ColTracking, ColTrackStyle, ColName, ColBearing, ColDistance, ColCourse, ColSpeed,
        ColCpa, ColTcpa, ColumnCount
    };

    explicit ArpaTargetListCtrl(QWidget* parent = nullptr, unsigned style = 0);

    // While none, no rows are built.
    void setKernel(TargetWindowsKernel* kernel) { m_kernel = kernel; }
    TargetWindowsKernel* kernel() const { return m_kernel; }

    void insertColumns();
    // The rows table anew from the kernel's targets, every row changed.
    void loadTargets();
    ArpaTargetListRow buildRow(ArpaTarget& target) const;
    // Brings the target's row up to date (the list control is not touched).
    void updateTarget(ArpaTarget* target);
    // Removes the target's row and its item at once.
    void removeTarget(ArpaTarget* target);
    // Whether the list would show anything else at the next refresh: a row
    // changed, or rows written at the last one are still to be sorted.
    bool hasChangedRows() const;
    // Sorts the items, then writes the changed rows into the list.
    void applyChangedRows();
    // Whether the items lie in the order the sort column gives.
    bool inSortOrder() const;
    void showRow(const ArpaTargetListRow& row);
    const std::vector<ArpaTargetListRow>& rows() const { return m_rows; }

    // The target of an item, by its column 0 number; null when the kernel has none.
    ArpaTarget* targetOfItem(int item) const;
    // The cell rectangle in viewport coordinates.
    QRect cellRect(int item, int column) const;
    // A click at a viewport point: centre the chart (column 1), toggle the track
    // (column 2), or select the item.
    void OnClick(const QPoint& point);
    // The selection changed: every target is framed on the chart exactly while its item is selected.
    void OnItemChanged();
    // The column of the last double click, -1 before any.
    int lastDoubleClickColumn() const { return m_doubleClickColumn; }

    bool isPressed() const { return m_pressed; }
    // Paints one cell of the drawn columns; false leaves the cell to the default drawing.
    bool paintCell(QPainter& painter, const QRect& rect, int item, int column, bool& redBackground) const;

    // The 10 x 10 crosshair of the centre buttons, white where it is transparent.
    static QImage crosshairBitmap();

protected:
    // A new style or palette draws the centre buttons and tracking boxes anew.
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int findItemById(int id) const;
    // The centre button (state: pushed) or the tracking box (state: checked) of a
    // cell of that size, drawn by the style once and then copied into every row.
    const QPixmap& cellPicture(int column, const QRect& cell, qreal pixelRatio, bool state) const;
    void drawCentreButton(QPainter& painter, const QRect& rect, bool pushed) const;
    void drawTrackingBox(QPainter& painter, const QRect& rect, bool checked) const;

    TargetWindowsKernel* m_kernel = nullptr;
    bool m_pressed = false;
    // The button went down as the second press of a double click.
    bool m_doubleClickPress = false;
    int m_doubleClickColumn = -1;
    std::vector<ArpaTargetListRow> m_rows;
    // Rows were written after the last sort: the next refresh sorts them in.
    bool m_unsorted = false;
    // column, width, height, pixel ratio, state
    using PictureKey = std::tuple<int, int, int, qreal, bool>;
    mutable std::map<PictureKey, QPixmap> m_cellPictures;
};
