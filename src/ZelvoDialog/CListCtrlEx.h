#pragma once
// The report-view list of the program's dialogs and panels: a click on a column
// header sorts the rows by that column's text (ascending, descending, unsorted in
// turn) with an arrow in the header, and the column widths and sort state are
// kept under a settings key.
#include "platform/dialogs/ListViewControl.h"

#include <QIcon>
#include <string>
#include <vector>

class CListCtrlEx : public zelvo::platform::ListViewControl {
public:
    // Header images: up arrow, down arrow, empty.
    enum HeaderImage { ImageAscending = 0, ImageDescending = 1, ImageNone = 2 };
    static constexpr int SortArrowBitmapId = 290;

    explicit CListCtrlEx(QWidget* parent = nullptr, unsigned style = 0);

    // Sorts the rows by the sort column's text and refreshes the header arrows.
    void sortItems();
    std::vector<int> getSelectedItems() const { return selectedRows(); }
    // Every column as wide as the wider of its contents and its heading.
    void autoSizeColumns();
    void readSettingsFromRegistry(const std::string& keyPath);
    void writeSettingsToRegistry(const std::string& keyPath) const;

    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
    // The image each header item shows (-1 before the first refresh).
    int headerImage(int column) const;
    // The 27 x 9 strip of the three 9 x 9 header images on the light grey mask colour.
    static QImage sortArrowStrip();

protected:
    void onHeaderItemClick(int column, int button) override;
    // The header shows the order the list keeps: called whenever that changes.
    void refreshHeaderArrows();

private:

    int m_sortColumn = 0;
    bool m_sortAscending = true;
    std::vector<int> m_headerImages;
    QIcon m_images[3];
};
