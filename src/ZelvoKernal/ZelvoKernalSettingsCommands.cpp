// Small commands that open a settings dialog or flip a switch: the settings
// files, the logging switches, the user-plot symbol font, the position filter
// and the FTP upload settings; and the program folder as the kernel gives it.
#include "ZelvoKernal/ZelvoKernal.h"

#include "Exceptions/Logger.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/MCW.h"
#include "ManageRegistryFilesDlg/ManageRegistryFilesDlg.h"
#include "Registry/SettingsPaths.h"
#include "SetupDialogs/FTPUploadDlg.h"
#include "SetupDialogs/PositionDialogs.h"
#include "ZelvoKernal/KernalChartExtras.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/FontDialog.h"

void ZelvoKernal::cmManageRegistryFiles() {
    ManageRegistryFilesDlg dialog(mainWindow());
    if (dialog.doModal() != IDOK) return;
    zelvo::platform::messageBox(LanguageManager::getStr("str_RESTORE_ZELVO_SETTINGS_MSGBOX_MSG"),
                                LanguageManager::getStr("str_RESTORE_ZELVO_SETTINGS_MSGBOX_CAPTION"),
                                MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}

void ZelvoKernal::cmActivateLogging() { KernalSettings::getInstance()->setLogEnabled(!Logger::isLoggingEnabled()); }

void ZelvoKernal::cmActivateExtraFTPUploadLogging() {
    Logger::enableExtraFTPUploadLogging(!Logger::isExtraFTPUploadLoggingEnabled());
}

void ZelvoKernal::cmChooseSymbolFont() {
    LogFont font = UserPlotSettings::getSymbolFont();
    COLORREF colour = 0;
    if (!zelvo::platform::chooseFontAndColor(mainWindow(), font, colour)) return;
    setSymbolLogFont(font);
    forceRepaintOfAllObjects();
}

void ZelvoKernal::setSymbolLogFont(const LogFont& font) {
    UserPlotSettings::setSymbolFont(font);
    UserPlotSettings::writeToRegistry();
    if (activeMCW != nullptr) activeMCW->forceRepaintOfAllObjects();
}

void ZelvoKernal::cmPositionFilterSettings() {
    PositionFilter dialog(mainWindow());
    dialog.doModal();
}

void ZelvoKernal::cmFTPUploadSettings() {
    // The dialog stores the settings; the chart window's upload reads them again
    // and uploads at its next check.
    FTPUploadDlg dialog(mainWindow());
    if (dialog.doModal() == IDOK) getChartExtras().resetFTPUploadSettings();
}

std::string ZelvoKernal::getRootPath() const {
    std::string folder;
    getSystemPath(folder);
    return folder;
}
