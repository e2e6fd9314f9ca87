/*
 * Stores soundings as fixed-size records in depths.dat and finds them through a quad tree in
 * memory, whose leaves hold the records' file offsets. Startup creates or upgrades the depth file,
 * then loads the tree from its cache, depths.qtc, or rebuilds it by scanning the records. An edit
 * removes the cache first, then changes the file and last the tree; the destructor writes a
 * missing cache again. Views get their grids either from records read at the tree's offsets or
 * from the tree's own averages. The tree, the two paths and indexReady are shared state, worked on
 * under one lock.
 */
#include "DepthDB/DepthDB.h"

#include "DepthDB/DepthChartView.h"
#include "DepthDB/DepthFile.h"
#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/SettingsPaths.h"
#include "Utility/FileUtility.h"
#include "Vector2D/GeoPosPolygon.h"
#include "ZelvoDialog/CProgressWnd.h"
#include "Vector2D/GeoPosRect.h"
#include "platform/MessageBox.h"
#include "platform/TempFile.h"

#include <QApplication>
#include <QWidget>
#include <QPainter>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <system_error>

using depthfile::FileHandle;
using depthfile::RecordReader;
using depthfile::RecordScanner;
using depthfile::ScanProgress;
using depthfile::currentDepthFileName;
using depthfile::languageText;

std::string DepthDB::depthFileName;
std::string DepthDB::qTreeFileName;

