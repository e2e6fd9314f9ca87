/*
 * Holds one elevation tile as a grid of 16-bit heights, row by row from the north-west corner, and
 * turns it into heights and shaded pictures. The constructor reads the file according to the tile
 * kind, sets up the grid and fills gaps; a tile whose content cannot be used has no samples,
 * answers height 0 and draws nothing. Drawing derives a reduction factor from the size on the
 * chart, takes the picture for that factor from memory or from a PNG next to the tile file,
 * renders it when needed, and paints it in latitude strips.
 */
#include "TerrainBase/TerrainDB.h"

#include "ColorGrades/ColorGradient.h"
#include "Esri/ESRIFile.h"
#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "TerrainBase/TerrainTileView.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/FileUtility.h"
#include "Utility/NumericHelpers.h"

#include <QPainter>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using zelvo::platform::RGB;

namespace {

constexpr COLORREF PlainLand = RGB(204, 255, 217);
// The fastest compression that still packs (zlib level 1).
constexpr int PngQuality = 80;

// The whole zlib stream of the packed bytes inflated into at most `limit`
// bytes; what arrived before a damaged part is kept. Empty when they hold no
// stream.
std::vector<std::uint8_t> inflateBytes(const std::string& packed, std::size_t limit) {
    // The buffer has its full size from the start and inflate is given no more room than that, so
    // data that would expand beyond the limit is cut off there.
    std::vector<std::uint8_t> out(limit);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    while (stream.avail_out > 0) {
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK) break; // end of stream, damaged data or no more input
    }
    // avail_out is the room left over: with a limit of 100 bytes and 30 left, 70 are kept.
    out.resize(out.size() - stream.avail_out);
    inflateEnd(&stream);
    return out;
}

// Converter results are pixels of a tile picture (at most 3601 a side); a
// coordinate far outside it, or none at all, is held at this distance, well
// inside what a painter takes, so it can never overflow the conversion.
constexpr double PixelLimit = 1 << 20;

int toPixel(double value) {
    // The comparisons are negated on purpose: NaN fails every comparison, so it ends here at the
    // lower limit instead of reaching the integer conversion.
    if (!(value > -PixelLimit)) return static_cast<int>(-PixelLimit);
    if (!(value < PixelLimit)) return static_cast<int>(PixelLimit);
    return static_cast<int>(std::trunc(value));
}

} // namespace

// Ten colours stand at tenths of the range and white at its top. For 0 to 1000 the step is 100, so
// the first colour is at 0, the last at 900 and white at 1000. Limits given in the wrong order are
// swapped.
ColorGradient TerrainDB::makeLandGradient(std::int16_t lo, std::int16_t hi) {
    if (lo > hi) std::swap(lo, hi);
    const double step = (hi - lo) * 0.1;
    const COLORREF colours[] = {RGB(204, 255, 217), RGB(153, 255, 166), RGB(128, 204, 115), RGB(77, 191, 77),
                                RGB(128, 153, 51),  RGB(255, 222, 154), RGB(255, 197, 127), RGB(237, 167, 101),
                                RGB(217, 146, 93),  RGB(115, 51, 51)};
    ColorGradient gradient;
    gradient.setColorStop(ColorStop(RGB(255, 255, 255), hi));
    for (int k = 9; k >= 0; --k) {
        const auto offset = static_cast<std::int16_t>(std::trunc(k * step));
        gradient.setColorStop(ColorStop(colours[k], static_cast<float>(lo + offset)));
    }
    return gradient;
}

