#pragma once
// NT/MAX components for tests: a handful of made-up chart objects, a view
// that projects linearly (1000 units per pixel about its centre, no rotation
// unless an angle is set), a chart database that paints its drawings in one
// colour, and counters of every creation and drawing.
#include "platform/CMapComponents.h"

#include <map>
#include <string>
#include <vector>

namespace fake {

class FakeChartObject : public cmap::ChartObject {
public:
    cmap::Guid objectId{};
    cmap::Guid kind = cmap::chartDatabaseKind();
    int code = 0;
    std::vector<std::pair<int, cmap::Variant>> attributeList;
    std::vector<std::shared_ptr<cmap::ChartObject>> memberList;
    std::vector<cmap::Guid> related[2];
    cmap::Outline shape;
    std::map<std::string, std::vector<std::uint8_t>> attachments;
    std::vector<std::string> openedAttachments;

    cmap::HRESULT id(cmap::Guid& out) override;
    cmap::HRESULT databaseKind(cmap::Guid& out) override;
    cmap::HRESULT classCode(int& out) override;
    cmap::HRESULT attribute(int attributeCode, cmap::Variant& value) override;
    cmap::HRESULT attributes(std::vector<std::pair<int, cmap::Variant>>& out) override;
    cmap::HRESULT members(std::vector<std::shared_ptr<cmap::ChartObject>>& out) override;
    cmap::HRESULT relatedObjects(int which, std::vector<cmap::Guid>& ids) override;
    cmap::HRESULT outline(cmap::View& view, cmap::Outline& out) override;
    cmap::HRESULT openAttachment(const std::string& name, std::shared_ptr<cmap::Stream>& stream) override;
};

// A made-up id whose last byte is n.
cmap::Guid objectGuid(int n);

class FakeCMapComponents : public cmap::Components {
public:
    // --- what the components answer ---
    cmap::Guid systemKind = cmap::chartDatabaseKind();
    bool failSystem = false;
    bool failMariner = false;
    bool failGeoControl = false;
    bool failView = false;
    // Objects found by the chart database and the mariner database, and those
    // the system object knows by id.
    std::vector<std::shared_ptr<FakeChartObject>> chartObjects;
    std::vector<std::shared_ptr<FakeChartObject>> marinerObjects;
    std::vector<std::shared_ptr<FakeChartObject>> knownObjects;
    std::vector<cmap::GuardResult> chartDangers;
    cmap::HRESULT guardResult = cmap::S_OK;
    // Supplementary sections by id: name and enabled flag; ids in list order.
    std::vector<std::int32_t> sectionIds;
    std::map<std::int32_t, std::pair<std::wstring, bool>> sections;
    std::map<int, std::string> classTexts;      // the dictionary's second text of a class
    std::map<int, std::string> attributeNames;  // the dictionary's attribute names
    std::map<std::pair<int, int>, std::string> valueTexts;
    std::map<int, std::string> formatterClassTexts;

    // --- what happened ---
    int systemsCreated = 0;
    int chartDatabasesOpened = 0;
    int drawings = 0;
    int rendererDrawings = 0;
    std::vector<int> paletteKinds;
    std::vector<std::wstring> presentations;
    std::vector<cmap::DisplayParameters> drawParameters;
    std::vector<std::pair<std::int32_t, int>> sectionChanges;  // id, enabled
    double rotationAngle = 0.0;
    cmap::ViewState viewState{3000000, {0, 0}, {}};
    std::vector<std::vector<cmap::NrmPoint>> guardPolygons;
    std::vector<double> depthFilterValues;

    // The object the system object knows by id (chart, mariner and known objects).
    std::shared_ptr<FakeChartObject> find(const cmap::Guid& id) const;

    cmap::HRESULT createSystem(std::shared_ptr<cmap::SystemObject>& out) override;
    cmap::HRESULT createChartDatabase(std::shared_ptr<cmap::ChartDatabase>& out) override;
    cmap::HRESULT createMarinerDatabase(std::shared_ptr<cmap::MarinerDatabase>& out) override;
    cmap::HRESULT createGeoControlDatabase(std::shared_ptr<cmap::GeoControlDatabase>& out) override;
    cmap::HRESULT createPresentationLibrary(std::shared_ptr<cmap::PresentationLibrary>& out) override;
    cmap::HRESULT createAttributeFormatterFactory(std::shared_ptr<cmap::AttributeFormatterFactory>& out) override;
    cmap::HRESULT createView(std::shared_ptr<cmap::View>& out) override;
    cmap::HRESULT createRotation(std::shared_ptr<cmap::Rotation>& out) override;
    cmap::HRESULT createDrawingSupport(std::shared_ptr<cmap::DrawingSupport>& out) override;
    cmap::HRESULT createGuardEngine(std::shared_ptr<cmap::GuardEngine>& out) override;
    cmap::HRESULT createDepthFilter(std::shared_ptr<cmap::DepthFilter>& out) override;
};

} // namespace fake
