/*
 * Sets up the CM93 engine and keeps one engine map for the current centre, scale and screen.
 * Dictionary, presentation and database are opened in that order; a change of centre, scale or
 * palette column then replaces the map. Conversions between pixels and positions go through the
 * map, or through a plain Mercator projection while there is none. The palette file is read once
 * into a table of four colour columns, from which the engine's 256 entries are filled.
 */
#include "CM93e2/CM93e2Viewer.h"

#include "Exceptions/Logger.h"
#include "PresLib/PresLib.h"
#include "Utility/FileUtility.h"
#include "Utility/ProfileFile.h"
#include "Vector2D/GeoPos.h"
#include "platform/ScreenMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The engine divides the full circle into 2^32 units, so 1073741824 units are 90 degrees.
constexpr double kDegreesPerUnit = 360.0 / 4294967296.0;

// Swaps red and blue and makes the colour opaque: 0x00102030 (blue 10, green 20, red 30 in hex)
// becomes 0xFF302010.
std::uint32_t toQRgb(std::uint32_t colorRef) {
    const std::uint32_t r = colorRef & 0xFFu;
    const std::uint32_t g = (colorRef >> 8) & 0xFFu;
    const std::uint32_t b = (colorRef >> 16) & 0xFFu;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// A key of the palette section counts when it is wholly a decimal number 0..255.
int colourNumber(const std::string& key) {
    // The limit of three characters also keeps std::stoi from overflowing. "007" counts as 7,
    // "256" gives -1.
    if (key.empty() || key.size() > 3) return -1;
    for (char c : key)
        if (c < '0' || c > '9') return -1;
    const int number = std::stoi(key);
    return number <= 255 ? number : -1;
}

std::string withSeparator(const std::string& folder) {
    // An empty folder stays empty; adding a slash would turn it into the root folder.
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder;
    return folder + "/";
}

} // namespace

std::string cm93BandLetter(std::uint32_t band) {
    // Runs parallel to CM93ScaleBands: same order, and at least as many letters as bands, or the
    // loop reads past the end.
    static const char* const letters[] = {"W", "A", "B", "C", "D", "E", "F", "G"};
    for (std::size_t i = 0; i < CM93ScaleBands.size(); ++i)
        if (CM93ScaleBands[i] == band) return letters[i];
    return "-unknown-";
}

std::uint32_t cm93BandForScale(double scale) {
    // The band is chosen for one and a half times the scale: 15000 gives 22500 and so band 20000,
    // while 13000 gives 19500 and band 7500. The product must fit 32 unsigned bits; setScale
    // clamps before calling.
    const auto n = static_cast<std::uint32_t>(scale * 1.5);
    if (n < 20000) return 7500;
    if (n < 50000) return 20000;
    if (n < 100000) return 50000;
    if (n < 200000) return 100000;
    if (n < 1000000) return 200000;
    if (n < 3000000) return 1000000;
    if (n < 20000000) return 3000000;
    return 20000000;
}

CM93e2Viewer::CM93e2Viewer(cm93::Engine& chartEngine)
    : engine(chartEngine), centre{cm93::deg2nrm(8.22), cm93::deg2nrm(56.7)} {}

CM93e2Viewer::~CM93e2Viewer() {
    palette.reset();
    colourTable.clear();
    colourCount = -1;
    // Released from the dependent to what it was built on: the map before the database, the
    // database before its dictionary, the dictionary before the presentation set in it.
    map.reset();
    database.reset();
    dictionary.reset();
    presentation.reset();
    lightSectors.clear();
}

// The folder checks come first so that a missing folder gets its own code before the engine is
// touched. A failure while opening releases what was opened before, which leaves no database and
// therefore no map. Code 8 comes later, when engine and map already exist, and leaves both in
// place.
int CM93e2Viewer::createEngine(const std::string& system, const std::string& maps, const std::string& attr) {
    systemFolder = system;
    mapsFolder = maps;
    attrFolder = attr;
    if (!directoryExists(attrFolder)) return 2;
    if (!directoryExists(mapsFolder)) return 3;
    if (!directoryExists(systemFolder)) return 4;
    try {
        dictionary = engine.openDictionary("Cm93 Dictionary", attrFolder);
    } catch (...) {
        dictionary.reset();
        return 5;
    }
    try {
        presentation = engine.openPresentation(*dictionary, "INT1Pres", attrFolder);
    } catch (...) {
        presentation.reset();
        dictionary.reset();
        return 6;
    }
    try {
        dictionary->setPresentation(*presentation);
    } catch (...) {
        dictionary.reset();
        presentation.reset();
        return 9;
    }
    try {
        database = engine.openDatabase(*dictionary, mapsFolder, 4194304u, systemFolder);
    } catch (...) {
        database.reset();
        dictionary.reset();
        presentation.reset();
        return 10;
    }
    // A null database counts as a failure just like an exception.
    if (!database) {
        dictionary.reset();
        presentation.reset();
        return 10;
    }
    createMap();
    if (const int result = readPaletteFile(systemFolder); result != 0) return result;
    setPaletteColumn(0);
    return 0;
}

