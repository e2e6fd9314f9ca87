// The settings of the depth database: display switches, depth-figure font and
// colour, exchange file names and the logging filter, under the key "DepthDB".
#include "DepthDB/DepthDB.h"

#include "Registry/Registry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// The settings of one start of the database; each start reads them from the
// registry, over these defaults.
struct Settings {
    // The display switches. Their setters change only this struct, and writeToRegistry is the one
    // place that stores them, so a change is lost if the process ends without it.
    bool active = false;
    bool showDepthValues = true;
    bool showDepthMarks = false;
    bool showDepthCircles = true;
    bool showCoverage = false;
    // Held in memory only: neither readFromRegistry nor writeToRegistry touches it, so editing is
    // off again after each restart.
    bool editDepthDB = false;
    // Set by readFromRegistry; a 12-point "Arial" until then.
    LogFont depthValueLogFont{};
    // A COLORREF keeps red in its lowest byte, so 200 (0x0000C8) is a dark red with no green or
    // blue.
    COLORREF depthValueFontColor = 200;
    std::string importFileName;
    std::string exportFileName;
    std::string commonDBImportFolder;
    std::string commonDBExportFolder;
    bool errorFilterActive = false;
    int errorFilterPercentage = 25;
    int errorFilterSamples = 10;
    bool errorFilterIntervalActive = false;
    int errorFilterInterval = 60;
    bool limitFilterActive = false;
    // Metres. readFromRegistry leaves the pair with min <= max; the setters do not compare the
    // two.
    int limitFilterMin = 10;
    int limitFilterMax = 500;
};
Settings settings;

// Built on first use, not during static initialisation, because a QFont needs the application
// object to exist. Only the font depends on a setting, so only the font is ever reset; the pen and
// brush are kept once made.
std::optional<QFont> depthValueFont;
std::optional<QPen> coveragePen;
std::optional<QBrush> coverageBrush;

// Constructed during static initialisation, so static initialisers in other source files must not
// call functions here that reach the registry.
const std::string Key = DepthDBRegistryKey;

// The overload picks the registry type from the argument. Pass text as std::string: a bare string
// literal would convert to bool and land here. An unsigned value is ambiguous between bool and
// int, so the colour goes through writeRegistryDword directly.
void store(const char* name, bool value) { writeRegistryBool(Key, name, value); }
void store(const char* name, int value) { writeRegistryInt(Key, name, value); }
void store(const char* name, const std::string& value) { writeRegistryString(Key, name, value); }

} // namespace

bool DepthDB::getActive() { return settings.active; }
void DepthDB::setActive(bool on) { settings.active = on; }
bool DepthDB::getShowDepthValues() { return settings.showDepthValues; }
void DepthDB::setShowDepthValues(bool on) { settings.showDepthValues = on; }
bool DepthDB::getShowDepthMarks() { return settings.showDepthMarks; }
void DepthDB::setShowDepthMarks(bool on) { settings.showDepthMarks = on; }
bool DepthDB::getShowDepthCircles() { return settings.showDepthCircles; }
void DepthDB::setShowDepthCircles(bool on) { settings.showDepthCircles = on; }
bool DepthDB::getShowCoverage() { return settings.showCoverage; }
void DepthDB::setShowCoverage(bool on) { settings.showCoverage = on; }
bool DepthDB::getEditDepthDB() { return settings.editDepthDB; }
void DepthDB::setEditDepthDB(bool on) { settings.editDepthDB = on; }

std::string DepthDB::getImportFileName() { return settings.importFileName; }
// Unlike the display switches, the names, folders and filter settings below are written to the
// registry as soon as they are set, so they do not depend on an orderly shut-down.
void DepthDB::setImportFileName(const std::string& name) {
    settings.importFileName = name;
    store("import file name", name);
}
std::string DepthDB::getExportFileName() { return settings.exportFileName; }
void DepthDB::setExportFileName(const std::string& name) {
    settings.exportFileName = name;
    store("export file name", name);
}
std::string DepthDB::getCommonDBImportFolder() { return settings.commonDBImportFolder; }
void DepthDB::setCommonDBImportFolder(const std::string& folder) {
    settings.commonDBImportFolder = folder;
    store("common db import folder", folder);
}
std::string DepthDB::getCommonDBExportFolder() { return settings.commonDBExportFolder; }
void DepthDB::setCommonDBExportFolder(const std::string& folder) {
    settings.commonDBExportFolder = folder;
    store("common db export folder", folder);
}

