/*
 * Owns the chart components shared by the whole program and hands them out. Start-up first finds
 * the screen's dots per metre, running the measuring tool when no usable value is stored, because
 * the chart database and the palettes are made with it. Then the system object is started, its
 * database kind checked and the chart database opened; a failure up to there releases everything,
 * while the mariner and geo control databases may be absent. The presentation library and the
 * formatter factory are created at first use. The getters share ownership and fail with
 * E_NOT_INITIALISED as long as their object does not exist.
 */
#include "Cmntmax/CMapEnvironment.h"

#include "Exceptions/Logger.h"
#include "LanguageManager/LanguageManager.h"
#include "Utility/FileUtility.h"
#include "platform/MessageBox.h"
#include "platform/ScreenMetrics.h"
#include "platform/SettingsStore.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <filesystem>

using namespace cmap;
using zelvo::platform::messageBox;

namespace {

constexpr char kCMapKey[] = "SOFTWARE\\C-Map";
constexpr char kEnumKey[] = "SOFTWARE\\C-Map\\CM93v3\\Enum";
constexpr char kCaption[] = "Zelvo+";

// A REG_SZ value's text; false when missing or of another type.
bool readStringValue(const char* key, const std::string& name, std::string& text) {
    const auto value = zelvo::platform::SettingsStore::instance().readValue(key, name);
    if (!value || value->kind != zelvo::platform::ValueKind::String) return false;
    text.assign(value->data.begin(), value->data.end());
    // The stored bytes can include the closing zero. Cutting at the first one keeps it out of
    // comparisons and paths.
    if (const auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    return true;
}

// True for a regular file the process may run.
bool isRunnableFile(const std::string& path) {
    // The error code overloads are used so that an unreadable path gives false and not an
    // exception.
    std::error_code error;
    const std::filesystem::path file = toNativePath(path);
    if (!std::filesystem::is_regular_file(file, error)) return false;
    const auto permissions = std::filesystem::status(file, error).permissions();
    using std::filesystem::perms;
    return !error && (permissions & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

// The vendor's measuring tool in the folder the components registered; empty
// when no folder is registered.
std::string measuringTool() {
    std::string folder;
    if (!readStringValue(kEnumKey, "KeyPath", folder) || folder.empty()) return {};
    // The registered folder may come with or without a closing separator: both "C:/Charts" and
    // "C:/Charts/" lead to "C:/Charts/System/Ruler.exe".
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    return toNativePath(folder + "System/Ruler.exe").string();
}

} // namespace

// Returns the program's exit code, -1 when it could not be started, and 0 when it crashed or was
// killed for taking too long. A 0 is therefore no proof of success. The timeout applies to
// starting and to finishing separately.
int runAndWait(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs) {
    QProcess process;
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    process.setProgram(QString::fromStdString(program));
    process.setArguments(list);
    // A program that reads its input gets end of file at once instead of waiting for it until the
    // timeout.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(timeoutMs)) return -1;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Gives the killed process time to end, since QProcess should not be destroyed while its
        // program is still running.
        process.waitForFinished(5000);
        return 0;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 0;
}

HRESULT startCMapEnvironment() { return CMapEnvironment::instance().initialize(); }

// Built at the first call and destroyed at program exit, where the destructor releases the
// components.
CMapEnvironment& CMapEnvironment::instance() {
    static CMapEnvironment environment;
    return environment;
}

// The default runner blocks the caller until the tool ends or the timeout passes. setToolRunner
// replaces it, which has to happen before initialize() to affect the measuring.
CMapEnvironment::CMapEnvironment()
    : toolRunner([](const std::string& program, const std::vector<std::string>& arguments) {
          return runAndWait(program, arguments, MeasureTimeoutMs);
      }) {}

CMapEnvironment::~CMapEnvironment() { release(); }

void CMapEnvironment::setToolRunner(ToolRunner runner) { toolRunner = std::move(runner); }

// The system pointer doubles as the "already initialised" mark. Each failing path therefore ends
// in release(), so that a later call starts over instead of taking a half-built environment for a
// finished one.
HRESULT CMapEnvironment::initialize() {
    if (system) return S_OK;
    // No COM start-up or security set-up on this platform.
    HRESULT result = measureScreenDpm(dotsPerMetre);
    if (failed(result)) {
        // Without the components' folder or their tool nothing was there to
        // measure with: the navigator is told that the components are missing.
        const std::string tool = measuringTool();
        // Selects the message: with a runnable tool the value could not be read, without one the
        // components are reported missing.
        const bool installed = !tool.empty() && isRunnableFile(tool);
        LanguageManager::getInstance();
        messageBox(installed ? std::string("Could not read resolution value from Registry")
                             : LanguageManager::getStr("str_CMNTMAX_COMPONENTS_MISSING"),
                   kCaption, zelvo::platform::MB_OK);
        release();
        return result;
    }
    Components& components = installedComponents();
    Guid kind{};
    // The order matters: the system must exist before it is started, and it is started before
    // being asked for its database kind. The first failure skips the rest.
    if (failed(result = components.createSystem(system)) || failed(result = system->start(0)) ||
        failed(result = system->databaseKind(kind))) {
        release();
        return result;
    }
    if (kind != chartDatabaseKind()) {
        release();
        return E_FAIL;
    }
    if (failed(result = components.createChartDatabase(chartDatabase)) ||
        failed(result = chartDatabase->open(kind, "C-Map", dotsPerMetre, openedDatabase))) {
        release();
        return result;
    }
    // Needs the chart database and the screen resolution, so it cannot come earlier. A failure is
    // not fatal and leaves the palette unset.
    setPalette(0);
    // This database and the next are optional: the user gets a message, the pointer is cleared and
    // start-up still succeeds. getMarinerDatabase then answers E_NOT_INITIALISED, which the viewer
    // takes as nothing to search.
    if (failed(components.createMarinerDatabase(mariner))) {
        messageBox("Failed to create MarinerObject database component.", kCaption, zelvo::platform::MB_OK);
        mariner.reset();
    }
    if (failed(components.createGeoControlDatabase(geoControl))) {
        messageBox("Failed to create CMapGeoControl database component.", kCaption, zelvo::platform::MB_OK);
        geoControl.reset();
    }
    return S_OK;
}

HRESULT CMapEnvironment::readScreenDpm(DotsPerMetre& dpm) {
    const zelvo::platform::ScreenPixels pixels = zelvo::platform::primaryScreenPixels();
    // The value is stored per screen size, for example under "DPM (1920x1080)". After a change of
    // resolution the name is another one, and the tool has to measure again if nothing is stored
    // there.
    const std::string name = "DPM (" + std::to_string(static_cast<unsigned>(pixels.width)) + "x" +
                             std::to_string(static_cast<unsigned>(pixels.height)) + ")";
    std::string text;
    if (!readStringValue(kCMapKey, name, text) || text.empty()) return E_NOT_INITIALISED;
    // Fractions are cut off, so "3780.6" gives 3780, and text that is no number gives 0, which
    // measureScreenDpm does not accept. The one value serves both axes.
    const auto value = static_cast<std::int32_t>(std::strtod(text.c_str(), nullptr));
    dpm = DotsPerMetre{value, value};
    return S_OK;
}

// Reads the stored value first and runs the tool only if there is none to use. Without a
// registered folder it fails before reading, even if a value is stored.
HRESULT CMapEnvironment::measureScreenDpm(DotsPerMetre& dpm) {
    const std::string tool = measuringTool();
    if (tool.empty()) return E_NOT_INITIALISED;
    for (int run = 0;; ++run) {
        if (succeeded(readScreenDpm(dpm)) && dpm.first != 0 && dpm.second != 0) return S_OK;
        // The tool must leave the value behind; it is run a few times at most,
        // and only when it is there.
        if (run == MaxMeasureRuns || !isRunnableFile(tool)) break;
        // The exit code is not looked at; only the value found by the next read counts.
        toolRunner(tool, {"/MEASURE"});
    }
    ZELVO_LOG("CMapEnvironment::measureScreenDpm", "error, the screen resolution could not be measured with " + tool);
    return E_NOT_INITIALISED;
}

bool CMapEnvironment::setPalette(int kind) {
    if (!chartDatabase) return false;
    // Made in a local first, so a failure leaves the former palette and its kind in use. Code that
    // still shares the old palette keeps it alive after the swap.
    std::shared_ptr<const Palette> made;
    if (failed(chartDatabase->createPalette(made, kind, 0, dotsPerMetre, 0, 0)) || !made) return false;
    palette = std::move(made);
    paletteKind = kind;
    return true;
}

// Kinds 0 and 1 stand for fixed presentation names and kind 3 takes the name from the text.
// Exceptions are turned into E_UNEXPECTED, so callers have only the result to check.
HRESULT CMapEnvironment::createPresentation(int kind, const std::string& text,
                                            std::shared_ptr<PresentationFilter>& filter) {
    try {
        std::string name;
        switch (kind) {
        case 0: name = "S52 Base"; break;
        case 1: name = "S52 Standard"; break;
        // Returns before the system is needed and does not touch the filter, so the caller must
        // clear its old one beforehand, as CMNTMaxViewer::selectPresentation does.
        case 2: return S_OK;
        case 3: name = text; break;
        default: return E_INVALIDARG;
        }
        if (!system) return E_NOT_INITIALISED;
        if (!presentationLibrary) {
            const HRESULT result = installedComponents().createPresentationLibrary(presentationLibrary);
            if (failed(result)) return result;
        }
        return presentationLibrary->createPresentation(QString::fromStdString(name).toStdWString(), *system, filter);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT CMapEnvironment::createAttributeFormatter(std::shared_ptr<AttributeFormatter>& formatter) {
    try {
        if (!system) return E_NOT_INITIALISED;
        Guid kind{};
        HRESULT result = system->databaseKind(kind);
        if (failed(result)) return result;
        if (!formatterFactory && failed(result = installedComponents().createAttributeFormatterFactory(formatterFactory)))
            return result;
        if (failed(result = formatterFactory->createFormatter(kind, formatterArgument, formatter))) return result;
        std::shared_ptr<Dictionary> dictionary;
        // The dictionary is an extra: if the system cannot supply it, the formatter is returned
        // without one and the result is still a success.
        if (succeeded(system->dictionary(dictionary)) && formatter) formatter->setDictionary(dictionary);
        return result;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// Drops this object's references only; a component still shared elsewhere lives on until its last
// holder lets go. The databases and the library go before the system that was started first. The
// tool runner and the measured resolution are kept for another initialize().
void CMapEnvironment::release() {
    formatterFactory.reset();
    palette.reset();
    mariner.reset();
    chartDatabase.reset();
    openedDatabase.reset();
    presentationLibrary.reset();
    system.reset();
    geoControl.reset();
}

// On failure the caller's pointer is left as it was, so the result has to be checked before the
// pointer is used. The other getters do the same.
HRESULT CMapEnvironment::getSystem(std::shared_ptr<SystemObject>& out) const {
    if (!system) return E_NOT_INITIALISED;
    out = system;
    return S_OK;
}

HRESULT CMapEnvironment::getOpenedDatabase(std::shared_ptr<OpenedDatabase>& out) const {
    if (!openedDatabase) return E_NOT_INITIALISED;
    out = openedDatabase;
    return S_OK;
}

HRESULT CMapEnvironment::getChartDatabase(std::shared_ptr<ChartDatabase>& out) const {
    if (!chartDatabase) return E_NOT_INITIALISED;
    out = chartDatabase;
    return S_OK;
}

HRESULT CMapEnvironment::getMarinerDatabase(std::shared_ptr<MarinerDatabase>& out) const {
    if (!mariner) return E_NOT_INITIALISED;
    out = mariner;
    return S_OK;
}