namespace {

// Owned through nukeInstance, which deletes it at exit or on request; a later getInstance then
// builds a new one.
DepthDB* instance = nullptr;
// Outlives the instance, so that creating the database again after nukeInstance does not register
// the exit handler a second time.
bool exitHandlerRegistered = false;
// Recursive because locked methods call one another: initialize holds it while initializeDBFiles,
// versionCheck and createNewDepthFile take it again, which would deadlock on a plain mutex.
std::recursive_mutex dbLock;
// Null until initialize has run and again after the destructor; the methods that use it rely on a
// live instance.
std::unique_ptr<QTreeCell> root;
// True once the index in memory was read from "depths.qtc" or built from
// "depths.dat"; only such an index may be written back as the cache.
bool indexReady = false;
// Hooks may be set before this file's statics are made (from another file's
// static initialisation), so they live in functions.
DepthDB::ProgressFactory& progressFactory() {
    static DepthDB::ProgressFactory factory;
    return factory;
}
DepthDB::DebugOutput& debugOutput() {
    static DepthDB::DebugOutput output;
    return output;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// An empty tree over the whole globe, latitude -90 to 90 and longitude -180 to 180.
std::unique_ptr<QTreeCell> newRoot() { return std::make_unique<QTreeCell>(0, -90.0, -180.0, 90.0, 180.0); }

void log(const char* function, const std::string& message) { ZELVO_LOG(function, message); }

// True when anything is there, a link to nowhere included (a depth folder on a
// drive that is not mounted must not be replaced by a new file).
bool pathExists(const std::string& path) {
    std::error_code ec;
    // symlink_status looks at the link itself; a test that follows links would report a dangling
    // one as missing.
    return std::filesystem::exists(std::filesystem::symlink_status(toNativePath(path), ec));
}

// A cache that is already gone is no error. The error code keeps remove from throwing, and its
// value is not needed.
void removeQTreeFile() {
    if (DepthDB::qTreeFileName.empty()) return;
    std::error_code ec;
    std::filesystem::remove(toNativePath(DepthDB::qTreeFileName), ec);
}

// A bare file name has no parent, so the current folder stands in for it.
std::string folderOfPath(const std::string& path) {
    const std::filesystem::path native = toNativePath(path).parent_path();
    return native.empty() ? std::string(".") : native.string();
}

// Writes the index through a temporary file beside it, so that an interrupted
// write never leaves a damaged cache behind.
bool writeQTreeFile() {
    try {
        // Declared before temp so that it is destroyed after it: the stream uses this memory until
        // it is closed.
        std::vector<char> buffer(1u << 20);
        zelvo::platform::TempFile temp(folderOfPath(DepthDB::qTreeFileName), "~depths", ".qtc");
        std::FILE* file = temp.stream();
        if (!file) return false;
        std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
        const std::int32_t version = CurrentDepthFileVersion;
        bool ok = std::fwrite(&version, 4, 1, file) == 1;
        ok = root->write(file, CurrentDepthFileVersion) && ok;
        // Flushed before the commit, because a full disk may show only when the buffered bytes go
        // out. A failure here leaves the name depths.qtc untouched.
        ok = std::fflush(file) == 0 && ok;
        if (!ok) return false;
        return temp.commitTo(toNativePath(DepthDB::qTreeFileName));
    } catch (const std::system_error&) {
        return false;
    }
}

void writeDebugOutput(const std::string& text) {
    if (debugOutput())
        debugOutput()(text);
    else
        std::cerr << text;
}

// Rewrites the depth of the record at an offset; false when it could not be
// read or the write failed.
bool rewriteDepth(const FileHandle& file, int version, RecordReader& reader, std::int32_t offset, DepthRecord& record,
                  double depth) {
    // Works on a copy and hands it back only after a complete write, so on failure the caller's
    // record still holds the former depth. The record is overwritten where it lies, which keeps
    // the tree's offsets valid.
    DepthRecord changed = record;
    changed.depth = depth;
    // A record of whatever version the file has must fit in here; a larger layout needs this array
    // and the one in versionCheck enlarged.
    unsigned char bytes[28];
    changed.encode(bytes, version);
    const std::size_t size = DepthRecord::fileSize(version);
    // Drops what the reader may have buffered, so that a later read in the same loop does not
    // return the former bytes. Done before the write, it covers a partial write too.
    reader.invalidate();
    if (file.writeAt(bytes, size, offset) != size) return false;
    record = changed;
    return true;
}

// The depth file opened for one edit. The size is taken once at opening and stays right, since
// these edits overwrite records and do not append.
struct EditFile {
    FileHandle file;
    std::int32_t version = 0;
    long long size = 0;
};

// Opens the depth file for an edit (the cache goes first); false when it cannot
// be opened or its version read.
bool openForEdit(EditFile& edit, const char* function) {
    std::string path;
    if (!currentDepthFileName(path)) return false;
    // Removed before the file can change, because a run that ends midway would otherwise leave a
    // cache whose statistics no longer match the records. If opening then fails, the tree in
    // memory is still current and the destructor can write the cache again.
    removeQTreeFile();
    edit.file = FileHandle(path, O_RDWR);
    if (!edit.file.isOpen() || !edit.file.readVersion(edit.version)) {
        log(function, "error, could not open depth file: " + path);
        return false;
    }
    edit.size = edit.file.size();
    return true;
}

// The corners go in as top left, then bottom right: highest latitude with lowest longitude first.
GeoPosRect boundingRect(const GeoPosPolygon& area) {
    return GeoPosRect(GeoPos(area.getMaxLat(), area.getMinLon()), GeoPos(area.getMinLat(), area.getMaxLon()));
}

template <typename Predicate>
void deleteInArea(DepthDB& db, const GeoPosPolygon& area, Predicate selected, const char* function) {
    // Deletes in two stages: the tree names the candidates in the polygon's bounding rectangle,
    // then each record is read and tested on its own depth and position. A deleted record stays in
    // the file with DeletedDepth as its depth, so no other record moves and no offset changes.
    Lock lock(dbLock);
    std::vector<std::int32_t> offsets;
    db.getFileOffsets(boundingRect(area), offsets);
    // Leaves before openForEdit, so a deletion that finds no candidates does not cost the cache.
    if (offsets.empty()) return;
    EditFile edit;
    if (!openForEdit(edit, function)) return;
    RecordReader reader(edit.file, edit.version, edit.size);
    for (const std::int32_t offset : offsets) {
        DepthRecord record;
        if (!reader.read(offset, record)) continue;
        if (record.depth == DeletedDepth || !selected(record) || !area.contains(record.latitude, record.longitude, 0.0))
            continue;
        // rewriteDepth replaces the depth in record, but the tree has to be told the depth that is
        // leaving it.
        const DepthRecord old = record;
        if (!rewriteDepth(edit.file, edit.version, reader, offset, record, DeletedDepth)) {
            log(function, "error, could not write depth file: " + DepthDB::depthFileName);
            // One record that cannot be written does not stop the others; its entry in the tree
            // stays as it was.
            continue;
        }
        root->removeDepth(old.latitude, old.longitude, old.depth);
    }
}

// Learns the position keys of a leaf whose index came from the cache (which
// holds no positions) by reading its records once, in file order and in large
// slices. The keys stay unknown when a record cannot be read.
void learnPositionKeys(QTreeCell& leaf, const FileHandle& file, int version, RecordReader& reader) {
    // Key i belongs to offset i of the leaf, and the offsets must be ascending for the binary
    // search below. The keys are collected aside and moved into the leaf only at the end, so every
    // early return leaves them unknown.
    const std::size_t recordSize = DepthRecord::fileSize(version);
    const long long size = file.size();
    constexpr long long Slice = 1 << 22;
    std::vector<unsigned char> buffer;
    std::vector<std::uint32_t> keys;
    keys.reserve(leaf.offsets.size());
    long long sliceStart = 0;
    long long sliceEnd = 0;
    DepthRecord record;
    const auto begin = leaf.offsets.begin();
    for (auto at = begin; at != leaf.offsets.end(); ++at) {
        const std::int32_t offset = *at;
        if (!depthfile::isRecordOffset(offset, size, version)) return;
        const long long end = offset + static_cast<long long>(recordSize);
        if (offset < sliceStart || end > sliceEnd) {
            // A dense leaf's records follow each other closely: one large read
            // serves many of them; scattered records are read one by one.
            const auto sliceLast = std::upper_bound(at, leaf.offsets.end(), offset + Slice - static_cast<long long>(recordSize));
            const long long useful = static_cast<long long>(sliceLast - at) * static_cast<long long>(recordSize);
            // A slice pays off only when at least an eighth of its 4194304 bytes, that is 524288,
            // belongs to this leaf's records. Below that, the record is read alone and the current
            // slice stays in use for the offsets that it covers.
            if (useful * 8 < Slice) {
                if (!reader.read(offset, record)) return;
                keys.push_back(leaf.positionKey(record.latitude, record.longitude));
                continue;
            }
            const long long want = std::min<long long>(Slice, size - offset);
            buffer.resize(static_cast<std::size_t>(want));
            long long got = 0;
            // pread may deliver less than asked, so the rest is requested until the slice is full;
            // an error or the end of the file stops the loop.
            while (got < want) {
                const ssize_t n = ::pread(file.get(), buffer.data() + got, static_cast<std::size_t>(want - got),
                                          static_cast<off_t>(offset + got));
                if (n <= 0) break;
                got += n;
            }
            if (got < static_cast<long long>(recordSize)) return;
            sliceStart = offset;
            // Counts what was read, not what was wanted, so a record beyond a short read starts a
            // new slice instead of being decoded from stale bytes.
            sliceEnd = offset + got;
        }
        // Reached without any read when the record already lies in the current slice.
        record.decode(buffer.data() + (offset - sliceStart), version);
        keys.push_back(leaf.positionKey(record.latitude, record.longitude));
    }
    leaf.positionKeys = std::move(keys);
}

// Learns the position keys of every leaf in one pass through the depth file:
// the file is read in large slices and each leaf takes the records of its sorted
// offsets that lie in the slice.
void learnAllPositionKeys() {
    // One leaf's progress through the pass. next is the first offset not yet decoded, so each
    // slice carries on where the one before stopped.
    struct Learner {
        QTreeCell* leaf;
        std::vector<std::uint32_t> keys;
        std::size_t next = 0;
        bool failed = false;
    };
    std::vector<QTreeCell*> leaves;
    root->getLeavesInRect(GeoPosRect(GeoPos(90.0, -180.0), GeoPos(-90.0, 180.0)), leaves);
    std::vector<Learner> learners;
    for (QTreeCell* leaf : leaves)
        if (!leaf->positionKeysKnown()) learners.push_back({leaf, {}, 0, false});
    if (learners.empty()) return;
    FileHandle file(DepthDB::depthFileName, O_RDONLY);
    std::int32_t version = 0;
    // Returning here only leaves the keys unknown; createDepthCell then tries again for each leaf
    // that it needs.
    if (!file.isOpen() || !file.readVersion(version)) return;
    const long long size = file.size();
    const long long recordSize = static_cast<long long>(DepthRecord::fileSize(version));
    // As much room as the offsets have: soundings logged later add to both.
    for (Learner& l : learners) l.keys.reserve(l.leaf->offsets.capacity());

    // Slices hold whole records, so a record never straddles two of them.
    const long long sliceLength = ((1 << 22) / recordSize) * recordSize;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(sliceLength));
    DepthRecord record;
    // Records begin behind the 4-byte version. As the step is a multiple of the record size, each
    // slice starts on a record boundary.
    for (long long sliceStart = 4; sliceStart < size; sliceStart += sliceLength) {
        const long long want = std::min(sliceLength, size - sliceStart);
        long long got = 0;
        while (got < want) {
            const ssize_t n = ::pread(file.get(), buffer.data() + got, static_cast<std::size_t>(want - got),
                                      static_cast<off_t>(sliceStart + got));
            if (n <= 0) break;
            got += n;
        }
        const long long sliceEnd = sliceStart + got;
        for (Learner& l : learners) {
            const std::vector<std::int32_t>& offsets = l.leaf->offsets;
            while (!l.failed && l.next < offsets.size()) {
                const long long offset = offsets[l.next];
                // The offsets ascend, so this one and the rest of the leaf wait for a later slice.
                if (offset >= sliceEnd) break;
                // An offset behind the slice is out of order or points into the version, one
                // beyond the bytes read has no whole record, and one off the record grid would
                // decode parts of two records. In each case this leaf gives up and the others go
                // on.
                if (offset < sliceStart || offset + recordSize > sliceEnd || (offset - 4) % recordSize != 0) {
                    l.failed = true;
                    break;
                }
                record.decode(buffer.data() + (offset - sliceStart), version);
                l.keys.push_back(l.leaf->positionKey(record.latitude, record.longitude));
                ++l.next;
            }
        }
        // A short read means an error or a file that ended early. Leaves with offsets still to
        // come then fail the count check below and keep their keys unknown.
        if (got < want) break;
    }
    for (Learner& l : learners)
        if (!l.failed && l.keys.size() == l.leaf->offsets.size()) l.leaf->positionKeys = std::move(l.keys);
    root->sortLeavesSpatially();
}

// Infinite and NaN depths are refused here, before addDepths writes anything, so they reach
// neither the file nor the tree's statistics.
bool isStorable(const DepthRecord& record) {
    return depthfile::isIndexablePosition(record.latitude, record.longitude) && std::isfinite(record.depth);
}

} // namespace