// Adds the sea stops to the land gradient. Those at 0 and -0.1 make a sharp shoreline, since no
// whole-metre height lies between them; from there the blue darkens down to -10000.
ColorGradient TerrainDB::makeSeaGradient(std::int16_t lo, std::int16_t hi) {
    ColorGradient gradient = makeLandGradient(lo, hi);
    gradient.setColorStop(ColorStop(RGB(204, 255, 217), 0.0f));
    gradient.setColorStop(ColorStop(RGB(0, 0, 255), -0.1f));
    gradient.setColorStop(ColorStop(RGB(0, 0, 200), -100.0f));
    gradient.setColorStop(ColorStop(RGB(0, 0, 150), -200.0f));
    gradient.setColorStop(ColorStop(RGB(0, 0, 100), -1000.0f));
    gradient.setColorStop(ColorStop(RGB(0, 0, 75), -4000.0f));
    gradient.setColorStop(ColorStop(RGB(0, 0, 50), -10000.0f));
    return gradient;
}

namespace {

// Brighter where the sample stands below its north-west neighbours, darker
// where it stands above them: 4 per neighbour, clamped to the byte range.
QRgb shaded(COLORREF colour, int h) {
    // Three higher neighbours make h 3 and add 12 to each channel; a channel of 250 stops at 255
    // instead of wrapping round.
    auto channel = [h](int c) { return std::clamp(c + 4 * h, 0, 255); };
    return qRgb(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}

QRgb opaque(COLORREF colour) { return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

} // namespace

TerrainDB::TerrainDB(int tileKind, std::string tilePath, double n, double w, double s, double e)
    : kind(tileKind), path(std::move(tilePath)), north(n), west(w), south(s), east(e) {
    // A kind other than these two reads nothing and leaves the tile without samples.
    if (kind == GlobalTileKind) {
        readGlobalFile();
    } else if (kind == SrtmTileKind) {
        readLandBasedFile();
        findWaterBodies();
    }
}

TerrainDB::~TerrainDB() = default;

// The side of the grid follows from the file size alone: 2,884,802 bytes are 1201 x 1201 samples
// of two bytes, 25,934,402 bytes are 3601 x 3601. Other sizes give 0.
int TerrainDB::srtmSamplesOfFileSize(std::uintmax_t size) {
    for (const int side : {SrtmSamples, Srtm1Samples})
        if (size == 2ull * side * side) return side;
    return 0;
}

void TerrainDB::setGrid(int sampleCount, double degrees) {
    rows = columns = sampleCount;
    // SRTM samples lie on the tile's edges (1200 per degree); global samples
    // fill their cells (30 per degree).
    const double perDegree = (kind == SrtmTileKind ? sampleCount - 1 : sampleCount) / degrees;
    rowsPerDegree = columnsPerDegree = perDegree;
}

void TerrainDB::readLandBasedFile() {
    if (!fileExists(path))
        throw ZelvoCException(__FILE__, "TerrainDB::readLandBasedFile", __LINE__, "file doesn't exist, fileName = " + path);
    std::string bytes;
    const FileReadStatus read = readFileWithin(toNativePath(path), MaxSrtmFileSize, bytes);
    // A file that is too large is let through to the size report below, where its side becomes 0;
    // other read failures end here.
    if (read != FileReadStatus::Read && read != FileReadStatus::TooLarge) {
        ZELVO_LOG("TerrainDB::readLandBasedFile", "error, tile file " + fileReadProblem(read) + ": " + path);
        return;
    }
    const int side = read == FileReadStatus::Read ? srtmSamplesOfFileSize(bytes.size()) : 0;
    if (side == 0) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(toNativePath(path), error);
        ZELVO_LOG("TerrainDB::readLandBasedFile",
                  "error, tile file of " + (error ? std::string("unknown size") : std::to_string(size) + " bytes") +
                      " holds neither 1201 x 1201 nor 3601 x 3601 samples, it is not read: " + path);
        return;
    }
    setGrid(side, north - south);
    const std::size_t count = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    samples.resize(count);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // SRTM samples store the high byte first: FF F6 is -10.
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>((data[2 * i] << 8) | data[2 * i + 1]);
    // Has to run before the samples are used, or the void marker would enter interpolation and
    // colours as a real height.
    fillVoids();
}

void TerrainDB::readGlobalFile() {
    if (!fileExists(path))
        throw ZelvoCException(__FILE__, "TerrainDB::readGlobalFile", __LINE__, "file doesn't exist, fileName = " + path);
    const std::size_t count = static_cast<std::size_t>(GlobalSamples) * GlobalSamples;
    std::string packed;
    const FileReadStatus read = readFileWithin(toNativePath(path), MaxGlobalFileSize, packed);
    if (read != FileReadStatus::Read) {
        ZELVO_LOG("TerrainDB::readGlobalFile",
                  "error, tile file " + fileReadProblem(read, MaxGlobalFileSize) + ": " + path);
        return;
    }
    // The limit is exactly one full grid, so the loop below cannot write past the samples.
    const std::vector<std::uint8_t> bytes = inflateBytes(packed, count * 2);
    if (bytes.empty()) {
        ZELVO_LOG("TerrainDB::readGlobalFile", "error, tile file could not be inflated: " + path);
        return;
    }
    setGrid(GlobalSamples, north - south);
    // An odd last byte is half a sample and is dropped by the division.
    const std::size_t got = bytes.size() / 2;
    samples.assign(count, 0);
    long long sum = 0;
    for (std::size_t i = 0; i < got; ++i) {
        // Here the low byte comes first, the reverse of the SRTM files: F6 FF is -10.
        samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        sum += samples[i];
    }
    if (got < count) {
        // Global tiles have no void marker: only the samples the stream did not
        // supply are voids, and they take the mean of those it did.
        ZELVO_LOG("TerrainDB::readGlobalFile", "error, tile file holds " + std::to_string(got) + " of " +
                                                   std::to_string(count) + " samples: " + path);
        // A single inflated byte gives no whole sample, hence the test before dividing; the whole
        // grid is then 0.
        const auto mean = static_cast<std::int16_t>(got ? sum / static_cast<long long>(got) : 0);
        std::fill(samples.begin() + static_cast<std::ptrdiff_t>(got), samples.end(), mean);
    }
}

// Voids take the truncated mean of the valid samples: 10, 20 and a void give 15 in the gap. A tile
// of voids alone becomes 0 throughout.
void TerrainDB::fillVoids() {
    long long sum = 0;
    long long valid = 0;
    for (const std::int16_t s : samples)
        if (s != Void) {
            sum += s;
            ++valid;
        }
    const auto mean = static_cast<std::int16_t>(valid ? sum / valid : 0);
    std::replace(samples.begin(), samples.end(), Void, mean);
}

void TerrainDB::findWaterBodies() {
    char pattern[32];
    std::snprintf(pattern, sizeof pattern, "%c%03d%c%02d*.shp", west >= 0 ? 'e' : 'w',
                  static_cast<int>(std::abs(std::floor(west))), south >= 0 ? 'n' : 's',
                  static_cast<int>(std::abs(std::floor(south))));
    const std::vector<std::string> found = listFolderFiles(folderOf(path) + pattern, false, false);
    if (found.size() == 1) waterBodies = std::make_unique<ESRIFile>(found.front());
}

int TerrainDB::getElevation(double latitude, double longitude) const {
    if (samples.empty()) return 0;
    // Stopping at rows - 2 keeps row r + 1 inside the grid. On the southern edge of a 1201-row
    // tile r is 1199 and the fraction below becomes 1, which selects the last row.
    const int r = std::clamp(static_cast<int>(std::trunc((north - latitude) * rowsPerDegree)), 0, rows - 2);
    const int c = std::clamp(static_cast<int>(std::trunc((longitude - west) * columnsPerDegree)), 0, columns - 2);
    // The fractions below row r and east of column c, in samples. Written as
    // (north - latitude) x rows per degree - r rather than through degrees, so
    // a position on the southern or eastern edge lands exactly on the last row
    // or column.
    const double down = (north - latitude) * rowsPerDegree - r;
    const double across = (longitude - west) * columnsPerDegree - c;
    const int s00 = sample(r, c), s10 = sample(r + 1, c), s01 = sample(r, c + 1), s11 = sample(r + 1, c + 1);
    // Blends down the western and eastern sides first, then across. With 10 and 20 on the west, 30
    // and 40 on the east and a position in the middle, a is 15, b is 35 and the height 25.
    const auto a = static_cast<std::int16_t>(std::trunc(down * (s10 - s00) + s00));
    const auto b = static_cast<std::int16_t>(std::trunc(down * (s11 - s01) + s01));
    return static_cast<int>(std::trunc(across * (b - a) + a));
}

// Counts in columns of the full grid, before any reduction factor: half a degree east of the
// western edge is column 600 at 1200 columns per degree.
int TerrainDB::lonToColumn(double longitude) const { return toPixel((longitude - west) * columnsPerDegree); }

int TerrainDB::latToRow(double latitude) const { return toPixel((north - latitude) * rowsPerDegree); }

std::string TerrainDB::getCachedImageName(int factor) const {
    return pathWithoutExtension(path) + "-" + std::to_string(factor) + ".png";
}

// Whole division drops the remainder: 1201 samples at factor 4 make 300 pixels. draw and
// getTileImage rely on the same rounding.
QSize TerrainDB::pictureSize(int factor) const {
    factor = std::max(factor, 1);
    return QSize(columns / factor, rows / factor);
}

// Each pixel takes the one sample at its place times the factor; samples in between are skipped,
// not averaged. False means that there was nothing to render or that the file was not written.
bool TerrainDB::renderToPng(int factor) {
    if (factor < 1) factor = 1;
    const QSize size = pictureSize(factor);
    const int width = size.width(), height = size.height();
    if (samples.empty() || width <= 0 || height <= 0) return false;

    KernalSettings* settings = KernalSettings::getInstance();
    ColorGradient land = makeLandGradient(settings->getTbMinElevation(), settings->getTbMaxElevation());
    ColorGradient sea = makeSeaGradient(settings->getTbMinElevation(), settings->getTbMaxElevation());
    const bool srtm = kind == SrtmTileKind;

    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const int row = std::min(y * factor, rows - 1);
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int column = std::min(x * factor, columns - 1);
            const std::int16_t v = sample(row, column);
            // SRTM heights of 0 or less get the plain land colour, not a sea colour: water on
            // these tiles comes from the shapes painted further down.
            if (v <= 0 && srtm) {
                line[x] = opaque(PlainLand);
                continue;
            }
            const COLORREF colour = v > 0 ? land.getColor(v) : sea.getColor(v);
            int h = 0;
            // The first row and column have no north-west neighbours and stay unshaded. The
            // neighbours are adjacent samples of the full grid, whatever the factor.
            if (x >= 1 && y >= 1) {
                const std::int16_t neighbours[3] = {sample(row - 1, column - 1), sample(row - 1, column),
                                                    sample(row, column - 1)};
                // A higher neighbour counts +1, a lower one -1 and an equal one 0: around a sample
                // of 10, neighbours of 12, 10 and 9 cancel out.
                for (const std::int16_t n : neighbours) h += (n > v) - (n < v);
            }
            line[x] = h == 0 ? opaque(colour) : shaded(colour, h);
        }
    }

    if (waterBodies) {
        // Water is painted on a layer of its own that starts in the plain land colour. Making that
        // colour transparent afterwards leaves the blue areas, and the shaded land shows through
        // elsewhere.
        QImage water(width, height, QImage::Format_ARGB32);
        water.fill(QColor(204, 255, 217));
        {
            // The inner block ends this painter before the pixels of the layer are changed
            // directly.
            QPainter painter(&water);
            waterBodies->paint(painter, *this, factor, QBrush(QColor(204, 255, 217)), QBrush(QColor(0, 0, 255)));
        }
        APIUtility::setBitmapAlpha(water, PlainLand, 0);
        QPainter painter(&image);
        painter.drawImage(0, 0, water);
    }
    // The pictures are a cache read back at every draw: fast compression.
    return APIUtility::writePNGFile(image, getCachedImageName(factor), PngQuality);
}

