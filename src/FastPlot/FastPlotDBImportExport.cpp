// A user map leaving the program and coming back as a plain folder, the points of
// a map as a semicolon-separated text file, and the diagnostic text of a map's
// files for the map-details view.
#include "FastPlot/FastPlotDB.h"

#include "FastPlot/FastPlotDBState.h"
#include "FastPlot/FastPlotFile.h"
#include "GuiUtility/APIUtility.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/FileUtility.h"
#include "Vector2D/LatLonText.h"
#include "platform/TempFile.h"

#include <ostream>

namespace {

// The callers append a file name or a pattern straight to the result, so it must end in a
// separator. Both kinds count: "maps\" comes back unchanged, "maps" becomes "maps/". An empty
// folder gives "/".
std::string withSeparator(const std::string& folder) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder;
    return folder + "/";
}

// Takes off a whole run of trailing separators, so "out//" becomes "out", but stops at one
// character so that a bare "/" is kept and not turned into an empty path.
std::string withoutSeparators(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

// A field of the text export. Fields that hold the separator, a double quote or
// a line break are put in double quotes, with every double quote doubled, so that
// every row keeps its four columns.
std::string textField(const std::string& text) {
    // Text without any of these characters goes out unchanged. Otherwise a;"b" becomes "a;""b""".
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Logs a failure and writes it, with the path, to the caller's stream.
void reportFailure(const char* function, std::ostream& out, const std::string& text, const std::string& path) {
    // Nothing is put between text and path, so each text has to bring its own ": " at the end.
    storeLog(function, text + path);
    out << text << path << std::endl;
}

void writeHeaderLines(std::ostream& out, const FastPlotFileHeader& header) {
    std::uint32_t needsCleaning = 0;
    // The word is put together from its four elements with the lowest one first in the file: the
    // loop starts at index 3 and shifts up by 8 bits each time. Elements 1, 2, 0, 0 give 2 * 256 +
    // 1 = 513.
    for (int i = 3; i >= 0; --i) needsCleaning = (needsCleaning << 8) | header.needsCleaningWord[static_cast<std::size_t>(i)];
    out << "Header information:" << std::endl;
    out << "version: " << header.version << std::endl;
    out << "nextAvail: " << header.nextAvail << std::endl;
    out << "needsCleaning: " << needsCleaning << std::endl;
    out << std::endl;
}

// Opens a data file and reads its header for a report; false (reported) when
// either fails.
FilePtr openForReport(const char* function, std::ostream& out, const std::string& path, FastPlotFileHeader& header) {
    FilePtr file = openFile(path, "rb");
    if (!file) {
        reportFailure(function, out, "error, could not open file: ", path);
        return nullptr;
    }
    // The callers start their RecordWalk on the returned file without a seek of their own, so the
    // header has to be read here before the file is handed over.
    if (!seekTo(file.get(), 0) || !readFileHeader(file.get(), header)) {
        reportFailure(function, out, "error, could not read header from: ", path);
        return nullptr;
    }
    return file;
}

// Ends a report of a file after its first MaxReportedRecords records: true
// while the walk may list another.
bool reportsAnother(std::FILE* file, std::int64_t listed, const RecordWalk& walk, std::ostream& out) {
    // Here listed counts the records already written, and the callers ask only after walk.next()
    // has found another one. A file with exactly MaxReportedRecords records therefore ends without
    // the message below.
    if (listed < FastPlotDB::MaxReportedRecords) return true;
    // With a length of 1000 and a position of 400 the message names 600 bytes. If the position
    // can't be had (negative), the whole length is named instead.
    const std::int64_t position = filePosition(file);
    out << "... only the first " << listed << " records are listed; the last "
        << (position >= 0 ? walk.length() - position : walk.length()) << " bytes of the file are not" << std::endl;
    return false;
}

} // namespace

// Checks the folder and the sizes first, then makes a new map, copies the files into it and syncs
// them. newMapName is filled before the copy, so only the return value tells whether the import
// succeeded.
bool FastPlotDB::importMap(const std::string& sourceFolderPath, const std::string& wantedMapName,
                           std::string& newMapName) {
    const char* const function = "FastPlotDB::importMap";
    if (!isFastPlotMapFolder(sourceFolderPath)) {
        storeLog(function, "error, this is not a FastPlot map: " + sourceFolderPath);
        return false;
    }
    FastPlotDBState& s = storeState();
    StoreLocks locks(s);
    // This one list serves the size check, the copy and the sync, so all three work on the same
    // set of files.
    const std::vector<std::string> files = listFolderFiles(withSeparator(sourceFolderPath) + "*.*", false, false);
    // What no map holds is refused before the new map is made, so nothing of it is left.
    std::uintmax_t total = 0;
    for (const std::string& file : files) {
        std::uintmax_t size = 0;
        // Each file has to pass on its own, as a regular file within MaxMapFileBytes, before its
        // size counts towards the total.
        const FileReadStatus found = regularFileWithin(toNativePath(file), MaxMapFileBytes, size);
        if (found != FileReadStatus::Read) {
            storeLog(function, "error, the map file " + file + " is " + fileReadProblem(found, MaxMapFileBytes) +
                                   ", the map is not imported");
            return false;
        }
        total += size;
    }
    // A total equal to the room still passes; one byte more is refused.
    if (const std::uintmax_t room = importRoom(toNativePath(s.baseFolder)); total > room) {
        storeLog(function, "error, the map's files take " + std::to_string(total) + " bytes, more than the " +
                               std::to_string(room) +
                               " bytes an import may take on the disk, the map is not imported: " + sourceFolderPath);
        return false;
    }
    // The path below is built from the name returned here, not from wantedMapName. An empty name
    // means that no map was made.
    newMapName = createNewMap(wantedMapName, 0);
    if (newMapName.empty()) {
        storeLog(function, "error, could not create a map for: " + sourceFolderPath);
        return false;
    }
    const std::string target = getMapFolderPath(newMapName);
    // The flags answer the shell's questions in advance and hide its progress window, so files
    // already in the new map's folder are overwritten without a prompt.
    if (copyFilesToFolder(files, target, FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_SILENT) != 0) {
        storeLog(function, "error, could not copy the map files into: " + target);
        return false;
    }
    // The imported map is the navigator's once its copies are on the disk.
    bool synced = zelvo::platform::syncFolder(toNativePath(target));
    // The call stands to the left of && so that it runs for each file even after an earlier sync
    // has failed; with synced first, the remaining files would be skipped.
    for (const std::string& file : files)
        synced = zelvo::platform::syncFileData(toNativePath(target) / toNativePath(file).filename()) && synced;
    if (!synced) {
        storeLog(function, "error, could not sync the imported map files to the disk: " + target);
        return false;
    }
    return true;
}

bool FastPlotDB::exportMap(const std::string& mapName, const std::string& destinationPath, std::string& folderName) {
    const char* const function = "FastPlotDB::exportMap";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    if (!directoryExists(destinationPath)) {
        storeLog(function, "error, destinationPath does not exist: " + destinationPath);
        return false;
    }
    // The folder gets a name not yet taken at the destination, so it can differ from mapName. That
    // is why the caller is told the name through folderName, which is set only on success.
    const std::string target = withoutSeparators(makeUniqueFolderPath(withSeparator(destinationPath) + mapName));
    std::vector<std::string> sources = listFolderFiles(getMapFolderPath(mapName) + "*.*", false, false);
    std::vector<std::string> destinations;
    // Source and destination are paired by index, so both lists must keep the same order and
    // length.
    for (const std::string& source : sources) destinations.push_back(target + "/" + fileNameOf(source));
    // The target folder isn't created in this method; FOF_NOCONFIRMMKDIR lets the copy create it
    // without asking.
    if (APIUtility::copyFiles(sources, destinations, FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR) != 0) {
        storeLog(function, "error, could not copy the map files to: " + target);
        return false;
    }
    folderName = fileNameOf(target);
    return true;
}

bool FastPlotDB::exportToText(const std::string& mapName, const std::string& textFilePath, std::ostream& errors) {
    const char* const function = "FastPlotDB::exportToText";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    // Binary mode keeps each "\n" a single byte; text mode would write CR LF on Windows. An
    // existing file at this path is emptied at once.
    FilePtr text = openFile(textFilePath, "wb");
    if (!text) {
        reportFailure(function, errors, "error, could not create and open file: ", textFilePath);
        return false;
    }
    const std::string path = getPointsFilePath(mapName);
    FilePtr points = openFile(path, "rb");
    if (!points) {
        reportFailure(function, errors, "error, could not open file: ", path);
        return false;
    }
    FastPlotFileHeader header;
    if (!seekTo(points.get(), 0) || !readFileHeader(points.get(), header)) {
        reportFailure(function, errors, "error, could not read header from: ", path);
        return false;
    }
    std::string contents = "position;type;text;note\n";
    bool ok = writeBytes(text.get(), contents.data(), contents.size());
    RecordWalk walk(points.get());
    // Testing ok first ends the walk at the first failed write.
    while (ok && walk.next()) {
        const FastPoint point(points.get());
        // Records with the id -1 are left out of the export, as extractDepths leaves them out of
        // the soundings.
        if (point.getId() == -1) continue;
        std::string note;
        // A noteId of -1 means the point has no note. When a note can't be read, whatever getNote
        // left in the string is dropped and the row goes out with an empty last column.
        if (point.attributes.noteId != -1 && !getNote(mapName, point.attributes.noteId, note)) note.clear();
        // Only the two free texts go through textField; the symbol is a plain number and needs no
        // quoting.
        const std::string row = formatLatLon(point.getLat(), point.getLon(), " ", 8) + ";" +
                                std::to_string(point.attributes.symbol) + ";" + textField(point.getText()) + ";" +
                                textField(note) + "\n";
        ok = writeBytes(text.get(), row.data(), row.size());
    }
    // The loop also ends when reading fails, which looks like the end of the file. Without this
    // test a shortened export would count as complete.
    if (std::ferror(points.get())) {
        reportFailure(function, errors, "error, could not read the points of: ", path);
        return false;
    }
    // Writes are buffered, so a full disk may show only when the file is finished; success is
    // reported only after that.
    if (!ok || !finishWriting(text)) {
        reportFailure(function, errors, "error, could not write the file: ", textFilePath);
        return false;
    }
    return true;
}

bool FastPlotDB::getDetailedLineReport(const std::string& mapName, std::ostream& out) {
    const char* const function = "FastPlotDB::getDetailedLineReport";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    out << std::endl << "Line info:" << std::endl << std::endl;
    FastPlotFileHeader header;
    FilePtr file = openForReport(function, out, getLinesFilePath(mapName), header);
    if (!file) return false;
    writeHeaderLines(out, header);
    out << "line id, number of points, N, W, S, E" << std::endl;
    const bool inRouteMap = isRouteMapName(mapName);
    RecordWalk walk(file.get());
    // walk.next() must come before reportsAnother, which relies on a further record having been
    // found.
    for (std::int64_t listed = 0; walk.next() && reportsAnother(file.get(), listed, walk, out); ++listed) {
        const FastLine line(file.get(), inRouteMap);
        const GeoPosRect rect = line.getBoundingRect();
        // The top left corner supplies N and W, the bottom right one S and E, in the order of the
        // heading above.
        out << line.getId() << ", " << line.getNumberOfPoints() << ", " << rect.getTopLeft().getLat() << ", "
            << rect.getTopLeft().getLon() << ", " << rect.getBottomRight().getLat() << ", "
            << rect.getBottomRight().getLon() << std::endl;
    }
    return true;
}

bool FastPlotDB::getDetailedPointsReport(const std::string& mapName, std::ostream& out) {
    const char* const function = "FastPlotDB::getDetailedPointsReport";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    out << std::endl << "Points info:" << std::endl << std::endl;
    FastPlotFileHeader header;
    FilePtr file = openForReport(function, out, getPointsFilePath(mapName), header);
    if (!file) return false;
    writeHeaderLines(out, header);
    out << "point id, lat, lon" << std::endl;
    RecordWalk walk(file.get());
    for (std::int64_t listed = 0; walk.next() && reportsAnother(file.get(), listed, walk, out); ++listed) {
        // Unlike the text export, this lists records with the id -1 too, so the report shows what
        // the file really holds.
        const FastPoint point(file.get());
        out << point.getId() << ", " << point.getLat() << ", " << point.getLon() << ", " << std::endl;
    }
    return true;
}

bool FastPlotDB::getDetailedNotesReport(const std::string&, std::ostream& out) {
    out << std::endl << "Notes info:" << std::endl << std::endl << "NOT IMPLEMENTED YET!" << std::endl << std::endl;
    return true;
}

bool FastPlotDB::getMapDetailsText(const std::string& mapName, std::ostream& out) {
    out << "Map details for \"" << mapName << "\"" << std::endl;
    // Each result is kept in a variable so that all three reports are written even if an earlier
    // one fails; calls chained with && would stop at the first false. No lock is held across them,
    // as the line and points reports each take dataLock themselves.
    const bool lines = getDetailedLineReport(mapName, out);
    const bool points = getDetailedPointsReport(mapName, out);
    const bool notes = getDetailedNotesReport(mapName, out);
    return lines && points && notes;
}