bool DepthDB::getDepthErrorFilterActive() { return settings.errorFilterActive; }
void DepthDB::setDepthErrorFilterActive(bool on) {
    settings.errorFilterActive = on;
    store("error filter active", on);
}
int DepthDB::getDepthErrorFilterPercentage() { return settings.errorFilterPercentage; }
void DepthDB::setDepthErrorFilterPercentage(int percent) {
    settings.errorFilterPercentage = percent;
    store("error filter percentage", percent);
}
int DepthDB::getDepthErrorFilterSamples() { return settings.errorFilterSamples; }
void DepthDB::setDepthErrorFilterSamples(int samples) {
    // Stores the clamped value, not the argument, so memory and registry agree: 0 becomes 1 and
    // 20000 becomes 9999.
    settings.errorFilterSamples = std::clamp(samples, 1, 9999);
    store("error filter samples", settings.errorFilterSamples);
}
bool DepthDB::getDepthErrorFilterIntervalActive() { return settings.errorFilterIntervalActive; }
void DepthDB::setDepthErrorFilterIntervalActive(bool on) {
    settings.errorFilterIntervalActive = on;
    store("error filter interval active", on);
}
int DepthDB::getDepthErrorFilterInterval() { return settings.errorFilterInterval; }
void DepthDB::setDepthErrorFilterInterval(int seconds) {
    settings.errorFilterInterval = seconds;
    store("error filter interval", seconds);
}
bool DepthDB::getDepthLimitFilterActive() { return settings.limitFilterActive; }
void DepthDB::setDepthLimitFilterActive(bool on) {
    settings.limitFilterActive = on;
    store("limit filter active", on);
}
int DepthDB::getDepthLimitFilterMin() { return settings.limitFilterMin; }
// Does not look at the maximum, so min and max can be changed one after the other in either order.
// A pair left reversed stays so until the next readFromRegistry swaps it.
void DepthDB::setDepthLimitFilterMin(int metres) {
    settings.limitFilterMin = metres;
    store("limit filter min", metres);
}
int DepthDB::getDepthLimitFilterMax() { return settings.limitFilterMax; }
void DepthDB::setDepthLimitFilterMax(int metres) {
    settings.limitFilterMax = metres;
    store("limit filter max", metres);
}

LogFont DepthDB::getDepthValueLogFont() {
    // An empty face name means that no font has been read since the start or since
    // restoreDefaultSettings. The default is kept in the settings, so later calls return the same
    // font.
    if (settings.depthValueLogFont.lfFaceName[0] == '\0') settings.depthValueLogFont = defaultRegistryFont();
    return settings.depthValueLogFont;
}

// Converts the LogFont once and caches the result. The reference points into the cache, which
// readFromRegistry and restoreDefaultSettings empty, so callers must not hold it across those
// calls.
const QFont& DepthDB::getDepthValueFont() {
    if (!depthValueFont) {
        const LogFont logFont = getDepthValueLogFont();
        QFont font(QString::fromUtf8(logFont.lfFaceName));
        // lfHeight may be negative, which in a LOGFONT means character height, so the sign is
        // dropped: -16 gives 16 pixels. Qt does not accept a pixel size of 0, so 0 becomes 1.
        font.setPixelSize(std::max(1, std::abs(static_cast<int>(logFont.lfHeight))));
        // The weight and slant of the stored font are ignored; only its face and height take
        // effect.
        font.setWeight(QFont::Normal);
        font.setItalic(false);
        depthValueFont = font;
    }
    return *depthValueFont;
}

COLORREF DepthDB::getDepthValueFontColor() { return settings.depthValueFontColor; }

const QPen& DepthDB::getCoveragePen() {
    // Alpha 0x80 of 0xFF is about half transparent, so the chart stays visible beneath the
    // coverage.
    if (!coveragePen) coveragePen = QPen(QColor(255, 0, 0, 0x80), 1);
    return *coveragePen;
}

