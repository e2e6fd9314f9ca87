/*
 * Gives tests a make-believe chart engine: the creation methods hand out small objects that answer
 * from the lists and flags of one FakeCMapComponents and note there what was asked of them.
 * Control runs from the system object, databases and view down to queries, filters and
 * enumerators. Objects that need those answers keep a plain reference to the FakeCMapComponents
 * and do not own it, so it must outlive them. As they share it, a change made by a test also
 * reaches objects handed out earlier, except where a list was copied, as in enumerators and
 * streams.
 */
#include "EngineDoubles/FakeCMapComponents.h"

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <cstring>

using namespace cmap;

namespace fake {

namespace {

// Both directions of the view's projection use this one scale, so a pixel taken to chart units and
// back is the same pixel.
constexpr int kUnitsPerPixel = 1000;

class FakeStream : public Stream {
public:
    explicit FakeStream(std::vector<std::uint8_t> bytes) : data(std::move(bytes)) {}
    HRESULT read(std::uint8_t* buffer, std::size_t size, std::size_t& read) override {
        // The request is cut to what remains, which keeps position within the data. With 10 bytes
        // and requests of 4, read comes back as 4, 4, 2 and then 0; the end shows as a count of 0
        // with S_OK, not as an error.
        read = std::min(size, data.size() - position);
        std::memcpy(buffer, data.data() + position, read);
        position += read;
        return S_OK;
    }

private:
    std::vector<std::uint8_t> data;
    std::size_t position = 0;
};

// Walks a list of its own, taken when the enumerator was made, so objects added to the components
// later do not turn up in a walk already begun. The chart objects themselves are shared, not
// copied.
class FakeEnumerator : public ObjectEnumerator {
public:
    explicit FakeEnumerator(std::vector<std::shared_ptr<ChartObject>> list) : objects(std::move(list)) {}
    HRESULT next(std::shared_ptr<ChartObject>& object) override {
        // The end is S_FALSE here, while a query ends with S_END_OF_OBJECTS. The caller's pointer
        // is left as it was.
        if (index >= objects.size()) return S_FALSE;
        object = objects[index++];
        return S_OK;
    }

private:
    std::vector<std::shared_ptr<ChartObject>> objects;
    std::size_t index = 0;
};

class FakeClassFilter : public ClassFilter {
public:
    std::vector<int> classes;
};

// Offers the chart objects in two ways: next steps through the components' current list by index,
// and matching builds a list in one go for the find of the opened database. The class filter takes
// effect in matching; next passes over it.
class FakeQuery : public Query {
public:
    explicit FakeQuery(FakeCMapComponents& c) : components(c) {}
    HRESULT setFilter(std::shared_ptr<QueryFilter> f) override {
        filter = std::move(f);
        return S_OK;
    }
    HRESULT setClassFilter(std::shared_ptr<ClassFilter> f) override {
        // The cast gives null for a null pointer or for a filter of another type, and matching
        // then treats the query as having no class filter.
        classFilter = std::dynamic_pointer_cast<FakeClassFilter>(f);
        return S_OK;
    }
    // Regions are accepted but not applied, so an object comes back wherever its outline lies and
    // tests need not place it inside the view.
    HRESULT setRegion(const Region&, int, int, int) override { return S_OK; }
    HRESULT restrict(const Region&, std::uint32_t) override { return S_OK; }
    HRESULT start() override { return S_OK; }
    HRESULT end() override { return S_OK; }
    HRESULT next(std::shared_ptr<ChartObject>& object) override {
        if (index >= components.chartObjects.size()) return S_END_OF_OBJECTS;
        object = components.chartObjects[index++];
        return S_OK;
    }
    std::vector<std::shared_ptr<ChartObject>> matching() const {
        std::vector<std::shared_ptr<ChartObject>> list;
        for (const auto& object : components.chartObjects) {
            // No filter keeps all objects, but a filter with an empty class list drops them all,
            // since the search then ends at once without a match. With classes {42, 75}, an object
            // of code 42 is kept and one of code 43 is skipped.
            if (classFilter && std::find(classFilter->classes.begin(), classFilter->classes.end(), object->code) ==
                                   classFilter->classes.end())
                continue;
            list.push_back(object);
        }
        return list;
    }

private:
    FakeCMapComponents& components;
    std::shared_ptr<QueryFilter> filter;
    std::shared_ptr<FakeClassFilter> classFilter;
    std::size_t index = 0;
};

class FakeOpenedDatabase : public OpenedDatabase {
public:
    explicit FakeOpenedDatabase(FakeCMapComponents& c) : components(c) {}
    HRESULT draw(Query&, const DrawContext& context, const DisplayParameters& parameters) override {
        // The count and the parameters are noted before the painter is looked at, so a drawing
        // without a painter is recorded too.
        ++components.drawings;
        components.drawParameters.push_back(parameters);
        if (context.painter != nullptr) {
            // Entry 1 stands for the whole palette, because createPalette fills all entries alike.
            // A test can therefore read from any painted pixel which palette was in use; dark blue
            // means none was given.
            const QColor colour = context.palette ? QColor::fromRgba((*context.palette)[1]) : QColor(0, 0, 128);
            // QRect takes both corner points as inside, while x2 and y2 lie just outside the area,
            // hence the - 1. A rect from 0 to 100 fills pixels 0 to 99.
            context.painter->fillRect(QRect(QPoint(context.rect.x1, context.rect.y1), QPoint(context.rect.x2 - 1,
                                                                                              context.rect.y2 - 1)),
                                      colour);
        }
        return S_OK;
    }
    HRESULT find(Query& query, const DrawContext&, const DisplayParameters&,
                 std::shared_ptr<ObjectEnumerator>& objects) override {
        // The static cast is unchecked: the query must be one that FakeSystem::createQuery made.
        // The matches are collected now, so a filter set on the query afterwards does not alter
        // this enumerator.
        objects = std::make_shared<FakeEnumerator>(static_cast<FakeQuery&>(query).matching());
        return S_OK;
    }

private:
    FakeCMapComponents& components;
};

class FakeRenderer : public DatabaseRenderer {
public:
    explicit FakeRenderer(FakeCMapComponents& c) : components(c) {}
    HRESULT draw(const DrawContext&, const DisplayParameters&) override {
        ++components.rendererDrawings;
        return S_OK;
    }
    HRESULT finish() override { return S_OK; }

private:
    FakeCMapComponents& components;
};

class FakeChartDatabase : public ChartDatabase {
public:
    explicit FakeChartDatabase(FakeCMapComponents& c) : components(c) {}
    HRESULT open(const Guid&, const std::string& name, std::pair<std::int32_t, std::int32_t>,
                 std::shared_ptr<OpenedDatabase>& database) override {
        // Another name is refused before the count goes up, so chartDatabasesOpened tells of
        // successful openings.
        if (name != "C-Map") return E_INVALIDARG;
        ++components.chartDatabasesOpened;
        database = std::make_shared<FakeOpenedDatabase>(components);
        return S_OK;
    }
    HRESULT renderer(std::shared_ptr<DatabaseRenderer>& out) override {
        out = std::make_shared<FakeRenderer>(components);
        return S_OK;
    }
    HRESULT createPalette(std::shared_ptr<const Palette>& palette, int kind, int, std::pair<std::int32_t, std::int32_t>,
                          int, int) override {
        components.paletteKinds.push_back(kind);
        auto made = std::make_shared<Palette>();
        // Makes an opaque colour whose blue part depends on the kind: kind 1 gives 0xFF000028
        // (blue 40), kind 2 gives 0xFF000050 (blue 80). Kinds 0 to 6 stay within the blue byte; 7
        // * 40 = 280 would spill over into green.
        made->fill(0xFF000000u | static_cast<std::uint32_t>(kind * 40));
        palette = made;
        return S_OK;
    }

private:
    FakeCMapComponents& components;
};

class FakeMariner : public MarinerDatabase {
public:
    explicit FakeMariner(FakeCMapComponents& c) : components(c) {}
    HRESULT find(OpenedDatabase&, const DrawContext&, const DisplayParameters&,
                 std::shared_ptr<ObjectEnumerator>& objects) override {
        // The range is copied because a vector of FakeChartObject pointers does not convert to a
        // vector of ChartObject pointers, though its single elements do.
        objects = std::make_shared<FakeEnumerator>(
            std::vector<std::shared_ptr<ChartObject>>(components.marinerObjects.begin(), components.marinerObjects.end()));
        return S_OK;
    }

private:
    FakeCMapComponents& components;
};

class FakeDictionary : public Dictionary {
public:
    explicit FakeDictionary(FakeCMapComponents& c) : components(c) {}
    HRESULT classText(int code, int which, std::string& text) override {
        text.clear();
        // A text is given for which == 1 alone. Another value, or a class missing from the map,
        // yields an empty text with S_OK, so callers must test the text and not the result.
        if (which == 1 && components.classTexts.count(code) != 0) text = components.classTexts.at(code);
        return S_OK;
    }
    HRESULT attributeName(int code, std::string& text) override {
        text = components.attributeNames.count(code) != 0 ? components.attributeNames.at(code) : std::string();
        return S_OK;
    }
    HRESULT valueText(int code, int value, std::string& text) override {
        const auto it = components.valueTexts.find({code, value});
        text = it != components.valueTexts.end() ? it->second : std::string();
        return S_OK;
    }

private:
    FakeCMapComponents& components;
};

// Works on two members that tests fill separately: sectionIds decides what is listed and in which
// order, sections holds name and state. An id that is listed but has no entry in sections makes
// name and flags fail.
class FakeSupplementary : public SupplementarySections {
public:
    explicit FakeSupplementary(FakeCMapComponents& c) : components(c) {}
    HRESULT listIds(int max, std::vector<std::int32_t>& ids) override {
        // Hands out at most max ids from the front: of the ids {7, 8, 9}, a max of 2 gives 7 and
        // 8. max serves as an offset from begin and so must not be negative.
        ids.assign(components.sectionIds.begin(),
                   components.sectionIds.begin() +
                       std::min<std::ptrdiff_t>(max, static_cast<std::ptrdiff_t>(components.sectionIds.size())));
        return S_OK;
    }
    HRESULT name(std::int32_t id, std::wstring& text) override {
        const auto it = components.sections.find(id);
        if (it == components.sections.end()) return E_FAIL;
        text = it->second.first;
        return S_OK;
    }
    HRESULT flags(std::int32_t id, std::uint32_t& value) override {
        const auto it = components.sections.find(id);
        if (it == components.sections.end()) return E_FAIL;
        value = it->second.second ? 1u : 0u;
        return S_OK;
    }
    HRESULT setEnabled(std::int32_t id, int enabled, int) override {
        // The call is noted before the lookup, so a change asked for an unknown id shows up in
        // sectionChanges although no section is altered. For a known id the new state is what
        // flags reports next.
        components.sectionChanges.emplace_back(id, enabled);
        const auto it = components.sections.find(id);
        if (it != components.sections.end()) it->second.second = enabled != 0;
        return S_OK;
    }

private:
    FakeCMapComponents& components;
};

// The entry to queries, filters, sections and the dictionary. Each request makes a new object, but
// as their data lies in the components, two dictionaries or two section lists agree with each
// other.
class FakeSystem : public SystemObject {
public:
    explicit FakeSystem(FakeCMapComponents& c) : components(c) {}
    HRESULT start(int) override { return S_OK; }
    HRESULT databaseKind(Guid& kind) override {
        kind = components.systemKind;
        return S_OK;
    }
    HRESULT objectById(const Guid& id, std::shared_ptr<ChartObject>& object) override {
        // The lookup covers chart, mariner and known objects. When it finds none, the caller's
        // pointer is set to null as well as E_FAIL being returned.
        object = components.find(id);
        return object ? S_OK : E_FAIL;
    }
    HRESULT createQuery(std::shared_ptr<Query>& query) override {
        query = std::make_shared<FakeQuery>(components);
        return S_OK;
    }
    HRESULT createClassFilter(int, const std::vector<int>& classes, std::shared_ptr<ClassFilter>& filter) override {
        auto made = std::make_shared<FakeClassFilter>();
        made->classes = classes;
        filter = made;
        return S_OK;
    }
    HRESULT releaseFilter(std::shared_ptr<ClassFilter>& filter) override {
        filter.reset();
        return S_OK;
    }
    HRESULT supplementarySections(std::shared_ptr<SupplementarySections>& out) override {
        out = std::make_shared<FakeSupplementary>(components);
        return S_OK;
    }
    HRESULT dictionary(std::shared_ptr<Dictionary>& out) override {
        out = std::make_shared<FakeDictionary>(components);
        return S_OK;
    }

private:
    FakeCMapComponents& components;
};

class FakePresentationFilter : public PresentationFilter {
public:
    HRESULT test(ChartObject&, int, int& hidden) override {
        hidden = 0;
        return S_OK;
    }
};

class FakePresentationLibrary : public PresentationLibrary {
public:
    explicit FakePresentationLibrary(FakeCMapComponents& c) : components(c) {}
    HRESULT createPresentation(const std::wstring& name, SystemObject&,
                               std::shared_ptr<PresentationFilter>& filter) override {
        // Names are kept in the order of the calls, repeats included, so a test can tell how often
        // and with what name a presentation was asked for.
        components.presentations.push_back(name);
        filter = std::make_shared<FakePresentationFilter>();
        return S_OK;
    }

private:
    FakeCMapComponents& components;
};

class FakeFormatter : public AttributeFormatter {
public:
    explicit FakeFormatter(FakeCMapComponents& c) : components(c) {}
    HRESULT setDictionary(std::shared_ptr<Dictionary>) override { return S_OK; }
    HRESULT classText(int code, std::string& text) override {
        // Read from a map of its own, not from the dictionary's classTexts, so a test can give the
        // two sources different texts and see which one the caller used.
        text = components.formatterClassTexts.count(code) != 0 ? components.formatterClassTexts.at(code) : "";
        return S_OK;
    }
    HRESULT attributeText(int, std::string& text) override {
        text.clear();
        return S_OK;
    }
    HRESULT valueText(int, int, std::string& text) override {
        text.clear();
        return S_OK;
    }

private:
    FakeCMapComponents& components;
};

class FakeFormatterFactory : public AttributeFormatterFactory {
public:
    explicit FakeFormatterFactory(FakeCMapComponents& c) : components(c) {}
    HRESULT createFormatter(const Guid&, int, std::shared_ptr<AttributeFormatter>& formatter) override {
        formatter = std::make_shared<FakeFormatter>(components);
        return S_OK;
    }

private:
    FakeCMapComponents& components;
};

// Keeps no state itself: scale, centre and the rest sit in components.viewState. All views made
// from the same components therefore move together, and a test can set or read the state without
// having the view.
class FakeView : public View {
public:
    explicit FakeView(FakeCMapComponents& c) : components(c) {}
    HRESULT getState(ViewState& state) override {
        state = components.viewState;
        return S_OK;
    }
    HRESULT setState(const ViewState& state) override {
        components.viewState = state;
        return S_OK;
    }
    HRESULT getLevel(int& level) override {
        level = 3;
        return S_OK;
    }
    HRESULT screenRectToRegion(const ScreenRect& rect, Region& region) override {
        NrmPoint a, b;
        // The corners are projected as they come and are not sorted. With the centre at (0, 0), a
        // rect from (0, 0) to (10, 20) becomes the region 0, 0, 10000, 20000.
        screenToNrm(ScreenPoint{rect.x1, rect.y1}, a);
        screenToNrm(ScreenPoint{rect.x2, rect.y2}, b);
        region = Region{a.x, a.y, b.x, b.y};
        return S_OK;
    }
    HRESULT screenToNrm(const ScreenPoint& point, NrmPoint& result) override {
        // Screen point (0, 0) falls on the centre itself, not on a corner of the picture. With the
        // centre at (50000, 0), pixel (5, 2) gives (55000, 2000). Both axes keep their direction.
        result = NrmPoint{components.viewState.centre.x + point.x * kUnitsPerPixel,
                          components.viewState.centre.y + point.y * kUnitsPerPixel};
        return S_OK;
    }
    HRESULT nrmToScreen(const NrmPoint& point, ScreenPoint& result) override {
        result = ScreenPoint{(point.x - components.viewState.centre.x) / kUnitsPerPixel,
                             (point.y - components.viewState.centre.y) / kUnitsPerPixel};
        return S_OK;
    }

private:
    FakeCMapComponents& components;
};

// Notes the angle and leaves points and rects as they are, so screen positions in tests stay the
// same whatever angle is set.
class FakeRotation : public Rotation {
public:
    explicit FakeRotation(FakeCMapComponents& c) : components(c) {}
    HRESULT setAngle(double degrees) override {
        components.rotationAngle = degrees;
        return S_OK;
    }
    HRESULT unrotate(ScreenPoint&) override { return S_OK; }
    HRESULT rotate(ScreenPoint&) override { return S_OK; }
    HRESULT unrotateRect(ScreenRect&) override { return S_OK; }

private:
    FakeCMapComponents& components;
};

class FakeDrawingSupport : public DrawingSupport {
public:
    HRESULT prepare() override { return S_OK; }
};

class FakeDepthFilter : public DepthFilter {
public:
    explicit FakeDepthFilter(FakeCMapComponents& c) : components(c) {}
    HRESULT setFirstValue(double value) override {
        // Both setters append to one list, so the order of the calls is what tells the values
        // apart: a first value of 5 and then a second of 10 leave {5, 10}.
        components.depthFilterValues.push_back(value);
        return S_OK;
    }
    HRESULT setKeyed(int, const Variant&) override { return S_OK; }
    HRESULT setSecondValue(double value) override {
        components.depthFilterValues.push_back(value);
        return S_OK;
    }
    HRESULT queryFilter(std::shared_ptr<QueryFilter>& filter) override {
        // Success with a null filter, so callers have to cope with having no filter to pass on.
        filter.reset();
        return S_OK;
    }

private:
    FakeCMapComponents& components;
};

class FakeGuard : public GuardEngine {
public:
    explicit FakeGuard(FakeCMapComponents& c) : components(c) {}
    HRESULT check(const std::vector<NrmPoint>& polygon, const NrmPoint&, QueryFilter*, GuardSource source,
                  std::vector<GuardResult>& results) override {
        components.guardPolygons.push_back(polygon);
        // Dangers are reported when the source is the system object; for another kind of source
        // the caller's results stay untouched. guardResult is returned apart from this, so a test
        // can combine filled results with a failure code.
        if (std::holds_alternative<SystemObject*>(source)) results = components.chartDangers;
        return components.guardResult;
    }

private:
    FakeCMapComponents& components;
};

} // namespace

Guid objectGuid(int n) {
    Guid id{};
    id[0] = 0xAB;
    // One byte holds n, so ids differ for 0 to 255 and 256 gives the same id as 0.
    id[15] = static_cast<std::uint8_t>(n);
    return id;
}

HRESULT FakeChartObject::id(Guid& out) {
    out = objectId;
    return S_OK;
}

HRESULT FakeChartObject::databaseKind(Guid& out) {
    out = kind;
    return S_OK;
}

HRESULT FakeChartObject::classCode(int& out) {
    out = code;
    return S_OK;
}

HRESULT FakeChartObject::attribute(int attributeCode, Variant& value) {
    // The first entry with the code wins when a code was added twice. If there is none, value
    // keeps what the caller had in it.
    for (const auto& [c, v] : attributeList)
        if (c == attributeCode) {
            value = v;
            return S_OK;
        }
    return E_FAIL;
}

HRESULT FakeChartObject::attributes(std::vector<std::pair<int, Variant>>& out) {
    out = attributeList;
    return S_OK;
}

HRESULT FakeChartObject::members(std::vector<std::shared_ptr<ChartObject>>& out) {
    out = memberList;
    return S_OK;
}

HRESULT FakeChartObject::relatedObjects(int which, std::vector<Guid>& ids) {
    // The valid values are the two indexes of the related array; the check has to come before the
    // access.
    if (which < 0 || which > 1) return E_INVALIDARG;
    ids = related[which];
    return S_OK;
}

HRESULT FakeChartObject::outline(View&, Outline& out) {
    out = shape;
    return S_OK;
}

HRESULT FakeChartObject::openAttachment(const std::string& name, std::shared_ptr<Stream>& stream) {
    // Noted before the lookup, so attempts to open a missing attachment are recorded too. On
    // success the stream gets a copy of the bytes and starts at their beginning, even if the same
    // name was opened before.
    openedAttachments.push_back(name);
    const auto it = attachments.find(name);
    if (it == attachments.end()) return E_FAIL;
    stream = std::make_shared<FakeStream>(it->second);
    return S_OK;
}

std::shared_ptr<FakeChartObject> FakeCMapComponents::find(const Guid& id) const {
    // Chart objects are searched first, then mariner objects, then known ones, so with a duplicate
    // id the earlier list decides. The search is linear and reads the lists as they stand at the
    // call.
    for (const auto* list : {&chartObjects, &marinerObjects, &knownObjects})
        for (const auto& object : *list)
            if (object->objectId == id) return object;
    return nullptr;
}

HRESULT FakeCMapComponents::createSystem(std::shared_ptr<SystemObject>& out) {
    // A refused creation leaves out unset and is not counted, so systemsCreated gives the number
    // of systems really handed out.
    if (failSystem) return E_CLASS_NOT_REGISTERED;
    ++systemsCreated;
    out = std::make_shared<FakeSystem>(*this);
    return S_OK;
}

HRESULT FakeCMapComponents::createChartDatabase(std::shared_ptr<ChartDatabase>& out) {
    out = std::make_shared<FakeChartDatabase>(*this);
    return S_OK;
}

HRESULT FakeCMapComponents::createMarinerDatabase(std::shared_ptr<MarinerDatabase>& out) {
    if (failMariner) return E_CLASS_NOT_REGISTERED;
    out = std::make_shared<FakeMariner>(*this);
    return S_OK;
}

HRESULT FakeCMapComponents::createGeoControlDatabase(std::shared_ptr<GeoControlDatabase>& out) {
    if (failGeoControl) return E_CLASS_NOT_REGISTERED;
    // The interface class itself is created, with nothing overridden, as tests need no more than
    // its presence or, through failGeoControl, its absence.
    out = std::make_shared<GeoControlDatabase>();
    return S_OK;
}

HRESULT FakeCMapComponents::createPresentationLibrary(std::shared_ptr<PresentationLibrary>& out) {
    out = std::make_shared<FakePresentationLibrary>(*this);
    return S_OK;
}

HRESULT FakeCMapComponents::createAttributeFormatterFactory(std::shared_ptr<AttributeFormatterFactory>& out) {
    out = std::make_shared<FakeFormatterFactory>(*this);
    return S_OK;
}

HRESULT FakeCMapComponents::createView(std::shared_ptr<View>& out) {
    if (failView) return E_CLASS_NOT_REGISTERED;
    out = std::make_shared<FakeView>(*this);
    return S_OK;
}

HRESULT FakeCMapComponents::createRotation(std::shared_ptr<Rotation>& out) {
    out = std::make_shared<FakeRotation>(*this);
    return S_OK;
}

HRESULT FakeCMapComponents::createDrawingSupport(std::shared_ptr<DrawingSupport>& out) {
    out = std::make_shared<FakeDrawingSupport>();
    return S_OK;
}

HRESULT FakeCMapComponents::createGuardEngine(std::shared_ptr<GuardEngine>& out) {
    out = std::make_shared<FakeGuard>(*this);
    return S_OK;
}

HRESULT FakeCMapComponents::createDepthFilter(std::shared_ptr<DepthFilter>& out) {
    out = std::make_shared<FakeDepthFilter>(*this);
    return S_OK;
}

} // namespace fake