// Takes effect with the next createMap().
void CM93e2Viewer::setScreenSize(int widthMm, int heightMm) {
    screenWidthMm = widthMm;
    screenHeightMm = heightMm;
}

void CM93e2Viewer::setClientRect(int left, int top, int right, int bottom) {
    clientLeft = left;
    clientTop = top;
    clientRight = right;
    clientBottom = bottom;
}

void CM93e2Viewer::setCentre(double latitude, double longitude) {
    centre.y = cm93::deg2nrm(latitude);
    centre.x = cm93::deg2nrm(longitude);
    createMap();
}

void CM93e2Viewer::setScale(double value) {
    // Clamped first, so that band and map are both made from the scale really used.
    scale = std::clamp(value, MinimumScale, MaximumScale);
    band = cm93BandForScale(scale);
    createMap();
}

void CM93e2Viewer::createMap() {
    map.reset();
    const zelvo::platform::ScreenPixels pixels = zelvo::platform::primaryScreenPixels();
    // Pixels per metre, cut to a whole number: 1920 pixels over 480 mm give 4000. Worked out even
    // without a database, because fallbackProjection() needs it.
    dotsPerMetreX = static_cast<int>(pixels.width / PresLib::usableScreenMm(screenWidthMm, pixels.width) * 1000.0);
    dotsPerMetreY =
        static_cast<int>(pixels.height / PresLib::usableScreenMm(screenHeightMm, pixels.height) * 1000.0);
    // Without a chart database the engine was not set up: no maps are made.
    if (!database) return;
    // The engine gets the scale without its fraction; the fallback projection uses the full value.
    map = engine.newMap(2, static_cast<std::uint32_t>(scale), centre, screenWidthMm / 2, screenHeightMm / 2,
                        dotsPerMetreX, dotsPerMetreY);
}

QPoint CM93e2Viewer::clientCentre() const {
    // The added 1 rounds the middle up: 0 to 799 gives 400.
    return QPoint((clientLeft + clientRight + 1) >> 1, (clientTop + clientBottom + 1) >> 1);
}

void CM93e2Viewer::screenToGeo(int x, int y, double& latitude, double& longitude) const {
    if (map) {
        const QPoint c = clientCentre();
        // Engine points count from the client centre with y upwards, client pixels from the corner
        // with y downwards. With the centre at 400/300, pixel 410/290 becomes 10/10; geoToScreen
        // reverses this.
        const cm93::GeoPoint g = map->toGeo(cm93::ScreenPoint{x - c.x(), c.y() - y});
        latitude = g.y * kDegreesPerUnit;
        longitude = g.x * kDegreesPerUnit;
        return;
    }
    const GeoPos position = fallbackProjection().toGeo(QPoint(x, y));
    latitude = position.getLat();
    longitude = position.getLon();
}

void CM93e2Viewer::geoToScreen(double latitude, double longitude, int& x, int& y) const {
    if (map) {
        const QPoint c = clientCentre();
        const cm93::ScreenPoint s = map->toScreen(cm93::GeoPoint{cm93::deg2nrm(longitude), cm93::deg2nrm(latitude)});
        x = s.x + c.x();
        y = c.y() - s.y;
        return;
    }
    const QPoint point = fallbackProjection().toClient(latitude, longitude);
    x = point.x();
    y = point.y();
}

// Uses the resolution found by the last createMap(), so centre or scale must have been set once
// before.
CentredMercatorProjection CM93e2Viewer::fallbackProjection() const {
    CentredMercatorProjection plain;
    plain.projection.set(GeoPos(centre.y * kDegreesPerUnit, centre.x * kDegreesPerUnit), scale, dotsPerMetreX,
                         dotsPerMetreY);
    plain.clientCentre = clientCentre();
    return plain;
}

std::optional<CentredMercatorProjection> CM93e2Viewer::plainProjection() const {
    if (map) return std::nullopt;
    return fallbackProjection();
}