const QBrush& DepthDB::getCoverageBrush() {
    if (!coverageBrush) coverageBrush = QBrush(QColor(0xC8, 0, 0, 0x80));
    return *coverageBrush;
}

void DepthDB::readFromRegistry() {
    readRegistryBool(Key, "active", settings.active);
    readRegistryBool(Key, "show depth values", settings.showDepthValues);
    readRegistryBool(Key, "show depth marks", settings.showDepthMarks);
    readRegistryBool(Key, "show depth circles", settings.showDepthCircles);
    readRegistryBool(Key, "show coverage", settings.showCoverage);
    // A failed read replaces the font in memory with the default, even if an earlier read had
    // succeeded.
    if (!readRegistryFont(Key, "depth value font", settings.depthValueLogFont)) settings.depthValueLogFont = defaultRegistryFont();
    DWORD color = settings.depthValueFontColor;
    // The colour is taken over only on success; otherwise the current one stays.
    if (readRegistryDword(Key, "depth value font color", color)) settings.depthValueFontColor = color;
    readRegistryString(Key, "import file name", settings.importFileName);
    readRegistryString(Key, "export file name", settings.exportFileName);
    readRegistryString(Key, "common db import folder", settings.commonDBImportFolder);
    readRegistryString(Key, "common db export folder", settings.commonDBExportFolder);
    readRegistryBool(Key, "error filter active", settings.errorFilterActive);
    readRegistryInt(Key, "error filter percentage", settings.errorFilterPercentage);
    readRegistryInt(Key, "error filter samples", settings.errorFilterSamples);
    readRegistryBool(Key, "error filter interval active", settings.errorFilterIntervalActive);
    readRegistryInt(Key, "error filter interval", settings.errorFilterInterval);
    readRegistryBool(Key, "limit filter active", settings.limitFilterActive);
    readRegistryInt(Key, "limit filter min", settings.limitFilterMin);
    readRegistryInt(Key, "limit filter max", settings.limitFilterMax);
    // Goes through the setter to clamp what was read, which also writes the result back: a stored
    // 0 becomes 1 in the registry too.
    setDepthErrorFilterSamples(settings.errorFilterSamples);
    // Needs both limits to have been read. A stored 500 and 10 become 10 and 500, in memory only
    // until the next write.
    if (settings.limitFilterMax < settings.limitFilterMin) std::swap(settings.limitFilterMin, settings.limitFilterMax);
    // A font read anew is made anew on its next use.
    depthValueFont.reset();
}

void DepthDB::restoreDefaultSettings() {
    // Must follow writeToRegistry at shut-down, or unsaved display switches are lost. It also
    // blanks the font's face name, so the cached QFont has to go with it.
    settings = Settings{};
    depthValueFont.reset();
}

// Value names must match those in readFromRegistry and the setters exactly, or a setting silently
// falls back at the next start. A new persistent setting needs a line in both functions.
void DepthDB::writeToRegistry() {
    store("active", settings.active);
    store("show depth values", settings.showDepthValues);
    store("show depth marks", settings.showDepthMarks);
    store("show depth circles", settings.showDepthCircles);
    store("show coverage", settings.showCoverage);
    // Uses the getter, not the field, so that a write before any read stores the default font
    // instead of a blank one.
    writeRegistryFont(Key, "depth value font", getDepthValueLogFont());
    writeRegistryDword(Key, "depth value font color", settings.depthValueFontColor);
    store("import file name", settings.importFileName);
    store("export file name", settings.exportFileName);
    store("common db import folder", settings.commonDBImportFolder);
    store("common db export folder", settings.commonDBExportFolder);
    store("error filter active", settings.errorFilterActive);
    store("error filter percentage", settings.errorFilterPercentage);
    store("error filter samples", settings.errorFilterSamples);
    store("error filter interval active", settings.errorFilterIntervalActive);
    store("error filter interval", settings.errorFilterInterval);
    store("limit filter active", settings.limitFilterActive);
    store("limit filter min", settings.limitFilterMin);
    store("limit filter max", settings.limitFilterMax);
}
