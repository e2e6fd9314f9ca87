/*
 * Reads a polygon shapefile into memory and paints its shapes. The constructor runs readShapeFile,
 * which checks the size, reads the header and hands the open file to readPolygonZ; that order
 * matters, because the records are bounded by the size and the header's length.
 */
#include "Esri/ESRIFile.h"

#include "Exceptions/Logger.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/ByteValues.h"
#include "Utility/FileUtility.h"

#include <algorithm>
#include <utility>

namespace {

// Lets unique_ptr close the file on every way out of readShapeFile; a null pointer never reaches
// it.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

ESRIFile::ESRIFile(std::string filePath) : path(std::move(filePath)) { readCompletely = readShapeFile(); }

bool ESRIFile::readShapeFile() {
    const std::filesystem::path native = toNativePath(path);
    std::uintmax_t size = 0;
    switch (regularFileWithin(native, MaxFileSize, size)) {
    case FileReadStatus::Read: break;
    case FileReadStatus::Missing:
        ZELVO_LOG("ESRIFile::readShapeFile", "error, file doesn't exist: " + path);
        return false;
    case FileReadStatus::NotRegularFile:
        ZELVO_LOG("ESRIFile::readShapeFile", "error, file is not a regular file: " + path);
        return false;
    case FileReadStatus::TooLarge:
        ZELVO_LOG("ESRIFile::readShapeFile",
                  "error, file is larger than " + std::to_string(MaxFileSize) + " bytes, it is not read: " + path);
        return false;
    case FileReadStatus::Unreadable:
        ZELVO_LOG("ESRIFile::readShapeFile", "error, couldn't open file: " + path);
        return false;
    }
    // Kept for readPolygonZ, which never reads records past the real size.
    fileSize = size;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(native.c_str(), "rb"));
    if (!file) {
        ZELVO_LOG("ESRIFile::readShapeFile", "error, couldn't open file: " + path);
        return false;
    }
    if (!readHeader(file.get())) {
        ZELVO_LOG("ESRIFile::readShapeFile", "error, file is shorter than a shapefile header: " + path);
        return false;
    }
    if (header.shapeType == PolygonZType) return readPolygonZ(file.get());
    ZELVO_LOG("ESRIFile::readShapeFile", "error, unknown header.shapeType: " + std::to_string(header.shapeType));
    ZELVO_LOG("ESRIFile::readShapeFile", "                           file: " + path);
    // Another shape type is logged but is no failure; shapes gains nothing.
    return true;
}

bool ESRIFile::readHeader(std::FILE* file) {
    if (!file) return false;
    std::uint8_t bytes[HeaderSize];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    header.fileCode = bigEndianValueAt<std::int32_t>(bytes, 0);
    for (std::size_t i = 0; i < 5; ++i) header.unused[i] = valueAt<std::int32_t>(bytes, 4 + 4 * i);
    header.fileLength = bigEndianValueAt<std::int32_t>(bytes, 24);
    header.version = valueAt<std::int32_t>(bytes, 28);
    header.shapeType = valueAt<std::int32_t>(bytes, 32);
    double* bounds[] = {&header.xMin, &header.yMin, &header.xMax, &header.yMax,
                        &header.zMin, &header.zMax, &header.mMin, &header.mMax};
    // The eight doubles start at byte 36, the last at 36 + 8 * 7 = 92, and so end exactly at
    // HeaderSize.
    for (std::size_t i = 0; i < 8; ++i) *bounds[i] = valueAt<double>(bytes, 36 + 8 * i);
    return true;
}

// Needs readHeader to have run on the same file: it uses header.fileLength and expects the file to
// stand at byte 100.
bool ESRIFile::readPolygonZ(std::FILE* file) {
    // The length counts 16-bit words: 50 gives 100 bytes, a header without records, while 49 gives
    // 98 and is refused. A negative length becomes 0 before the cast, which would otherwise turn
    // it into a huge number; widening before doubling avoids overflow.
    const std::uint64_t declared = 2 * static_cast<std::uint64_t>(std::max(header.fileLength, 0));
    if (declared < HeaderSize) {
        ZELVO_LOG("ESRIFile::readPolygonZ", "error, the header gives a file length of " + std::to_string(declared) +
                                                " bytes, less than the header itself: " + path);
        return false;
    }
    // A download cut short ends before its declared length; bytes beyond it
    // belong to no record.
    const std::uint64_t end = std::min(fileSize, declared);
    // The position is counted here: asking the file costs a call per record.
    std::uint64_t position = HeaderSize;
    int records = 0;
    int failures = 0;
    // The loop relies on read moving position forward, also when a record fails; were it left
    // unchanged, the loop would not end.
    while (position < end) {
        ++records;
        auto shape = std::make_unique<SHPPolygonZ>();
        // A failed record is dropped with its pointer, and the reading goes on with the next while
        // position is before end.
        if (shape->read(file, position, end)) shapes.push_back(std::move(shape));
        else ++failures;
    }
    if (failures == 0) return true;
    ZELVO_LOG("ESRIFile::readPolygonZ", "error reading SHPPolygonZ(s) from file: " + path);
    ZELVO_LOG("ESRIFile::readPolygonZ", "   total number of SHPPolygonZ in file: " + std::to_string(records));
    ZELVO_LOG("ESRIFile::readPolygonZ", "    SHPPolygonZ(s) that failed to read: " + std::to_string(failures));
    return false;
}

void ESRIFile::paint(QPainter& painter, const ShapeCoordinateConverter& converter, int factor,
                     const QBrush& furtherParts, const QBrush& firstPart) const {
    for (const auto& shape : shapes) shape->paint(painter, converter, factor, furtherParts, firstPart);
}
