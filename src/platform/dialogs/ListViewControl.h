#pragma once
// A report-view list: rows of texts in columns under a header, each row with an
// integer of the program's own (item data). Rows and columns are addressed by
// index as in the program's list controls.
#include <QTreeWidget>
#include <cstdint>
#include <string>
#include <vector>

namespace zelvo::platform {

class ListViewControl : public QTreeWidget {
public:
    using ItemData = std::intptr_t;

    explicit ListViewControl(QWidget* parent, unsigned style = 0);

    // Columns.
    int insertColumn(int column, const std::string& heading, int width = 100, Qt::Alignment align = Qt::AlignLeft);
    bool deleteColumn(int column);
    int getColumnCount() const;
    int getColumnWidth(int column) const;
    bool setColumnWidthPx(int column, int width);
    std::string columnHeading(int column) const;
    // Every column as wide as the wider of its texts and its heading.
    void autoSizeColumnsToContents();
    // Widens the column, never narrowing it, so that a cell of the text shows
    // it whole with any figures in it.
    void fitColumnToText(int column, const std::string& text);
    // The width the control needs to show every column whole: the columns, the
    // frame and the vertical scroll bar.
    int widthForAllColumns() const;

    // Rows.
    int insertItem(int row, const std::string& text);  // row past the end appends; returns the row
    bool deleteItem(int row);
    void deleteAllItems();
    int getItemCount() const;
    std::string getItemText(int row, int column) const;
    bool setItemText(int row, int column, const std::string& text);
    ItemData getItemData(int row) const;
    bool setItemData(int row, ItemData data);

    // Selection (no notification).
    bool isItemSelected(int row) const;
    bool setItemSelected(int row, bool selected);
    std::vector<int> selectedRows() const;  // ascending
    int focusedRow() const;
    void ensureVisible(int row);

protected:
    // A click on a header item (pressed and released on it; never the end of a
    // divider drag, never on a list made without sort headers): column, mouse
    // button (0 left, 1 right, 2 middle).
    virtual void onHeaderItemClick(int column, int button);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QTreeWidgetItem* row(int index) const;

private:
    // The header item a button other than the left one went down on.
    struct HeaderPress {
        int column = -1;
        Qt::MouseButton button = Qt::NoButton;
    };
    HeaderPress headerPress;
};

} // namespace zelvo::platform
