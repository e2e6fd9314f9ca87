// The settings of the depth database: display switches, depth-figure font and
// colour, exchange file names and the logging filter, under the key "DepthDB".
#include "DepthDB/DepthDB.h"

#include "Registry/Registry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

bool active = false;
bool showDepthValues = true;
bool showDepthMarks = false;
bool showDepthCircles = true;
bool showCoverage = false;
bool editDepthDB = false;
// Set by readFromRegistry; a 12-point "Arial" until then.
LogFont depthValueLogFont{};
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
int limitFilterMin = 10;
int limitFilterMax = 500;

std::optional<QFont> depthValueFont;
std::optional<QPen> coveragePen;
std::optional<QBrush> coverageBrush;

const std::string Key = DepthDBRegistryKey;

void store(const char* name, bool value) { writeRegistryBool(Key, name, value); }
void store(const char* name, int value) { writeRegistryInt(Key, name, value); }
void store(const char* name, const std::string& value) { writeRegistryString(Key, name, value); }

} // namespace

bool DepthDB::getActive() { return active; }
void DepthDB::setActive(bool on) { active = on; }
bool DepthDB::getShowDepthValues() { return showDepthValues; }
void DepthDB::setShowDepthValues(bool on) { showDepthValues = on; }
bool DepthDB::getShowDepthMarks() { return showDepthMarks; }
void DepthDB::setShowDepthMarks(bool on) { showDepthMarks = on; }
bool DepthDB::getShowDepthCircles() { return showDepthCircles; }
void DepthDB::setShowDepthCircles(bool on) { showDepthCircles = on; }
bool DepthDB::getShowCoverage() { return showCoverage; }
void DepthDB::setShowCoverage(bool on) { showCoverage = on; }
bool DepthDB::getEditDepthDB() { return editDepthDB; }
void DepthDB::setEditDepthDB(bool on) { editDepthDB = on; }

std::string DepthDB::getImportFileName() { return importFileName; }
void DepthDB::setImportFileName(const std::string& name) {
    importFileName = name;
    store("import file name", name);
}
std::string DepthDB::getExportFileName() { return exportFileName; }
void DepthDB::setExportFileName(const std::string& name) {
    exportFileName = name;
    store("export file name", name);
}
std::string DepthDB::getCommonDBImportFolder() { return commonDBImportFolder; }
void DepthDB::setCommonDBImportFolder(const std::string& folder) {
    commonDBImportFolder = folder;
    store("common db import folder", folder);
}
std::string DepthDB::getCommonDBExportFolder() { return commonDBExportFolder; }
void DepthDB::setCommonDBExportFolder(const std::string& folder) {
    commonDBExportFolder = folder;
    store("common db export folder", folder);
}

bool DepthDB::getDepthErrorFilterActive() { return errorFilterActive; }
void DepthDB::setDepthErrorFilterActive(bool on) {
    errorFilterActive = on;
    store("error filter active", on);
}
int DepthDB::getDepthErrorFilterPercentage() { return errorFilterPercentage; }
void DepthDB::setDepthErrorFilterPercentage(int percent) {
    errorFilterPercentage = percent;
    store("error filter percentage", percent);
}
int DepthDB::getDepthErrorFilterSamples() { return errorFilterSamples; }
void DepthDB::setDepthErrorFilterSamples(int samples) {
    errorFilterSamples = std::clamp(samples, 1, 9999);
    store("error filter samples", errorFilterSamples);
}
bool DepthDB::getDepthErrorFilterIntervalActive() { return errorFilterIntervalActive; }
void DepthDB::setDepthErrorFilterIntervalActive(bool on) {
    errorFilterIntervalActive = on;
    store("error filter interval active", on);
}
int DepthDB::getDepthErrorFilterInterval() { return errorFilterInterval; }
void DepthDB::setDepthErrorFilterInterval(int seconds) {
    errorFilterInterval = seconds;
    store("error filter interval", seconds);
}
bool DepthDB::getDepthLimitFilterActive() { return limitFilterActive; }
void DepthDB::setDepthLimitFilterActive(bool on) {
    limitFilterActive = on;
    store("limit filter active", on);
}
int DepthDB::getDepthLimitFilterMin() { return limitFilterMin; }
void DepthDB::setDepthLimitFilterMin(int metres) {
    limitFilterMin = metres;
    store("limit filter min", metres);
}
int DepthDB::getDepthLimitFilterMax() { return limitFilterMax; }
void DepthDB::setDepthLimitFilterMax(int metres) {
    limitFilterMax = metres;
    store("limit filter max", metres);
}