namespace {

// The program's progress window, without a parent, over 0..100 in steps of 1.
// Its Cancel button is not consulted: the scans always run to the end.
class ProgressWindow : public DepthDBProgress {
public:
    explicit ProgressWindow(const std::string& title) : window(nullptr, title) { window.setRange(0, 100, 1); }
    void setPos(int percent) override { window.setPos(percent); }
    void peekAndPump() override { window.peekAndPump(); }

private:
    CProgressWnd window;
};

} // namespace

namespace depthfile {
// A factory that was set takes precedence over the built-in window. Without a factory and without
// a QApplication the result is null, so callers must be able to run with no progress display.
std::unique_ptr<DepthDBProgress> makeProgressWindow(const std::string& title) {
    if (progressFactory()) return progressFactory()(title);
    // Only a program with windows shows one.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) return std::make_unique<ProgressWindow>(title);
    return nullptr;
}
} // namespace depthfile

// Setting an empty function brings the default window back.
void DepthDB::setProgressFactory(ProgressFactory factory) { progressFactory() = std::move(factory); }
// Setting an empty function sends the text to the standard error stream again.
void DepthDB::setDebugOutput(DebugOutput output) { debugOutput() = std::move(output); }
// The tree remains the database's own. The pointer goes stale when the tree is rebuilt or the
// instance is deleted, so it should not be kept.
const QTreeCell* DepthDB::getQTreeRoot() { return root.get(); }

