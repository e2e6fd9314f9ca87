#pragma once
// The one holder of the C-Map NT/MAX components for the whole run: it learns
// the screen's resolution, creates the components in a fixed order, keeps them,
// owns the palette the chart database makes for the current palette kind, and
// lets everything go at the end. Every other part of the NT/MAX binding reaches
// the components through it. A failed start-up leaves it empty: the chart
// window then opens and shows an empty chart.
#include "platform/CMapComponents.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Starts the components (once); the result of CMapEnvironment::initialize.
cmap::HRESULT startCMapEnvironment();

// Runs a program file (no shell) and waits at most `timeoutMs` for its end:
// its exit code, 0 when that cannot be read (it crashed or was stopped at the
// time-out), -1 when it cannot be started.
int runAndWait(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs);

class CMapEnvironment {
public:
    using DotsPerMetre = std::pair<std::int32_t, std::int32_t>;
    // Runs the screen-measuring tool: (program, arguments) -> exit code.
    using ToolRunner = std::function<int(const std::string&, const std::vector<std::string>&)>;

    // The measuring tool runs at most this often, each run at most this long.
    static constexpr int MaxMeasureRuns = 3;
    static constexpr int MeasureTimeoutMs = 120000;

    static CMapEnvironment& instance();

    // 0 at once when the components are there; else starts them.
    cmap::HRESULT initialize();
    // "DPM (<width>x<height>)" under "SOFTWARE\C-Map": a text read as a
    // number and truncated, in both halves.
    cmap::HRESULT readScreenDpm(DotsPerMetre& dpm);
    // Reads the resolution, running the vendor's measuring tool when it is
    // missing (at most MaxMeasureRuns times, only an existing file).
    cmap::HRESULT measureScreenDpm(DotsPerMetre& dpm);
    // The chart database's palette of that kind; false without it.
    bool setPalette(int kind);
    cmap::HRESULT createPresentation(int kind, const std::string& text,
                                     std::shared_ptr<cmap::PresentationFilter>& filter);
    cmap::HRESULT createAttributeFormatter(std::shared_ptr<cmap::AttributeFormatter>& formatter);
    void release();

    // The components, each E_NOT_INITIALISED while empty.
    cmap::HRESULT getSystem(std::shared_ptr<cmap::SystemObject>& system) const;
    cmap::HRESULT getOpenedDatabase(std::shared_ptr<cmap::OpenedDatabase>& database) const;
    cmap::HRESULT getChartDatabase(std::shared_ptr<cmap::ChartDatabase>& database) const;
    cmap::HRESULT getMarinerDatabase(std::shared_ptr<cmap::MarinerDatabase>& database) const;
    bool hasGeoControlDatabase() const { return geoControl != nullptr; }
    // Null without a palette.
    const std::shared_ptr<const cmap::Palette>& getPalette() const { return palette; }
    int getPaletteKind() const { return paletteKind; }
    DotsPerMetre getDotsPerMetre() const { return dotsPerMetre; }

    // The measuring tool's runner (tests); the default is runAndWait.
    void setToolRunner(ToolRunner runner);

    ~CMapEnvironment();

private:
    CMapEnvironment();

    std::shared_ptr<cmap::SystemObject> system;
    std::shared_ptr<cmap::MarinerDatabase> mariner;
    std::shared_ptr<cmap::ChartDatabase> chartDatabase;
    std::shared_ptr<cmap::OpenedDatabase> openedDatabase;
    std::shared_ptr<cmap::PresentationLibrary> presentationLibrary;
    std::shared_ptr<cmap::GeoControlDatabase> geoControl;
    std::shared_ptr<cmap::AttributeFormatterFactory> formatterFactory;
    int formatterArgument = 0;
    DotsPerMetre dotsPerMetre{0, 0};
    int paletteKind = 0;
    std::shared_ptr<const cmap::Palette> palette;
    ToolRunner toolRunner;
};
