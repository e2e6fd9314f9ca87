// The Import button of the user-map manager: plot files of the older formats and
// of other plotters, user-map folders and XYZ depth files, each by its extension.
#include "UserMapDialog/ImportMapDialog.h"
#include "UserMapDialog/UserMapDialog.h"

#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotFile.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "MaxSeaImporter/MaxSeaASCIIParser.h"
#include "MaxSeaImporter/MaxSeaMaps.h"
#include "OldZelvo/KDT2FastPlot.h"
#include "OldZelvo/OldZelvoCParser.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Rs2800/RS2800Ascii.h"
#include "SetupDialogs/PositionDialogs.h"
#include "Utility/FileUtility.h"
#include "Vector2D/Datum.h"
#include "ZelvoDialog/CProgressWnd.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"

#include <QDialog>
#include <filesystem>
#include <strings.h>

using namespace zelvo::platform;

namespace {

std::string importStr(const char* key) { return LanguageManager::getStr(key); }

// The result keeps its dot and its case: "trip.KDT" gives ".KDT".
std::string extensionOf(const std::string& path) { return std::filesystem::path(toNativePath(path)).extension().string(); }

bool hasExtension(const std::string& path, const char* extension) {
    // The case is ignored, so ".KDT" and ".kdt" match alike; the extension passed in must include
    // the dot.
    return strcasecmp(extensionOf(path).c_str(), extension) == 0;
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    // The error code overload does not throw on a path that cannot be examined; the answer is then
    // false and the path is treated as a file.
    return std::filesystem::is_directory(toNativePath(path), ec);
}

std::uint64_t sizeOfPath(const std::string& path) {
    // These sizes weigh the progress bar. A missing path counts 0, so it adds nothing to the
    // total.
    if (isFastPlotMapFolder(path)) return getMapFolderDataSize(path);
    return fileExists(path) ? getFileSize(path) : 0;
}

int importFolder() { return KernalSettings::getInstance()->getActiveKDTMapFolder(); }

// What the importers of one file throw when they cannot make a map of it.
[[noreturn]] void importFailed(const char* function, const std::string& path, const std::string& reason) {
    // This never returns, so a function that yields a map name may end with this call and needs no
    // return after it.
    throw ZelvoCException(__FILE__, function, __LINE__,
                          "Der skete en fejl ved import af \"" + path + "\"\nKortet kan ikke importeres.\n\nFejlbesked:\n" +
                              reason);
}

std::string createdOrFail(const char* function, const std::string& path, const std::string& mapName) {
    // An empty name is how the importers report that no map was made; here it becomes an
    // exception, and a real name passes through.
    if (mapName.empty()) importFailed(function, path, "the map could not be created");
    return mapName;
}

// One path that the run did not import, and why.
struct NotImported {
    std::string path;
    std::string reason;
};

} // namespace

void UserMapDialog::onImport() {
    std::string folder;
    getLatestImportPath(folder);
    ImportMapDialog chooser;
    chooser.folder = folder;
    if (chooser.doModal() != IDOK) return;
    importMaps(chooser.result);
    // The list is refilled after the run even if some paths failed or the run was cancelled, since
    // others may have been imported by then.
    if (UserMapListCtrl* mapList = list()) mapList->rePopulate(false);
}

