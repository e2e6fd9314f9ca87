#pragma once
// Map view 2: the presentation library over the CM93 chart engine. It keeps the
// view like every library and hands client rectangle, centre, scale and
// palette to its viewer, which draws and answers through the engine. North up
// only. When the engine cannot be set up, the chart window offers to fix the
// three CM93 folders (CM93e2MCW::createPresLib).
#include "PresLib/PresLib.h"

#include <memory>
#include <string>

class CM93e2Viewer;
namespace cm93 {
class Engine;
}

// The name of a set-up code ("success", "ZCDLL_..."); "<error>" for any other number.
std::string cm93ErrorCodeName(int code);

class CM93e2PresLib : public PresLib {
public:
    // The engine is the installed one unless given. Without a tidal-stream
    // manager the library makes its own binding's.
    CM93e2PresLib(std::string registryKey, PresLibHost* kernel, std::string systemFolder, std::string mapsFolder,
                  std::string attrFolder, int screenWidthMm, int screenHeightMm, cm93::Engine* engine = nullptr,
                  std::unique_ptr<TidalStreamManager> tidalStreams = nullptr);
    ~CM93e2PresLib() override;

    // Makes the viewer and sets the engine up; 0 or the error code.
    int createViewer();
    // The box of one code; true when the navigator chose to change the folders.
    bool showInitError(int code);
    // The message, then whether to change the CM93e2 path settings (Yes: the folder setup).
    bool askToChangePaths(const std::string& message, const std::string& caption);
    // The folder setup dialog on the library's folders; OK takes the three folders.
    void runFolderSetup();

    const std::string& getSystemPath() const { return systemFolder; }
    const std::string& getMapsPath() const { return mapsFolder; }
    const std::string& getAttrPath() const { return attrFolder; }
    CM93e2Viewer* getViewer() const { return viewer.get(); }

    // --- PresLib -------------------------------------------------------------------------
    void draw(QPainter& painter) override;
    void getViewPolygons(std::vector<GeoPosPolygon>&) override {}
    QImage createLogoBitmap() override;
    void setDetailsLevel(int) override {}
    bool isDetailsLevelSupported(int) const override { return false; }
    bool isPresentationModeSupported(int mode) const override { return mode == 0; }
    MapObjectInfoNode getMapObjectInfo(const GeoPos& position) override;
    void getLightSectors(std::vector<LightSector>& sectors) override;
    void getHoverInfo(const QPoint&, const RECT&, HoverImage&) override {}
    bool getDepthAt(const GeoPos&, double&) override { return false; }
    void getClassAreaPolygons(std::vector<GeoPosPolygon>& polygons) override;
    void setPalette(int paletteIndex) override;
    GeoPos client2Geo(const QPoint& clientPoint) const override;
    QPoint latLon2Client(double latitude, double longitude) const override;
    // Only while the viewer projects without the engine (see
    // CM93e2Viewer::plainProjection): none while the engine's map projects.
    std::unique_ptr<PlotView> frozenCopy() const override;
    void updateSafetyDepthSettings() override {}
    void checkAntiGrounding(SafetyNavInfo&) override {}
    void collectDepthPoints(std::vector<DepthRecord>& points) override;
    void setUpDir(double direction) override { applyUpDir(direction); }

    void setClientRect(const RECT& rect) override;
    // The viewer draws at the scale the base keeps (clamped), so the scale shown
    // and the one drawn agree.
    void setMapScale(double scale) override;
    using PresLib::setMapCentre;
    // The viewer follows the centre the base keeps.
    bool setMapCentre(const GeoPos& centre) override;

private:
    cm93::Engine& engine;
    std::string systemFolder;
    std::string mapsFolder;
    std::string attrFolder;
    std::unique_ptr<CM93e2Viewer> viewer;
};