LogFont DepthDB::getDepthValueLogFont() {
    if (depthValueLogFont.lfFaceName[0] == '\0') depthValueLogFont = defaultRegistryFont();
    return depthValueLogFont;
}

const QFont& DepthDB::getDepthValueFont() {
    if (!depthValueFont) {
        const LogFont logFont = getDepthValueLogFont();
        QFont font(QString::fromUtf8(logFont.lfFaceName));
        font.setPixelSize(std::max(1, std::abs(static_cast<int>(logFont.lfHeight))));
        font.setWeight(QFont::Normal);
        font.setItalic(false);
        depthValueFont = font;
    }
    return *depthValueFont;
}

COLORREF DepthDB::getDepthValueFontColor() { return depthValueFontColor; }

const QPen& DepthDB::getCoveragePen() {
    if (!coveragePen) coveragePen = QPen(QColor(255, 0, 0, 0x80), 1);
    return *coveragePen;
}

const QBrush& DepthDB::getCoverageBrush() {
    if (!coverageBrush) coverageBrush = QBrush(QColor(0xC8, 0, 0, 0x80));
    return *coverageBrush;
}

void DepthDB::readFromRegistry() {
    readRegistryBool(Key, "active", active);
    readRegistryBool(Key, "show depth values", showDepthValues);
    readRegistryBool(Key, "show depth marks", showDepthMarks);
    readRegistryBool(Key, "show depth circles", showDepthCircles);
    readRegistryBool(Key, "show coverage", showCoverage);
    if (!readRegistryFont(Key, "depth value font", depthValueLogFont)) depthValueLogFont = defaultRegistryFont();
    DWORD color = depthValueFontColor;
    if (readRegistryDword(Key, "depth value font color", color)) depthValueFontColor = color;
    readRegistryString(Key, "import file name", importFileName);
    readRegistryString(Key, "export file name", exportFileName);
    readRegistryString(Key, "common db import folder", commonDBImportFolder);
    readRegistryString(Key, "common db export folder", commonDBExportFolder);
    readRegistryBool(Key, "error filter active", errorFilterActive);
    readRegistryInt(Key, "error filter percentage", errorFilterPercentage);
    readRegistryInt(Key, "error filter samples", errorFilterSamples);
    readRegistryBool(Key, "error filter interval active", errorFilterIntervalActive);
    readRegistryInt(Key, "error filter interval", errorFilterInterval);
    readRegistryBool(Key, "limit filter active", limitFilterActive);
    readRegistryInt(Key, "limit filter min", limitFilterMin);
    readRegistryInt(Key, "limit filter max", limitFilterMax);
    setDepthErrorFilterSamples(errorFilterSamples);
    if (limitFilterMax < limitFilterMin) std::swap(limitFilterMin, limitFilterMax);
    // A font read anew is made anew on its next use.
    depthValueFont.reset();
}

void DepthDB::writeToRegistry() {
    store("active", active);
    store("show depth values", showDepthValues);
    store("show depth marks", showDepthMarks);
    store("show depth circles", showDepthCircles);
    store("show coverage", showCoverage);
    writeRegistryFont(Key, "depth value font", getDepthValueLogFont());
    writeRegistryDword(Key, "depth value font color", depthValueFontColor);
    store("import file name", importFileName);
    store("export file name", exportFileName);
    store("common db import folder", commonDBImportFolder);
    store("common db export folder", commonDBExportFolder);
    store("error filter active", errorFilterActive);
    store("error filter percentage", errorFilterPercentage);
    store("error filter samples", errorFilterSamples);
    store("error filter interval active", errorFilterIntervalActive);
    store("error filter interval", errorFilterInterval);
    store("limit filter active", limitFilterActive);
    store("limit filter min", limitFilterMin);
    store("limit filter max", limitFilterMax);
}
