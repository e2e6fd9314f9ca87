// Depth exchange with other vessels: importing a depth file, and writing the
// whole depth database to, or reading it from, a common database in a folder.
#include "ZelvoKernal/ZelvoKernal.h"

#include "DepthDB/DepthDB.h"
#include "GuiUtility/APIUtility.h"
#include "LanguageManager/LanguageManager.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/FileDialogs.h"

#include <filesystem>
#include <optional>

using namespace zelvo::platform;

namespace {

constexpr char ExchangeDepthFileFilter[] = "Zelvo+ Depths (*.pdt)|*.pdt||";
constexpr char DepthFileExtension[] = "pdt";

struct CommonDepthDBTexts {
    const char* title;
    const char* question;
    const char* folderTitle;
    const char* cancelled;
};

constexpr CommonDepthDBTexts ImportTexts{"str_IMPORT_COMMON_DEPTHDB_TITLE", "str_IMPORT_COMMON_DEPTHDB_QUESTION",
                                         "str_SELECT_IMPORT_COMMON_DEPTHDB_FOLDER",
                                         "str_SELECT_IMPORT_COMMON_DEPTHDB_FOLDER_CANCEL"};
constexpr CommonDepthDBTexts ExportTexts{"str_EXPORT_COMMON_DEPTHDB_TITLE", "str_EXPORT_COMMON_DEPTHDB_QUESTION",
                                         "str_SELECT_EXPORT_COMMON_DEPTHDB_FOLDER",
                                         "str_SELECT_EXPORT_COMMON_DEPTHDB_FOLDER_CANCEL"};

// The navigator's folder for a common-database exchange after a Yes to the
// question; none when anything was declined (a cancelled folder choice says so).
std::optional<std::string> chooseCommonDepthDBFolder(const CommonDepthDBTexts& texts, std::string folder) {
    if (messageBox(LanguageManager::getStr(texts.question), LanguageManager::getStr(texts.title),
                   MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
        return std::nullopt;
    if (!APIUtility::browseForFolder(LanguageManager::getStr(texts.folderTitle), folder)) {
        messageBox(LanguageManager::getStr(texts.cancelled), LanguageManager::getStr("str_ERROR"),
                   MB_OK | MB_ICONSTOP | MB_TASKMODAL);
        return std::nullopt;
    }
    return folder;
}

} // namespace

// The file dialog does not change the process's folder: the database is given
// the whole path, and only the name is remembered for next time.
void ZelvoKernal::cmImportDepthDBDepths() {
    SaveFileRequest request;
    request.initialFile = DepthDB::getImportFileName();
    request.defaultExtension = DepthFileExtension;
    request.filter = ExchangeDepthFileFilter;
    const std::optional<std::filesystem::path> chosen = chooseOpenFile(mainWindow(), request);
    if (!chosen) return;
    DepthDB::setImportFileName(chosen->filename().string());
    DepthDB::getInstance()->importDepths(chosen->string(),
                                         LanguageManager::getStr("str_IMPORT_DEPTHDB_DEPTHS_PROGRESS_TITLE"));
}

void ZelvoKernal::cmImportCommonDepthDBDepths() {
    const std::optional<std::string> folder =
        chooseCommonDepthDBFolder(ImportTexts, DepthDB::getCommonDBImportFolder());
    if (!folder) return;
    DepthDB::setCommonDBImportFolder(*folder);
    DepthDB::getInstance()->importCommonDepthDB();
}

void ZelvoKernal::cmExportCommonDepthDBDepths() {
    const std::optional<std::string> folder =
        chooseCommonDepthDBFolder(ExportTexts, DepthDB::getCommonDBExportFolder());
    if (!folder) return;
    DepthDB::setCommonDBExportFolder(*folder);
    DepthDB::getInstance()->exportCommonDepthDB(*folder);
}