// Runs in three stages: measure the paths and settle the XYZ questions, import path by path, then
// report in one message what was left out. A failing path throws or adds an entry to the list, and
// the loop goes on with the next one.
void UserMapDialog::importMaps(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    std::uint64_t total = 0;
    for (const std::string& path : paths) total += sizeOfPath(path);
    setLatestImportPath(folderOf(paths.front()));

    // The layout is asked once before the loop, so that a run with many .xyz files does not stop
    // at each of them.
    bool anyXyz = false;
    for (const std::string& path : paths) anyXyz = anyXyz || hasExtension(path, ".xyz");
    bool skipXyz = false;
    if (anyXyz) {
        ImportXYZFileFormatTypeDlg layout;
        if (layout.doModal() == IDOK) {
            // If OK comes back with neither layout chosen, xyzFileFormat keeps its earlier value;
            // while that is 0, the loop below lists the .xyz files as skipped.
            if (layout.utmChosen) xyzFileFormat = 1;
            else if (layout.positionChosen) xyzFileFormat = 2;
        } else {
            skipXyz = true;
        }
        // The zone dialog starts from the values of the last run. Cancelling it drops only the
        // .xyz files; the other paths are still imported.
        if (!skipXyz && xyzFileFormat == 1) {
            SelectUTMDlg zone(utmZoneNumber, utmZoneDesignator);
            if (zone.doModal() == IDOK) {
                utmZoneNumber = zone.zone;
                utmZoneDesignator = zone.letter;
                writeRegistryInt(ProductRegistryKey, "xyz import utm zone number", utmZoneNumber);
                // The letter is stored as its character code, so 'V' is written as 86.
                writeRegistryInt(ProductRegistryKey, "xyz import utm zone designator", utmZoneDesignator);
            } else {
                skipXyz = true;
            }
        }
        if (skipXyz)
            messageBox(importStr("str_USERMAPDLG_SKIPPING_XYZ_IMPORT"), "UTM XYZ Import", MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
    }

    // Declared outside the block of the progress window, so that the list outlives the window and
    // is shown once it is gone.
    std::vector<NotImported> notImported;
    {
        CProgressWnd progress(window(), "Importerer kort - ");
        progress.setCancelQuestion(true, "Vil du afbryde import?");
        std::uint64_t done = 0;
        const long long n = static_cast<long long>(paths.size());
        for (long long i = 1; i <= n; ++i) {
            const std::string& path = paths[static_cast<std::size_t>(i - 1)];
            // Checked before each path, so a cancel here leaves the maps imported so far in place.
            // The paths not reached are not added to the list of failures.
            if (progress.peekAndPump()) {
                messageBox(importStr("str_USERMAPDLG_IMPORT_TERMINATED"), importStr("str_USERMAPDLG_IMPORT_TERMINATED_TITLE"),
                           MB_OK | MB_ICONERROR | MB_TASKMODAL);
                break;
            }
            // The inner call fills in the running number and the outer one the count, so the order
            // of the two must match the text.
            const std::string text = fillNumber(fillNumber(importStr("str_USERMAPDLG_IMPORT_PROGRESS"), i), n);
            progress.setText("%s", text.c_str());
            // The guard avoids dividing by zero when no path has a size. With 50 of 200 bytes done
            // the bar is set to 25.
            if (total != 0) progress.setPos(static_cast<int>(done * 100 / total));
            try {
                if (isFolder(path)) {
                    if (!isFastPlotMapFolder(path)) {
                        notImported.push_back({path, importStr("str_USERMAPDLG_IMPORT_NOT_A_MAP")});
                        continue;
                    }
                    done += getMapFolderDataSize(path);
                    std::filesystem::path folderPath = toNativePath(path);
                    // A path with a trailing slash has no last name part: "maps/Harbour/" is first
                    // cut to "maps/Harbour", which then gives the map name "Harbour".
                    if (!folderPath.has_filename()) folderPath = folderPath.parent_path();
                    const std::string mapName = folderPath.filename().string();
                    std::string newMapName;
                    if (FastPlotDB::importMap(path, mapName, newMapName)) {
                        // The folder is set under the name the store handed back, not the name of
                        // the source folder. A failure here is only logged, because the map itself
                        // has been imported.
                        if (!FastPlotDB::setMapFolderIndex(newMapName, importFolder())) {
                            const char* const function = "UserMapDialog::importMaps";
                            ZELVO_LOG(function, "error, failed to set folder index for imported map");
                            ZELVO_LOG(function, "          mapName: " + mapName);
                            ZELVO_LOG(function, "       newMapName: " + newMapName);
                            ZELVO_LOG(function, "      folderIndex: " + std::to_string(importFolder()));
                        }
                    } else {
                        ZELVO_LOG("UserMapDialog::importMaps", "error, failed to import map from sourcePath: " + path);
                        ZELVO_LOG("UserMapDialog::importMaps", "          mapName: " + mapName);
                        notImported.push_back({path, importStr("str_USERMAPDLG_IMPORT_MAP_FAILED")});
                    }
                    // Folders leave the loop body here, so they reach neither the sync batch nor
                    // the choice by extension.
                    continue;
                }
                const std::uint64_t size = fileExists(path) ? getFileSize(path) : 0;
                // The part of the whole bar this file may fill, in percent rounded down: 30 of 120
                // bytes gives 25, and 1 of 300 gives 0.
                const int share = total == 0 ? 0 : static_cast<int>(size * 100 / total);
                // An import writes thousands of records: each file it wrote is
                // synced to the disk once, when this file's import ends. A map
                // folder's import syncs its copy itself.
                SyncBatch batch;
                if (hasExtension(path, ".kdt")) {
                    importKDTFile(path, &progress, share, text);
                } else if (hasExtension(path, ".klw")) {
                    importKLWFile(path, &progress, share, text);
                } else if (hasExtension(path, ".txt")) {
                    importTextFile(path);
                    notImported.push_back({path, importStr("str_USERMAPDLG_IMPORT_TXT_NOT_SUPPORTED")});
                } else if (hasExtension(path, ".obj")) {
                    importMaxSeaASCIIFile(path);
                } else if (hasExtension(path, ".ptf")) {
                    importMaxSeaPTFFile(path, &progress, share, text);
                } else if (hasExtension(path, ".rsl")) {
                    importRS2800File(path);
                } else if (hasExtension(path, ".xyz")) {
                    if (skipXyz || xyzFileFormat == 0) {
                        notImported.push_back({path, importStr("str_USERMAPDLG_IMPORT_XYZ_SKIPPED")});
                    } else if (xyzFileFormat == 1) {
                        importUTMXyzFile(path);
                    } else {
                        importXyzFile(path);
                    }
                } else {
                    notImported.push_back({path, importStr("str_USERMAPDLG_IMPORT_UNKNOWN_KIND")});
                }
                // Finished inside the try, so a failed write to the disk is caught below and the
                // file is listed like any other failure, even though its importer returned
                // normally.
                if (!batch.finish())
                    importFailed("UserMapDialog::importMaps", path, "the map could not be written to the disk");
                done += size;
            } catch (const ZelvoCException& e) {
                // The handlers turn each failure into a list entry, so one bad file does not end
                // the run.
                notImported.push_back({path, e.getMessage()});
            } catch (const std::exception& e) {
                notImported.push_back({path, e.what()});
            } catch (...) {
                notImported.push_back({path, "unknown error"});
            }
        }
    }
    // A run without failures ends silently.
    if (notImported.empty()) return;
    std::string text = importStr("str_USERMAPDLG_IMPORT_NOT_IMPORTED") + "\n";
    for (const NotImported& entry : notImported) text += "\n\"" + entry.path + "\"\n\t" + entry.reason + "\n";
    messageBox(text, importStr("str_USERMAPDLG_IMPORT_NOT_IMPORTED_TITLE"), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

std::string UserMapDialog::importKDTFile(const std::string& path, CProgressWnd* progress, int share,
                                         const std::string& text) {
    WaitCursor wait;
    // The file name may carry a folder number. It is read from the full name and then stripped, so
    // that it does not become part of the map name.
    const int prefixFolder = KernalSettings::getKDTMapFolderIndexOfFile(path);
    const std::string plainPath = KernalSettings::stripKDTMapFolderIndex(path);
    const std::string mapName = fileTitleOf(plainPath);
    // A number in the file name wins over the current folder: with 3 in the name and folder 0
    // open, the map goes to folder 3. A negative result means there is none, and the current
    // folder is used.
    const int folder = prefixFolder >= 0 ? prefixFolder : importFolder();
    std::string reason;
    try {
        // The converter gets the original path, because that is the name of the file on the disk;
        // the stripped path serves for the map name and the error text.
        KDT2FastPlot converter(path, mapName, folder);
        converter.setProgressWindow(progress, share, text);
        converter.doConvert();
        return converter.getMapName();
    } catch (const ZelvoCException& e) {
        reason = e.getReport();
    } catch (...) {
        reason = "unknown error";
    }
    // Reached only after a caught failure, since success returns inside the try. The reason is
    // thrown again with the path added.
    importFailed("UserMapDialog::importKDTFile", plainPath, reason);
}

std::string UserMapDialog::importKLWFile(const std::string& path, CProgressWnd* progress, int share,
                                         const std::string& text) {
    WaitCursor wait;
    OldZelvoCParser parser(path, defaultWGS84Datum());
    // The information file must be read before the parsing starts; without it no parse step is
    // run.
    if (!parser.readInfFile()) importFailed("UserMapDialog::importKLWFile", path, "the file cannot be read");
    parser.setProgressWindow(progress, share, text);
    while (!parser.isDone()) parser.parse();
    // The name is asked for after the last parse step, and an empty one counts as a failed import.
    return createdOrFail("UserMapDialog::importKLWFile", path, parser.getMapName());
}

std::string UserMapDialog::importTextFile(const std::string&) { return "not implemented yet!"; }

std::string UserMapDialog::importMaxSeaASCIIFile(const std::string& path) {
    WaitCursor wait;
    // The map comes from two files that share a stem: "coast.obj" holds the objects and
    // "coast.pts" the points.
    const std::string stem = pathWithoutExtension(path);
    // The companion may differ in the case of its extension.
    std::string pointFile = findFileIgnoringCase(stem + ".pts");
    // When no companion is found in any case, the plain lower-case name is tried, and a failed
    // read then ends in the error below.
    if (pointFile.empty()) pointFile = stem + ".pts";
    MaxSeaASCIIParser parser;
    // The points are read only if the objects could be read, and both must succeed before a map is
    // created.
    if (!parser.readObjects(path) || !parser.readPoints(pointFile))
        importFailed("UserMapDialog::importMaxSeaASCIIFile", path, "the .obj or .pts file cannot be read");
    return createdOrFail("UserMapDialog::importMaxSeaASCIIFile", path, parser.createFastPlotMap(importFolder()));
}

std::string UserMapDialog::importMaxSeaPTFFile(const std::string& path, CProgressWnd* progress, int share,
                                               const std::string& text) {
    WaitCursor wait;
    std::string reason;
    try {
        // An empty map name throws inside the try too, so that failure passes through the same
        // handler and its report becomes the reason of the final exception.
        return createdOrFail("UserMapDialog::importMaxSeaPTFFile", path,
                             MaxSeaMaps::importPlotFile(path, importFolder(), progress, share, text));
    } catch (const ZelvoCException& e) {
        reason = e.getReport();
    } catch (...) {
        reason = "unknown error";
    }
    importFailed("UserMapDialog::importMaxSeaPTFFile", path, reason);
}

std::string UserMapDialog::importRS2800File(const std::string& path) {
    WaitCursor wait;
    // The map is created in the current folder after the whole file has been read; a failed read
    // creates none.
    RS2800Ascii reader(fileTitleOf(path));
    if (!reader.readFile(path)) importFailed("UserMapDialog::importRS2800File", path, "the file cannot be read");
    return createdOrFail("UserMapDialog::importRS2800File", path, reader.createFastPlotMap(importFolder()));
}

std::string UserMapDialog::importXyzFile(const std::string& path) {
    WaitCursor wait;
    // The depths go into the depth database and no user map is made, so the text returned below is
    // a marker and not a map name.
    if (!FastPlotDB::importXyzDepthData(path)) importFailed("UserMapDialog::importXyzFile", path, importStr("str_USERMAPDLG_IMPORT_XYZ_FAILED"));
    return "<to depth db>";
}

std::string UserMapDialog::importUTMXyzFile(const std::string& path) {
    WaitCursor wait;
    // Uses the zone and letter held by the dialog, which importMaps sets before the loop. A direct
    // caller must set them first, or the file is read with the values already there, at the start
    // 32 and 'V'.
    if (!FastPlotDB::importUTMXyzDepthData(path, utmZoneNumber, utmZoneDesignator))
        importFailed("UserMapDialog::importUTMXyzFile", path, importStr("str_USERMAPDLG_IMPORT_XYZ_FAILED"));
    return "<to depth db>";
}