DepthDB::DepthDB() = default;

DepthDB* DepthDB::getInstance() {
    if (!instance) {
        instance = new DepthDB();
        // Runs after instance is assigned, so a getInstance call made during initialisation
        // returns this object instead of starting another one.
        instance->initialize();
        if (!exitHandlerRegistered) {
            exitHandlerRegistered = true;
            std::atexit(nukeInstance);
        }
    }
    return instance;
}

void DepthDB::nukeInstance() {
    if (!instance) return;
    DepthDB* dying = instance;
    // instance still points to the object while its destructor runs, so a getInstance call from
    // there does not build a second database.
    delete dying;
    instance = nullptr;
    // Only after the destructor has passed the settings to writeToRegistry; the other way round,
    // the defaults would be saved over them.
    restoreDefaultSettings();
}

// Brings the shared state back to empty, settles the paths, clears leftovers and then opens the
// files. Without a depth folder both paths stay empty and the database runs with an empty tree.
void DepthDB::initialize() {
    Lock lock(dbLock);
    if (!exitHandlerRegistered) {
        exitHandlerRegistered = true;
        std::atexit(nukeInstance);
    }
    root = newRoot();
    indexReady = false;
    depthFileName.clear();
    qTreeFileName.clear();
    std::string folder;
    if (getDepthPath(folder)) {
        if (!directoryExists(folder)) {
            std::error_code ec;
            // Creates the last folder level only. A failure is not reported here but shows when
            // the depth file is created or opened.
            std::filesystem::create_directory(toNativePath(folder), ec);
        }
        // Joined without a separator, so the path from getDepthPath has to end in one.
        depthFileName = folder + "depths.dat";
        qTreeFileName = folder + "depths.qtc";
        // The database is the one writer of its folder: temporary files there are
        // left from writes the end of an earlier run cut short.
        const std::size_t removed = zelvo::platform::removeTempFiles(toNativePath(folder), [](const std::string& name) {
            using zelvo::platform::isTempFileName;
            // These are the endings used by writeQTreeFile, createNewDepthFile and versionCheck,
            // in that order; a new kind of temporary file has to be added here to be cleared.
            return isTempFileName(name, "~depths", ".qtc") || isTempFileName(name, "~depths", ".dat") ||
                   isTempFileName(name, "~depths", ".tmp");
        });
        if (removed > 0)
            log("DepthDB::initialize", "temporary files of unfinished writes removed: " + std::to_string(removed));
    }
    initializeDBFiles();
}

void DepthDB::initializeDBFiles() {
    // Comes before the cache is looked at, because an upgrade moves the records and removes the
    // cache that described their old places.
    versionCheck();
    Lock lock(dbLock);
    readFromRegistry();
    if (depthFileName.empty() || !fileExists(depthFileName)) return;
    if (fileExists(qTreeFileName)) {
        bool read = false;
        try {
            // A false result means that the cache could not be opened, an exception that its
            // content is damaged. Only the damage is shown to the user, but both lead to a
            // rebuild.
            read = readQTreeFile();
        } catch (const ZelvoCException&) {
            zelvo::platform::messageBox(languageText("str_DEPTHDB_QTC_FILE_ERROR"),
                                        languageText("str_ERROR_MSG_TITLE"),
                                        zelvo::platform::MB_ICONSTOP | zelvo::platform::MB_TASKMODAL |
                                            zelvo::platform::MB_OK);
        }
        // A cache that could not be read is rebuilt like a damaged one.
        if (!read)
            recreateQTreeFile();
        else
            // The cache holds no positions; learning them now keeps the first
            // zoomed-in view of a dense area as quick as the later ones.
            learnAllPositionKeys();
    } else {
        recreateQTreeFile();
    }
}

