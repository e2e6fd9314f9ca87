// Depth exchange files: the layout of "depths.dat" (an int32 version and records
// back to back), written in version 2 and read in any version.
#include "DepthDB/DepthDB.h"

#include "DepthDB/DepthFile.h"
#include "Exceptions/Logger.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Utility/FileUtility.h"
#include "Utility/StringUtility.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/GeoPosPolygon.h"
#include "platform/MessageBox.h"
#include "platform/TempFile.h"

#include <fcntl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

using depthfile::FileHandle;
using depthfile::RecordScanner;
using depthfile::ScanProgress;
using depthfile::currentDepthFileName;
using depthfile::languageText;

namespace {

// The records of an import batch, stored with one open of the depth file: once
// more than this many are collected. Large batches keep the opens and the index
// insertions, not the system calls, the cost of a large import.
constexpr std::size_t ImportBatchLimit = 65535;

// A record whose position and depth the database can hold.
bool isImportable(const DepthRecord& record) {
    return depthfile::isIndexablePosition(record.latitude, record.longitude) && std::isfinite(record.depth);
}

// True when the two paths name one file: the same path once made absolute and
// normalised, or two names of one existing file (a link).
bool isSameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    const std::filesystem::path pa = std::filesystem::weakly_canonical(toNativePath(a), ec);
    if (ec) return false;
    const std::filesystem::path pb = std::filesystem::weakly_canonical(toNativePath(b), ec);
    if (ec) return false;
    if (pa == pb) return true;
    return std::filesystem::equivalent(pa, pb, ec) && !ec;
}

// The export would replace the database's own files: the soundings would be
// reduced to the exported ones under an index that no longer fits them.
bool isDatabaseFile(const std::string& target, const std::string& depthFile) {
    const std::string index = toNativePath(depthFile).parent_path().string() + "/depths.qtc";
    return isSameFile(target, depthFile) || isSameFile(target, index) || isSameFile(target, DepthDB::depthFileName) ||
           isSameFile(target, DepthDB::qTreeFileName);
}

} // namespace

bool DepthDB::exportDepths(const std::string& target, const std::string& progressTitle, const GeoPosPolygon* area) {
    std::string source;
    if (!currentDepthFileName(source)) return false;
    if (isDatabaseFile(target, source)) {
        ZELVO_LOG("DepthDB::exportDepths", "error, the depth database cannot be exported into its own files: " + target);
        return false;
    }
    // The target is written beside itself and put in place at the end, so a
    // failed export leaves an existing file as it was.
    std::unique_ptr<zelvo::platform::AtomicFileWriter> out;
    try {
        out = std::make_unique<zelvo::platform::AtomicFileWriter>(toNativePath(target));
    } catch (const std::system_error&) {
        return false;
    }
    FileHandle file(source, O_RDONLY);
    std::int32_t version = 0;
    if (!file.isOpen() || !file.readVersion(version)) return false;
    const long long size = file.size();

    std::string bytes;
    const std::int32_t newVersion = CurrentDepthFileVersion;
    bytes.append(reinterpret_cast<const char*>(&newVersion), 4);
    ScanProgress progress(progressTitle, size);
    RecordScanner scanner(file, version, size);
    std::int32_t offset = 0;
    DepthRecord record;
    unsigned char encoded[28];
    bool ok = true;
    while (scanner.next(offset, record)) {
        if (record.isValid() && record.type == DepthSourceUser) {
            record.type = DepthSourceExported;
            if (!area || area->contains(record.latitude, record.longitude, 0.0)) {
                record.encode(encoded, CurrentDepthFileVersion);
                bytes.append(reinterpret_cast<const char*>(encoded), DepthRecord::fileSize(CurrentDepthFileVersion));
            }
        }
        if (bytes.size() >= (1u << 20)) {
            ok = out->write(bytes) && ok;
            bytes.clear();
        }
        progress.update(scanner.position());
    }
    ok = out->write(bytes) && ok && !scanner.failed();
    progress.finish();
    std::string error;
    if (!ok || !out->commit(&error)) {
        ZELVO_LOG("DepthDB::exportDepths", "error, could not write depth export file: " + target + " " + error);
        return false;
    }
    return true;
}

bool DepthDB::importDepths(const std::string& source, const std::string& progressTitle) {
    if (!fileExists(source)) return false;
    FileHandle file(source, O_RDONLY);
    if (!file.isOpen()) {
        ZELVO_LOG("DepthDB::importDepths", "error, the depth file " + source + " is " +
                                               fileReadProblem(file.openStatus()) + ", nothing is imported");
        return false;
    }
    std::int32_t version = 0;
    if (!file.readVersion(version)) return false;
    const long long size = file.size();

    ScanProgress progress(progressTitle, size);
    // The size is taken now: records that this import appends (to the file being
    // read, when it is the database's own) are not read again.
    RecordScanner scanner(file, version, size);
    std::vector<DepthRecord> batch;
    batch.reserve(ImportBatchLimit + 1);
    std::int32_t offset = 0;
    DepthRecord record;
    std::size_t refused = 0;
    bool stored = true;
    while (scanner.next(offset, record)) {
        if (record.type != DepthSourceCMap) {
            if (isImportable(record)) {
                batch.push_back(record);
                if (batch.size() > ImportBatchLimit) {
                    stored = addDepths(batch) && stored;
                    batch.clear();
                }
            } else {
                ++refused;
            }
        }
        progress.update(scanner.position());
    }
    if (!batch.empty()) stored = addDepths(batch) && stored;
    if (refused > 0)
        ZELVO_LOG("DepthDB::importDepths", "records without a usable position or depth were not imported: " +
                                                std::to_string(refused) + " of " + source);
    if (scanner.trailingBytes() > 0)
        ZELVO_LOG("DepthDB::importDepths", "partial record at the end of the file left out: " + source);
    progress.finish();
    return stored && !scanner.failed();
}

std::string DepthDB::commonDepthDBFileName(int installationNumber, const TimeStamp& date) {
    char name[64];
    std::snprintf(name, sizeof name, "CommonDB-SN%05d-%04d%02d%02d.dat", installationNumber, date.year + 1900,
                  date.month, date.day);
    return name;
}

int DepthDB::getInstallationNumber() {
    DWORD number = 0;
    readRegistryDword(ProductRegistryKey, "installation number", number);
    return static_cast<int>(number);
}

bool DepthDB::exportCommonDepthDB(const std::string& folder) {
    if (!directoryExists(folder)) return false;
    std::string target = folder;
    if (!endsWith(target, "/") && !endsWith(target, "\\")) target += "/";
    target += commonDepthDBFileName(getInstallationNumber(), TimeStamp());
    return exportDepths(target, languageText("str_EXPORT_COMMON_DEPTHDB_PROGRESS_TITLE"), nullptr);
}

bool DepthDB::importCommonDepthDB() {
    zelvo::platform::messageBox("ikke implementeret endnu!", "information",
                                zelvo::platform::MB_ICONINFORMATION | zelvo::platform::MB_TASKMODAL |
                                    zelvo::platform::MB_OK);
    return false;
}