QImage TerrainDB::renderAndLoad(int factor) {
    // Dropped first, so that a failed rendering cannot leave an outdated picture in memory.
    cachedImage = QImage();
    if (!renderToPng(factor)) return QImage();
    const std::string name = getCachedImageName(factor);
    std::error_code error;
    const auto time = std::filesystem::last_write_time(toNativePath(name), error);
    if (error) return QImage();
    // The picture is read back from the file and kept with the file's time, which lets the next
    // getTileImage call recognise it as current.
    cachedImage = loadBitmapFile(name);
    cachedFactor = factor;
    cachedTime = time;
    return cachedImage;
}

QImage TerrainDB::getTileImage(int factor) {
    const std::string name = getCachedImageName(factor);
    if (!fileExists(name)) return renderAndLoad(factor);
    std::error_code error;
    const auto time = std::filesystem::last_write_time(toNativePath(name), error);
    if (error) return QImage();
    // The picture in memory serves one factor and one state of the file; another factor or a newer
    // file time loads it again.
    if (cachedImage.isNull() || cachedFactor != factor || cachedTime != time) {
        cachedImage = loadBitmapFile(name);
        cachedFactor = factor;
        cachedTime = time;
        // A picture of another size was rendered from another reading of the
        // tile (an SRTM1 tile once read as SRTM3): it is rendered again.
        if (!cachedImage.isNull() && cachedImage.size() != pictureSize(factor)) return renderAndLoad(factor);
    }
    return cachedImage;
}

