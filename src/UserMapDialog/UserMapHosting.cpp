/*
 * Draws the row of folder tabs and brings a host's map list up and down. The set-up call makes
 * sure the strip of tab pictures is registered as a bitmap resource, and the fill call loads that
 * strip again to cut one picture per tab, so set-up comes first. A fill reads the store, turns map
 * names into folder numbers, then rebuilds the row from the folder names in the kernel settings.
 * The open and close calls are a pair that share one registry key.
 */
#include "UserMapDialog/UserMapHosting.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "UserMapDialog/UserMapDialog.h"
#include "ZelvoDialog/CXTabCtrl.h"
#include "platform/dialogs/BitmapResources.h"

#include <QBitmap>
#include <QIcon>
#include <QPixmap>

#include <set>
#include <string>
#include <vector>

using namespace zelvo::platform;

void setUpUserMapFolderTabs(CXTabCtrl* tabBar) {
    // The strip is registered before the tab bar is checked, so the resource exists afterwards
    // even when this call gets no tab bar.
    QImage strip = loadBitmapResource(UserMapDialog::IDB_TAB_IMAGES);
    if (strip.isNull()) {
        registerBitmapResource(UserMapDialog::IDB_TAB_IMAGES, UserMapDialog::tabImageStrip());
        strip = loadBitmapResource(UserMapDialog::IDB_TAB_IMAGES);
    }
    if (!tabBar) return;
    tabBar->setIconSize(QSize(UserMapDialog::TabImageWidth, strip.height()));
    tabBar->setExpanding(false);
    tabBar->setUsesScrollButtons(true);  // one row of tabs
}

void fillUserMapFolderTabs(CXTabCtrl* tabBar, const char* function) {
    std::string activeMap;
    std::string arpaMap;
    std::vector<std::string> shownMaps;
    if (!FastPlotDB::getActiveMap(activeMap)) {
        ZELVO_LOG(function, "error, failed to get active map");
        activeMap.clear();
    }
    if (!FastPlotDB::getARPAMap(arpaMap)) {
        ZELVO_LOG(function, "error, failed to get arpa map");
        arpaMap.clear();
    }
    if (!FastPlotDB::getShowMaps(shownMaps)) {
        ZELVO_LOG(function, "error, failed to get show maps");
        shownMaps.clear();
    }
    // A failed lookup gives -1, which equals no tab number, so that map marks no tab.
    auto folderOfMap = [function](const std::string& name) {
        std::int32_t index = -1;
        if (!FastPlotDB::getMapFolderIndex(name, index)) {
            ZELVO_LOG(function, "error, failed to get folder index for map: " + name);
            index = -1;
        }
        return index;
    };
    const int activeFolder = activeMap.empty() ? -1 : folderOfMap(activeMap);
    const int arpaFolder = arpaMap.empty() ? -1 : folderOfMap(arpaMap);
    std::set<int> shownFolders;
    for (const std::string& name : shownMaps) {
        const int index = folderOfMap(name);
        if (index >= 0 && index < UserMapListCtrl::FolderCount) shownFolders.insert(index);
    }

    if (!tabBar) return;
    const QImage strip = loadBitmapResource(UserMapDialog::IDB_TAB_IMAGES);
    lists::resetContent(tabBar);
    const std::vector<std::string> names = KernalSettings::getInstance()->getKDTMapFolderNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int folder = static_cast<int>(i);
        const int tab = lists::insertString(tabBar, -1, names[i]);
        const int image = UserMapDialog::tabImageIndex(folder, folder == activeFolder, folder == arpaFolder, shownFolders.count(folder) > 0);
        if (!strip.isNull()) {
            // The picture number picks a slice by its left edge: picture 3 starts at pixel 90 and
            // is 30 wide.
            QImage picture = strip.copy(image * UserMapDialog::TabImageWidth, 0, UserMapDialog::TabImageWidth, strip.height());
            QPixmap pixmap = QPixmap::fromImage(picture);
            // Black pixels become transparent, so the tab's own background shows through them.
            pixmap.setMask(pixmap.createMaskFromColor(Qt::black));
            tabBar->setTabIcon(tab, QIcon(pixmap));
        }
        tabBar->setTabData(tab, image);
    }
    lists::setCurSel(tabBar, KernalSettings::getInstance()->getActiveKDTMapFolder());
    tabBar->update();
}

void openUserMapList(UserMapListCtrl* list, QWidget* window, const char* registryKey, bool selectOnly) {
    // The order matters: columns must exist before they are sized, and stored widths come after
    // the automatic sizing so that they win over it.
    if (list) list->initColumns(registryKey, selectOnly);
    APIUtility::restoreWindowPlacement(window, registryKey, true, true);
    if (!list) return;
    list->autoSizeColumns();
    APIUtility::restoreListColumnWidths(list, registryKey);
    list->rePopulate(false);
}

void closeUserMapList(UserMapListCtrl* list, QWidget* window, const char* registryKey) {
    if (list) list->saveSettings();
    APIUtility::saveWindowPlacement(window, registryKey);
}