int CM93e2Viewer::readPaletteFile(const std::string& folder) {
    // A count of 0 or more means the table is already loaded; after a failure it is still -1, so a
    // later call tries again.
    if (colourCount >= 0) return 0;
    std::string path = withSeparator(folder) + "ECPALETT.INI";
    if (!fileExists(path)) {
        // On a case-sensitive file system the file may be spelled differently.
        const std::string found = findFileIgnoringCase(path);
        if (found.empty() || !fileExists(found)) return 8;
        path = found;
    }
    // Every key of the section counts, however many there are.
    std::string problem;
    const auto keys = readProfileSection(path, "ECPALETTE", &problem);
    if (!problem.empty()) {
        // Not a palette at all: as good as none.
        ZELVO_LOG("CM93e2Viewer::readPaletteFile", "error, the palette file " + problem);
        return 8;
    }
    int largest = -1;
    for (const auto& [key, value] : keys) largest = std::max(largest, colourNumber(key));
    // A section without a single colour number is accepted, but the count stays -1 and no palette
    // is made.
    if (largest < 0) return 0;
    // Rows run up to the largest number: keys 0, 1 and 9 give ten rows, and the unlisted ones stay
    // black.
    colourCount = largest + 1;
    colourTable.assign(static_cast<std::size_t>(colourCount), ColourRow{0, 0, 0, 0});
    std::vector<bool> seen(static_cast<std::size_t>(colourCount), false);
    for (const auto& [key, value] : keys) {
        const int number = colourNumber(key);
        // The first of two equal keys counts, as a profile reader answers it.
        if (number < 0 || seen[static_cast<std::size_t>(number)]) continue;
        seen[static_cast<std::size_t>(number)] = true;
        int column = 0;
        std::size_t start = 0;
        while (column < 4 && start <= value.size()) {
            const std::size_t bar = value.find('|', start);
            const std::string piece = value.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            // Without a further bar, start moves past the end and the loop stops.
            start = bar == std::string::npos ? value.size() + 1 : bar + 1;
            if (piece.empty()) continue;  // empty pieces between separators are skipped
            int r = 0, g = 0, b = 0;
            // "10,20,30" is stored as 0x001E140A, red lowest. A piece that does not parse stays
            // black but still uses up its column, so later colours keep their place.
            if (std::sscanf(piece.c_str(), " %d , %d , %d ", &r, &g, &b) == 3)
                colourTable[static_cast<std::size_t>(number)][static_cast<std::size_t>(column)] =
                    static_cast<std::uint32_t>(static_cast<std::uint8_t>(r)) |
                    (static_cast<std::uint32_t>(static_cast<std::uint8_t>(g)) << 8) |
                    (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 16);
            ++column;
        }
    }
    currentColumn = 0;
    cm93::Palette entries{};
    fillPaletteEntries(entries);
    palette = entries;
    return 0;
}

void CM93e2Viewer::fillPaletteEntries(cm93::Palette& entries) const {
    // The whole table is the engine's: no entries are kept back for the system.
    constexpr int n = 256;
    constexpr int h = n / 2;
    entries.fill(0xFF000000u);
    // Does not check the number: callers must keep it between 0 and colourCount - 1.
    const auto colour = [&](int number) { return toQRgb(colourTable[static_cast<std::size_t>(number)][currentColumn]); };
    for (int i = 0; i < colourCount && i < n; ++i) entries[static_cast<std::size_t>(i)] = colour(i);
    const std::vector<int> sp57 = engine.sp57ColourMap();
    // With h = 128 the ranges are 32 to 63, 64 to 95, 96 to 127 and 128 to 255. Each is filled
    // with one colour over the direct copies made above; a range whose element or colour number is
    // missing keeps those copies.
    const struct {
        std::size_t element;
        int from;
        int to;
    } ranges[] = {{2, h - 96, h - 65}, {4, h - 64, h - 33}, {11, h - 32, h - 1}, {0, h, n - 1}};
    for (const auto& range : ranges) {
        if (range.element >= sp57.size()) continue;
        const int number = sp57[range.element];
        if (number < 0 || number >= colourCount) continue;
        for (int i = range.from; i <= range.to; ++i) entries[static_cast<std::size_t>(i)] = colour(number);
    }
}

// An unknown or unchanged column leaves the palette alone, yet the map is made anew in every case.
void CM93e2Viewer::setPaletteColumn(int column) {
    if (colourCount >= 0 && column != currentColumn && column >= 0 && column < 4) {
        currentColumn = column;
        cm93::Palette entries{};
        fillPaletteEntries(entries);
        palette = entries;
    }
    createMap();
}