bool DepthDB::createNewDepthFile() {
    Lock lock(dbLock);
    // Only a file that holds no record may be replaced: a missing one, or one
    // shorter than its version (an interrupted creation).
    bool replace = false;
    if (pathExists(depthFileName)) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(toNativePath(depthFileName), ec);
        // A link to nowhere ends up here as well: pathExists sees the link, while file_size
        // follows it and fails. From 4 bytes on, the file has a version and may hold records, so
        // it is not replaced.
        if (ec || size >= 4) {
            log("DepthDB::createNewDepthFile", "error, could not create depth file: " + depthFileName);
            return false;
        }
        replace = true;
    }
    try {
        zelvo::platform::TempFile temp(folderOfPath(depthFileName), "~depths", ".dat");
        const std::int32_t version = CurrentDepthFileVersion;
        // The new file consists of the version alone, as 4 bytes in the machine's own byte order.
        std::string header(reinterpret_cast<const char*>(&version), 4);
        if (temp.write(header) && temp.commitTo(toNativePath(depthFileName), nullptr, replace)) return true;
    } catch (const std::system_error&) {
    }
    log("DepthDB::createNewDepthFile", "error, could not create depth file: " + depthFileName);
    return false;
}

// Makes sure that a depth file exists and converts version 1. It returns nothing: after a failure
// the file is left as found and the later steps meet the same problem when they open it.
void DepthDB::versionCheck() {
    Lock lock(dbLock);
    if (depthFileName.empty()) return;
    if (!fileExists(depthFileName)) {
        if (pathExists(depthFileName) && getFileSize(depthFileName) >= 4) {
            // It is there but cannot be read: it is left as it is, never replaced.
            log("DepthDB::versionCheck", "error, could not open depth file: " + depthFileName);
            return;
        }
        createNewDepthFile();
    } else if (getFileSize(depthFileName) < 4) {
        createNewDepthFile();
    }
    // Opened afresh whether the file was there or has just been created, so a failed creation also
    // ends here with a log entry.
    FileHandle file(depthFileName, O_RDONLY);
    std::int32_t version = 0;
    if (!file.isOpen() || !file.readVersion(version)) {
        log("DepthDB::versionCheck", "error, could not open depth file: " + depthFileName);
        return;
    }
    if (version != 1) return;

    // Version 1: the valid records are copied into a version-2 file beside it,
    // which then takes its place; until then the old file stays untouched.
    std::unique_ptr<zelvo::platform::TempFile> temp;
    try {
        temp = std::make_unique<zelvo::platform::TempFile>(folderOfPath(depthFileName), "~depths", ".tmp");
    } catch (const std::system_error&) {
        log("DepthDB::versionCheck", "error, could not open temporary depth file: " + folderOfPath(depthFileName));
        return;
    }
    const long long size = file.size();
    ScanProgress progress(languageText("str_USERMAPDLG_UPGRADING_DEPTH_DB_TITLE"), size);
    std::string out;
    const std::int32_t newVersion = CurrentDepthFileVersion;
    // The version heads the output buffer, so the first write puts it in front of the records.
    out.append(reinterpret_cast<const char*>(&newVersion), 4);
    RecordScanner scanner(file, 1, size);
    std::int32_t offset = 0;
    DepthRecord record;
    bool ok = true;
    unsigned char bytes[28];
    while (ok && scanner.next(offset, record)) {
        // An invalid record is left out and the later ones close the gap: if the third is dropped,
        // the fourth takes its place. Old offsets therefore mean nothing in the new file.
        if (record.isValid()) {
            record.encode(bytes, CurrentDepthFileVersion);
            out.append(reinterpret_cast<const char*>(bytes), DepthRecord::fileSize(CurrentDepthFileVersion));
        }
        // Written out in portions of about 1 MiB, so memory use does not grow with the size of the
        // depth file.
        if (out.size() >= (1u << 20)) {
            ok = temp->write(out);
            out.clear();
        }
        progress.update(scanner.position());
    }
    // A read error spoils the whole upgrade, since committing would lose the records not yet
    // reached. A partial record at the end is merely logged, as it holds no complete sounding.
    if (scanner.failed()) ok = false;
    if (scanner.trailingBytes() > 0)
        log("DepthDB::versionCheck", "partial record at the end of the depth file left out: " + depthFileName);
    ok = ok && temp->write(out);
    file.close();
    std::string error;
    if (!ok || !temp->commitTo(toNativePath(depthFileName), &error)) {
        log("DepthDB::versionCheck", "error, could not upgrade depth file: " + depthFileName + " " + error);
        progress.finish();
        return;
    }
    // The records moved: an index cached for the old file no longer fits.
    removeQTreeFile();
    progress.finish();
}

