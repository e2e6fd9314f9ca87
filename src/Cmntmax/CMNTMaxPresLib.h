#pragma once
// Map view 5: the presentation library over the C-Map NT/MAX components. It
// keeps the view like every library and mirrors centre, scale and rotation
// into its viewer, which draws and answers through the components. The only
// library that turns the chart (head up), raises the dangerous-object alarm
// and shows the pictures attached to chart objects under a resting pointer.
// Its supplementary chart sections are kept in "MAXProSuppStates.dat".
#include "ChartEngineDialogs/NTMaxSupplementarySectionsDlg.h"
#include "Cmntmax/CMNTMaxObjectInfoDlg.h"
#include "PresLib/MercatorProjection.h"
#include "PresLib/PresLib.h"

#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMNTMaxViewer;
class MCW;
namespace cmap {
class ChartObject;
}

class CMNTMaxPresLib : public PresLib, public ICMNTMaxObjectInfoDialogHolder {
public:
    static constexpr int AttachedFilesAttribute = 120;

    // Starts the components (once per run), makes the viewer and applies the
    // stored section states. Without a tidal-stream manager the library makes
    // its own binding's.
    CMNTMaxPresLib(std::string registryKey, PresLibHost* kernel, int screenWidthMm, int screenHeightMm,
                   std::unique_ptr<TidalStreamManager> tidalStreams = nullptr);
    ~CMNTMaxPresLib() override;

    // --- supplementary sections ----------------------------------------------------------
    std::vector<SupplementarySection> getSupplementarySections() const;
    // Gives each state to the components; with `save` the components' list is
    // read again and written to the state file.
    void setSupplementarySectionStates(const std::vector<SupplementarySection>& sections, bool save);
    static bool writeSupplementaryDataSectionStates(const std::string& path,
                                                    const std::vector<SupplementarySection>& sections);
    static std::vector<SupplementarySection> readSupplementaryDataSectionStates(const std::string& path);
    // The largest state file read: five bytes a section, room for some 200,000
    // sections where a chart set has a few hundred. A larger file is no state
    // file and is not read.
    static constexpr std::uintmax_t MaxStateFileSize = 1024 * 1024;
    const std::string& getStateFilePath() const { return stateFilePath; }
    // The command: the sections of the window's NT/MAX library in their dialog
    // over the window; OK applies and saves them and redraws the chart. False
    // when the window shows no NT/MAX chart or the dialog was cancelled.
    static bool runSupplementarySectionsDialog(MCW* window);

    // --- attached files ------------------------------------------------------------------
    // The plain file names the object's attachment attribute lists (names
    // with folders lose them; empty ones and "."/".." are refused).
    static std::vector<std::string> getObjectFileList(cmap::ChartObject& object);
    // Copies each listed attachment into the library's private folder; the paths written.
    std::vector<std::string> extractObjectFiles(cmap::ChartObject& object);

    CMNTMaxViewer* getViewer() const { return viewer.get(); }

    // --- ICMNTMaxObjectInfoDialogHolder ---------------------------------------------------
    void fillObjectInfoDialog(const RECT& clientRect, const QPoint& point, CMNTMaxObjectInfoDlg& dialog) override;

    // --- PresLib -----------------------------------------------------------------------------
    void draw(QPainter& painter) override;
    void getViewPolygons(std::vector<GeoPosPolygon>&) override {}
    QImage createLogoBitmap() override;
    void setDetailsLevel(int) override {}
    bool isDetailsLevelSupported(int) const override { return false; }
    bool isPresentationModeSupported(int mode) const override { return mode == 0 || mode == 1; }
    MapObjectInfoNode getMapObjectInfo(const GeoPos& position) override;
    void getLightSectors(std::vector<LightSector>& sectors) override;
    void getHoverInfo(const QPoint& point, const RECT& clientRect, HoverImage& picture) override;
    bool getDepthAt(const GeoPos&, double&) override { return false; }
    void getClassAreaPolygons(std::vector<GeoPosPolygon>&) override {}
    // 0 day, 1 dark day, 2 night, 3 dark night: the components' kinds 0, 1, 3, 4.
    void setPalette(int paletteIndex) override;
    GeoPos client2Geo(const QPoint& clientPoint) const override;
    QPoint latLon2Client(double latitude, double longitude) const override;
    // Only while there is no view of the components, so that the plain
    // projection places positions: the components are asked on the GUI
    // thread only.
    std::unique_ptr<PlotView> frozenCopy() const override;
    void updateSafetyDepthSettings() override {}
    void checkAntiGrounding(SafetyNavInfo& info) override;
    void collectDepthPoints(std::vector<DepthRecord>& points) override;
    void setUpDir(double direction) override;
    bool showsOwnObjectInfoDialog() const override { return true; }
    void showObjectInfoDialog(const QPoint& clientPoint) override;

    void setMapScale(double scale) override;
    using PresLib::setMapCentre;
    bool setMapCentre(const GeoPos& centre) override;

private:
    void passScaleAndCentre();
    // Without the components' view the empty chart keeps a plain projection.
    CentredMercatorProjection fallbackProjection() const;

    std::unique_ptr<CMNTMaxViewer> viewer;
    std::string stateFilePath;
    std::unique_ptr<QTemporaryDir> attachmentFolder;
};
