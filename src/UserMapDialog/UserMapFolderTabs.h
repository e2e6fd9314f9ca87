#pragma once
// The row of map-folder tabs above a user-map list: one tab per folder name of
// the kernel settings, each with the image of what the folder holds (the active
// map, the ARPA map, shown maps), the current folder selected.
class CXTabCtrl;

// Gives the tab row its images and keeps it to one row.
void setUpUserMapFolderTabs(CXTabCtrl* tabs);
// Rebuilds the tabs from the store and the kernel settings; failures to read the
// store are logged under `function` and leave that folder state out.
void fillUserMapFolderTabs(CXTabCtrl* tabs, const char* function);