// Returns false when the cache cannot be opened and throws when its content cannot be read;
// initializeDBFiles handles the two differently. In both cases the tree is left empty and
// indexReady false.
bool DepthDB::readQTreeFile() {
    Lock lock(dbLock);
    const long long size = getFileSize(qTreeFileName);
    ScanProgress progress(languageText("str_READING_DEPTH_DB"), size);
    root = newRoot();
    indexReady = false;
    std::FILE* file = std::fopen(toNativePath(qTreeFileName).c_str(), "rb");
    if (!file) {
        log("DepthDB::readQTreeFile", "can not open file: " + qTreeFileName);
        return false;
    }
    // Lives until after fclose on both ways out, as the stream reads through it.
    std::vector<char> buffer(1u << 20);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
    try {
        std::int32_t version = 0;
        if (std::fread(&version, 4, 1, file) != 1)
            throw ZelvoCException(__FILE__, "QTreeCell::read", __LINE__, "fatal error in depth db quad tree index file.");
        root->read(file, version, [&](long position) { progress.update(position); });
    } catch (...) {
        std::fclose(file);
        // The partly read tree is abandoned.
        root = newRoot();
        throw;
    }
    std::fclose(file);
    indexReady = true;
    return true;
}

// Builds the tree from one pass over the depth file and then saves it as the cache. False can mean
// that only the saving failed, in which case the tree in memory is complete and usable.
bool DepthDB::recreateQTreeFile() {
    Lock lock(dbLock);
    FileHandle file(depthFileName, O_RDONLY);
    std::int32_t version = 0;
    if (!file.isOpen() || !file.readVersion(version)) {
        log("DepthDB::recreateQTreeFile", "depth file can not be opened: " + depthFileName);
        return false;
    }
    // Replaced only once the depth file is open and its version read, so a failure above keeps the
    // tree there was.
    root = newRoot();
    indexReady = false;
    const long long size = file.size();
    ScanProgress progress(languageText("str_USERMAPDLG_INITIALIZING_DEPTH_DB_TITLE"), size);
    RecordScanner scanner(file, version, size);
    std::int32_t offset = 0;
    DepthRecord record;
    while (scanner.next(offset, record)) {
        // Records outside the depth range or without an indexable position stay in the file but
        // get no entry in the tree.
        if (isDepthInRange(record.depth) && depthfile::isIndexablePosition(record.latitude, record.longitude))
            root->insert(record.latitude, record.longitude, record.depth, offset);
        progress.update(scanner.position());
    }
    // The tree now holds just the records before the error. As indexReady stays false, it is not
    // written as a cache that would pass for complete.
    if (scanner.failed()) {
        log("DepthDB::recreateQTreeFile", "depth file can not be opened: " + depthFileName);
        return false;
    }
    if (scanner.trailingBytes() > 0)
        log("DepthDB::recreateQTreeFile", "partial record at the end of the depth file left out: " + depthFileName);
    file.close();
    root->sortLeavesSpatially();
    // Set before the cache is written: if that write fails, the destructor sees a complete index
    // without a cache file and tries once more.
    indexReady = true;
    if (!writeQTreeFile()) {
        log("DepthDB::recreateQTreeFile", "depth file can not be opened: " + qTreeFileName);
        return false;
    }
    progress.finish();
    writeDebugOutput("qTree nodes  = " + std::to_string(root->countNodes()) + "\n" +
                     "qTree leaves = " + std::to_string(root->countLeaves()) + "\n");
    writeDebugOutput("\n");
    return true;
}

DepthDB::~DepthDB() {
    Lock lock(dbLock);
    writeToRegistry();
    // The cache is missing here after an edit or a failed write. One that is present was not
    // touched by an edit and is left alone.
    if (!qTreeFileName.empty() && root && indexReady && !pathExists(qTreeFileName)) {
        if (!writeQTreeFile()) log("DepthDB::~DepthDB", "depth file can not be opened: " + qTreeFileName);
    }
    root.reset();
    indexReady = false;
}

bool DepthDB::addDepth(const DepthRecord& record) {
    return addDepths(std::vector<DepthRecord>{record});
}

