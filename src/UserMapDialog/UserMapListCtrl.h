#pragma once
// The list of the user maps of the current map folder: three check-box columns
// (shown on the chart, active user map, ARPA map), the name, the description and
// the size of the map's files. In full mode a click on a check box changes the
// store at once; in select-only mode (the map chooser) clicks only select rows.
// Rows are coloured by their state.
#include "platform/dialogs/ListViewControl.h"

#include <QColor>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What the dialog that holds the list provides.
class UserMapListCtrlHost {
public:
    virtual ~UserMapListCtrlHost() = default;
    // A click changed the shown, active or ARPA state of a map.
    virtual void userMapsChanged() = 0;
    // The folder tab the host has selected; -1 when none.
    virtual int getCurrentFolder() = 0;
};

struct UserMapRow {
    std::string name;
    bool shown = false;
    bool active = false;
    bool arpa = false;
    std::string description;
    std::string sizeText;
};

class UserMapListCtrl : public zelvo::platform::ListViewControl {
public:
    enum Column { ColShow = 0, ColActive = 1, ColArpa = 2, ColName = 3, ColDescription = 4, ColSize = 5 };
    static constexpr int FolderCount = 12;

    explicit UserMapListCtrl(UserMapListCtrlHost& host, QWidget* parent = nullptr, unsigned style = 0);

    void initColumns(const std::string& registryKey, bool selectOnly);
    void autoSizeColumns();
    // Rebuilds every row for the kernel's current folder; forceDetails makes the
    // store count the map sizes on disk instead of taking its cached details.
    void rePopulate(bool forceDetails);
    // Re-reads the shown, active and ARPA states into the rows.
    void refreshFlags();
    std::vector<std::string> getSelectedMaps() const;
    std::vector<int> getSelectedIndexes() const;
    // The row's name, or "<error>".
    std::string getMapName(int rowIndex) const;
    int getShownCount() const;
    void saveScrollPosition();
    void restoreScrollPosition();

    const std::vector<UserMapRow>& rows() const { return m_rows; }
    const std::array<std::int32_t, FolderCount>& topIndexes() const { return m_topIndexes; }
    bool isSelectOnly() const { return m_selectOnly; }
    // The row (by its item data) of a list item; null when the data is no row.
    const UserMapRow* rowOfItem(int item) const;
    // The background of a row by its state.
    QColor rowColor(const UserMapRow& row) const;
    // A click at a viewport point, as the list's own click handling does.
    void handleClick(const QPoint& point);
    // Stores the scroll position, "top indexes" and the column widths; the host
    // calls it when its window is destroyed.
    void saveSettings();

    // A store size in bytes as the list shows it: whole kilobytes, at least 1.
    static std::string sizeTextOf(std::uint64_t bytes);
    // Case-insensitive "less than" of two map names.
    static bool compareNamesNoCase(const std::string& a, const std::string& b);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void readTopIndexes();
    void handleCell(int item, int column);
    void changeMarkedMap(const std::string& name, bool newState, bool arpa);

    UserMapListCtrlHost& m_host;
    std::vector<UserMapRow> m_rows;
    std::array<std::int32_t, FolderCount> m_topIndexes{};
    bool m_selectOnly = false;
    std::string m_registryKey;
};
