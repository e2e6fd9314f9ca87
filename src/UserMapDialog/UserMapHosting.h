#pragma once
// What the dialogs that host a user-map list share. The row of map-folder tabs
// above the list: one tab per folder name of the kernel settings, each with the
// image of what the folder holds (the active map, the ARPA map, shown maps), the
// current folder selected.
class CXTabCtrl;
class QWidget;
class UserMapListCtrl;

// Gives the tab row its images and keeps it to one row.
void setUpUserMapFolderTabs(CXTabCtrl* tabs);
// Rebuilds the tabs from the store and the kernel settings; failures to read the
// store are logged under `function` and leave that folder state out.
void fillUserMapFolderTabs(CXTabCtrl* tabs, const char* function);

// Opens a host's map list: its columns and stored widths, the host window's
// stored place and size, and the rows of the current folder, under the host's
// registry key.
void openUserMapList(UserMapListCtrl* list, QWidget* window, const char* registryKey, bool selectOnly);
// Stores the list's scroll positions and column widths and the window's place;
// the host calls it when its window is destroyed.
void closeUserMapList(UserMapListCtrl* list, QWidget* window, const char* registryKey);