// Appends a batch with one write and then indexes it. The result is true only if every record was
// stored; false can come back although part of the batch is in the file.
bool DepthDB::addDepths(const std::vector<DepthRecord>& records) {
    Lock lock(dbLock);
    // An old cache would lack the new records, and the next start would load it without noticing.
    removeQTreeFile();
    FileHandle file(depthFileName, O_RDWR);
    std::int32_t version = 0;
    if (!file.isOpen() || !file.readVersion(version)) {
        log("DepthDB::addDepths", "error, could not open depth file: " + depthFileName);
        return false;
    }
    const std::size_t recordSize = DepthRecord::fileSize(version);
    const long long size = file.size();
    // Normally the end of the file. After a cut-off append it is the end of the last whole record:
    // with 28-byte records and a size of 70, that is 4 + 2 * 28 = 60, and the 10 stray bytes are
    // overwritten.
    const long long start = depthfile::appendPosition(size, version);
    if (size >= 0 && start != size)
        log("DepthDB::addDepths", "partial record at the end of the depth file replaced: " + depthFileName);

    // Pointers into the caller's vector, which stays unchanged during the call; they spare a copy
    // of each record.
    std::vector<const DepthRecord*> stored;
    stored.reserve(records.size());
    bool allStored = true;
    for (const DepthRecord& record : records) {
        if (isStorable(record))
            stored.push_back(&record);
        else
            allStored = false;
    }
    if (!allStored)
        log("DepthDB::addDepths", "soundings without a usable position or depth were not stored: " +
                                      std::to_string(records.size() - stored.size()));
    // An empty batch counts as success, a batch of nothing but unusable soundings as failure.
    if (stored.empty()) return allStored;
    // The tree keeps offsets as 32-bit signed integers, so the file may not grow past 2147483647
    // bytes. The whole batch is refused, not just the part beyond the limit.
    if (start + static_cast<long long>(stored.size() * recordSize) > static_cast<long long>(INT_MAX)) {
        log("DepthDB::addDepths", "error, the depth file is full: " + depthFileName);
        return false;
    }

    std::vector<unsigned char> bytes(stored.size() * recordSize);
    for (std::size_t i = 0; i < stored.size(); ++i) stored[i]->encode(bytes.data() + i * recordSize, version);
    const std::size_t written = file.writeAt(bytes.data(), bytes.size(), start);
    const bool closed = file.close();
    // Only records that reached the file are indexed.
    const std::size_t whole = written / recordSize;
    for (std::size_t i = 0; i < whole; ++i) {
        const DepthRecord& r = *stored[i];
        root->insert(r.latitude, r.longitude, r.depth, static_cast<std::int32_t>(start + static_cast<long long>(i * recordSize)));
    }
    if (written != bytes.size() || !closed) {
        log("DepthDB::addDepths", "error, could not write depth file: " + depthFileName);
        return false;
    }
    return allStored;
}

void DepthDB::getFileOffsets(const GeoPosRect& rect, std::vector<std::int32_t>& offsets) {
    Lock lock(dbLock);
    root->getOffsetsInRect(rect, offsets);
}

// Opens the file anew for each call, so it suits single lookups. The caller's record is changed
// only on success.
bool DepthDB::getDepthDBData(DepthRecord& record, std::int32_t offset) {
    Lock lock(dbLock);
    std::string path;
    if (!currentDepthFileName(path)) return false;
    FileHandle file(path, O_RDONLY);
    std::int32_t version = 0;
    if (!file.isOpen() || !file.readVersion(version)) return false;
    RecordReader reader(file, version, file.size());
    DepthRecord read;
    if (!reader.read(offset, read)) return false;
    record = read;
    return true;
}

// Overwrites the depth where the record lies, then corrects the tree. The file comes first, so a
// failed write leaves the tree in step with the former depth.
bool DepthDB::updateDepth(std::int32_t offset, double newDepth) {
    Lock lock(dbLock);
    if (!std::isfinite(newDepth)) return false;
    EditFile edit;
    if (!openForEdit(edit, "DepthDB::updateDepth")) return false;
    RecordReader reader(edit.file, edit.version, edit.size);
    DepthRecord record;
    if (!reader.read(offset, record)) return false;
    const DepthRecord old = record;
    if (!rewriteDepth(edit.file, edit.version, reader, offset, record, newDepth)) {
        log("DepthDB::updateDepth", "error, could not write depth file: " + depthFileName);
        return false;
    }
    // The index follows: the old depth leaves its statistics, the new one enters.
    root->removeDepth(old.latitude, old.longitude, old.depth);
    if (depthfile::isIndexablePosition(record.latitude, record.longitude))
        root->reinsert(record.latitude, record.longitude, record.depth, offset);
    return true;
}

// Handles each offset on its own: one that cannot be read or written is passed over and the rest
// are still deleted.
void DepthDB::deleteDepths(const std::vector<std::int32_t>& offsets) {
    Lock lock(dbLock);
    EditFile edit;
    if (!openForEdit(edit, "DepthDB::deleteDepths")) return;
    RecordReader reader(edit.file, edit.version, edit.size);
    for (const std::int32_t offset : offsets) {
        DepthRecord record;
        if (!reader.read(offset, record)) continue;
        const DepthRecord old = record;
        if (!rewriteDepth(edit.file, edit.version, reader, offset, record, DeletedDepth)) {
            log("DepthDB::deleteDepths", "error, could not write depth file: " + depthFileName);
            continue;
        }
        root->removeDepth(old.latitude, old.longitude, old.depth);
    }
}