// Gives the smallest power of two that covers the reduction, at most 128: 1201 rows and columns on
// 200 x 200 pixels give d = 6 and so factor 8. Using powers of two limits a tile to eight
// different pictures.
int TerrainDB::factorForDrawnSize(int rowCount, int columnCount, int width, int height) {
    if (width <= 0 || height <= 0) return 128;
    const int d = std::max(rowCount / height, columnCount / width);
    int factor = 1;
    while (factor < 128 && d > factor) factor *= 2;
    return factor;
}

void TerrainDB::draw(QPainter& painter, const TerrainTileView& view) {
    const QPoint topLeft = view.latLon2Client(north, west);
    const QPoint bottomRight = view.latLon2Client(south, east);
    const int width = bottomRight.x() - topLeft.x();
    const int height = bottomRight.y() - topLeft.y();
    if (width <= 0 || height <= 0 || samples.empty()) return;

    const int factor = factorForDrawnSize(rows, columns, width, height);
    const QImage image = getTileImage(factor);
    if (image.isNull()) return;

    // Uses the row count of the reduced picture: at factor 4 a one-degree SRTM tile of 1201 rows
    // has 300, each 1/300 degree high.
    double degreesPerImageRow = (north - south) / (rows / factor);
    nudgeAwayFromZero(degreesPerImageRow);
    // Mercator rows spread out towards the poles, so stretching the picture in one piece would
    // misplace latitudes inside the tile. Each strip is stretched between its own two latitudes.
    const std::vector<std::pair<double, int>> strips = view.getLatitudeRows(north, south, 3);
    // Source rows are taken at their exact (fractional) place, so a tile drawn
    // larger than its picture leaves no gaps between strips.
    for (std::size_t i = 0; i + 1 < strips.size(); ++i) {
        // With 300 picture rows to the degree, a strip that begins 0.1 degree below the northern
        // edge starts at row 30.
        const double sourceTop = (north - strips[i].first) / degreesPerImageRow;
        const double sourceBottom = (north - strips[i + 1].first) / degreesPerImageRow;
        const QRectF source(0, sourceTop, image.width() - 1, sourceBottom - sourceTop);
        const QRectF target(topLeft.x(), strips[i].second, width, strips[i + 1].second - strips[i].second);
        // Two neighbouring latitudes can fall on the same client row, which leaves nothing to
        // paint.
        if (source.height() <= 0 || target.height() <= 0) continue;
        painter.drawImage(target, image, source);
    }
}
