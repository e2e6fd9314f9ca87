#pragma once
// The C-Map objects of one NT/MAX chart window: the view (scale, centre,
// projection), the rotation, the display parameters, the picture of the last
// drawing, and the objects of the anti-grounding check. It draws the chart,
// makes region queries, finds the objects under a point, finds dangers ahead
// of the vessel and reads light sectors. Every operation returns an HRESULT;
// without the view or the chart database it is E_NOT_INITIALISED and nothing
// is drawn or found.
#include "Cmntmax/ChartImageCache.h"
#include "PresLib/PresLibRecords.h"
#include "platform/CMapComponents.h"
#include "GuiUtility/WinGeometry.h"

#include <QPoint>

#include <memory>
#include <string>
#include <vector>

class QPainter;

// Lets a presentation drop objects from a query.
class CGeoDatabaseQueryFilter : public cmap::QueryFilter {
public:
    explicit CGeoDatabaseQueryFilter(std::shared_ptr<cmap::PresentationFilter> filter)
        : presentationFilter(std::move(filter)) {}
    // E_INVALIDARG for no object; accepted when the presentation's test
    // succeeds and says the object is not hidden.
    cmap::HRESULT accept(cmap::ChartObject* object, bool& accepted) override;

private:
    std::shared_ptr<cmap::PresentationFilter> presentationFilter;
};

class CMNTMaxViewer {
public:
    // The notice of the components that their charts are being updated.
    static constexpr int UpdatingNotice = 2;

    CMNTMaxViewer();
    virtual ~CMNTMaxViewer();
    CMNTMaxViewer(const CMNTMaxViewer&) = delete;
    CMNTMaxViewer& operator=(const CMNTMaxViewer&) = delete;

    // "CM93V3 UPDATING " (any case) with code 2 makes the picture stale.
    virtual cmap::HRESULT onNotify(int code, const std::string& text);

    cmap::HRESULT initialize();
    void release();
    void refreshDisplayParameters();
    const cmap::DisplayParameters& getDisplayParameters() const { return parameters; }

    // Null keeps the value; the scale is kept within 1000..1e8.
    cmap::HRESULT setScaleAndCentre(const std::uint32_t* scale, const cmap::NrmPoint* centre);
    cmap::HRESULT setRotation(double degrees);
    cmap::HRESULT selectPresentation(int kind);
    int getPresentationKind() const { return presentationKind; }
    // The five values of the safety check; the first three are kept (depth-filter
    // value, course, speed in knots).
    void setAntiGroundingParameters(double depthFilterValue, double course, double speed, double, double);

    // Draws into the target over the client rectangle (from the picture while it is current).
    cmap::HRESULT draw(QPainter& target, const RECT& clientRect);
    cmap::HRESULT createQuery(const cmap::Region& region, std::shared_ptr<cmap::Query>& query);
    // The chart and mariner objects within 5 pixels of the client point.
    cmap::HRESULT hitTest(const RECT& clientRect, const QPoint& point, std::vector<cmap::Guid>& chartIds,
                          std::vector<cmap::Guid>& marinerIds, bool refreshParameters = false);
    // The dangers ahead within the guard sector: S_OK with ids, S_FALSE when the
    // check ran and found none, a failure when it could not run.
    cmap::HRESULT findDangers(const cmap::NrmPoint& position, std::vector<cmap::Guid>& chartIds,
                              std::vector<cmap::Guid>& marinerIds, SafetyNavInfo& info);
    cmap::HRESULT collectLightSectors(const RECT& clientRect, std::vector<LightSector>& sectors);

    // Client points about the centre and back (rotation and view); false
    // without a view.
    bool clientToNrm(const RECT& clientRect, const QPoint& point, cmap::NrmPoint& result) const;
    bool nrmToClient(const RECT& clientRect, const cmap::NrmPoint& point, QPoint& result) const;
    // The region of a rectangle about the centre (y up), through the rotation and the view.
    cmap::HRESULT regionOf(cmap::ScreenRect rect, cmap::Region& region) const;

    cmap::View* getView() const { return view.get(); }
    cmap::Rotation* getRotation() const { return rotation.get(); }
    const ChartImageCache& getImageCache() const { return imageCache; }
    double getDepthFilterValue() const { return depthFilterValue; }
    double getAntiGroundingCourse() const { return course; }
    double getAntiGroundingSpeed() const { return speed; }

private:
    cmap::DrawContext makeContext(QPainter* painter, const cmap::ScreenRect& rect) const;

    std::shared_ptr<cmap::View> view;
    std::shared_ptr<cmap::Rotation> rotation;
    cmap::DisplayParameters parameters;
    std::shared_ptr<cmap::GuardEngine> guardEngine;
    std::shared_ptr<cmap::DepthFilter> depthFilter;
    std::shared_ptr<cmap::DatabaseRenderer> renderer;
    std::shared_ptr<cmap::DrawingSupport> drawingSupport;
    std::shared_ptr<cmap::PresentationFilter> presentationFilter;
    int presentationKind = 2;
    ChartImageCache imageCache;
    double depthFilterValue = 10.0;
    double course = 45.0;
    double speed = 8.0;
};