void DepthDB::deleteDepths(const GeoPosPolygon& area) {
    deleteInArea(*this, area, [](const DepthRecord&) { return true; }, "DepthDB::deleteDepths");
}

// Deletes what lies between the bounds and keeps the bounds themselves: with lower 10 and upper
// 20, a depth of 15 goes while 10 and 20 stay.
void DepthDB::filterDepths(const GeoPosPolygon& area, double upper, double lower) {
    deleteInArea(*this, area, [&](const DepthRecord& r) { return lower < r.depth && r.depth < upper; },
                 "DepthDB::filterDepths");
}

// Fills a grid from the records themselves, reading only those that the position keys place near
// the rectangle. The result is not null: without leaves or a readable file the grid comes back
// empty.
std::unique_ptr<DepthCell> DepthDB::createDepthCell(int binsPerSide, const GeoPosRect& rect) {
    Lock lock(dbLock);
    const double south = rect.getBottomRight().getLat();
    const double west = rect.getTopLeft().getLon();
    auto cell = std::make_unique<DepthCell>(binsPerSide, south, west, rect.getTopLeft().getLat() - south,
                                            rect.getBottomRight().getLon() - west);
    std::vector<QTreeCell*> leaves;
    root->getLeavesInRect(rect, leaves);
    if (leaves.empty()) return cell;
    FileHandle file(depthFileName, O_RDONLY);
    std::int32_t version = 0;
    if (!file.isOpen() || !file.readVersion(version)) return cell;
    RecordReader reader(file, version, file.size());

    // Only records whose position key lies in the grid can land in it; the key
    // range is widened by one step so that rounding never drops a record.
    const double latLow = std::min(cell->south, cell->north);
    const double latHigh = std::max(cell->south, cell->north);
    const double lonLow = std::min(cell->west, cell->east);
    const double lonHigh = std::max(cell->west, cell->east);
    DepthRecord record;
    std::vector<std::int32_t> inView;
    for (QTreeCell* leaf : leaves) {
        if (!leaf->positionKeysKnown()) learnPositionKeys(*leaf, file, version, reader);
        // Without keys, or with an edge that is not finite, nothing can be preselected. All
        // records of the leaf are then read and addDepth turns away those outside the grid.
        if (!leaf->positionKeysKnown() || !std::isfinite(latLow + latHigh + lonLow + lonHigh)) {
            for (const std::int32_t offset : leaf->offsets)
                if (reader.read(offset, record)) cell->addDepth(record);
            continue;
        }
        // Widens keys 100 to 200 into 99 to 201. The tests at the ends matter because the keys are
        // unsigned: 0 - 1 would wrap to a huge value and select nothing, and 65535 is kept as the
        // top.
        const std::uint32_t yLow = leaf->latitudeKey(latLow) > 0 ? leaf->latitudeKey(latLow) - 1 : 0;
        const std::uint32_t yHigh = std::min<std::uint32_t>(leaf->latitudeKey(latHigh) + 1, 65535);
        const std::uint32_t xLow = leaf->longitudeKey(lonLow) > 0 ? leaf->longitudeKey(lonLow) - 1 : 0;
        const std::uint32_t xHigh = std::min<std::uint32_t>(leaf->longitudeKey(lonHigh) + 1, 65535);
        inView.clear();
        leaf->offsetsInKeyRange(yLow, yHigh, xLow, xHigh, inView);
        // In file order the reads run forwards through the file.
        std::sort(inView.begin(), inView.end());
        // The widened range may let in records just outside the rectangle; addDepth checks the
        // exact position and drops them.
        for (const std::int32_t offset : inView)
            if (reader.read(offset, record)) cell->addDepth(record);
    }
    return cell;
}

// Fills the same kind of grid from averages held in the tree, without opening the depth file here.
// The grid's bins then average averages instead of single soundings.
std::unique_ptr<DepthCell> DepthDB::createDepthCellFromQTree(int binsPerSide, const GeoPosRect& rect, int level) {
    Lock lock(dbLock);
    const double south = rect.getBottomRight().getLat();
    const double west = rect.getTopLeft().getLon();
    auto cell = std::make_unique<DepthCell>(binsPerSide, south, west, rect.getTopLeft().getLat() - south,
                                            rect.getBottomRight().getLon() - west);
    root->addAveragesToDepthCell(rect, level, *cell);
    return cell;
}

void DepthDB::paintCoverage(const GeoPosRect& viewRect, QPainter& painter, const DepthChartView& view) {
    Lock lock(dbLock);
    // The state is saved because the tree draws with the coverage pen and brush; the caller gets
    // its own back.
    painter.save();
    root->paintCoverage(viewRect, painter, getCoveragePen(), getCoverageBrush(), view);
    painter.restore();
}
