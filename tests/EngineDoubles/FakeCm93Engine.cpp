/*
 * Plays a CM93 engine from data that a test has put into FakeCm93Engine. Set-up goes through
 * dictionary, presentation and database, where failAt can make a step throw; the session then
 * makes queries that hand out the objects of one band, and a draw context paints them through a
 * linear map. Steps write to the engine's shared log, so a test can check their order. The tide
 * part builds its waves from a template and gathers their calculations in the engine. Dictionary,
 * session, queries and draw contexts refer back to the engine, which must outlive them.
 */
#include "EngineDoubles/FakeCm93Engine.h"

#include <QColor>
#include <QPainter>

namespace fake {

namespace {

class FakeCm93Dictionary : public cm93::Dictionary {
public:
    explicit FakeCm93Dictionary(FakeCm93Engine& e) : engine(e) {}
    void setPresentation(cm93::Presentation&) override {
        // This step fails after both dictionary and presentation were opened, which lets a test
        // see how the caller copes with a half-finished set-up.
        if (engine.failAt == 9) throw cm93::EngineError("presentation not accepted");
    }

private:
    FakeCm93Engine& engine;
};

// Keeps its own copy of the centre, so a later newMap call with another centre does not shift a
// map already in use. With the centre at (50000, 20000), pixel (3, -2) is the position (53000,
// 18000), and toScreen leads back to the same pixel.
class FakeMap : public cm93::Map {
public:
    explicit FakeMap(cm93::GeoPoint c) : centre(c) {}
    cm93::ScreenPoint toScreen(const cm93::GeoPoint& p) const override {
        return {(p.x - centre.x) / FakeCm93Engine::UnitsPerPixel, (p.y - centre.y) / FakeCm93Engine::UnitsPerPixel};
    }
    cm93::GeoPoint toGeo(const cm93::ScreenPoint& p) const override {
        return {centre.x + p.x * FakeCm93Engine::UnitsPerPixel, centre.y + p.y * FakeCm93Engine::UnitsPerPixel};
    }
    bool toGeo(const cm93::ScreenRect& r, cm93::GeoRect& rect) const override {
        // Naming the ScreenPoint type picks the point overload of toGeo. The corners keep their
        // order, so a rect given upside down stays so.
        const cm93::GeoPoint a = toGeo(cm93::ScreenPoint{r.x1, r.y1});
        const cm93::GeoPoint b = toGeo(cm93::ScreenPoint{r.x2, r.y2});
        rect = cm93::GeoRect{a.x, a.y, b.x, b.y};
        return true;
    }

private:
    cm93::GeoPoint centre;
};

class FakeCm93Query : public cm93::Query {
public:
    explicit FakeCm93Query(FakeCm93Engine& e) : engine(e) {}
    bool open(const cm93::GeoRect&, std::uint32_t band, const cm93::QueryOptions&) override {
        // Logged before the band is checked, so refused openings can be seen as well.
        engine.log.push_back("open " + std::to_string(band));
        if (engine.closedBands.count(band) != 0) return false;
        const auto it = engine.bands.find(band);
        // A band without an entry opens all the same and simply yields no objects; false is kept
        // for closedBands. The pointers are copied, so editing the band later does not disturb
        // this query, but the objects must stay alive.
        if (it != engine.bands.end()) objects = it->second;
        return true;
    }
    const cm93::Object* next() override { return index < objects.size() ? objects[index++] : nullptr; }
    void close() override {}

private:
    FakeCm93Engine& engine;
    std::vector<const Cm93Object*> objects;
    std::size_t index = 0;
};

class FakeSession : public cm93::Session {
public:
    explicit FakeSession(FakeCm93Engine& e) : engine(e) {}
    std::unique_ptr<cm93::Query> createQuery() override { return std::make_unique<FakeCm93Query>(engine); }

private:
    FakeCm93Engine& engine;
};

// Paints each object's first point as a 3 x 3 square in the palette colour of
// its class number (red without a palette).
class FakeDrawContext : public cm93::DrawContext {
public:
    // Painter, map and palette are borrowed and have to stay alive as long as the context does.
    FakeDrawContext(FakeCm93Engine& e, QPainter& p, const cm93::Map& m, int l, const cm93::Palette* pal)
        : engine(e), painter(p), map(m), level(l), palette(pal) {}
    void setDepthValues(const std::vector<double>& depths) override {
        engine.log.push_back("depths " + std::to_string(depths.size()));
    }
    void draw(const cm93::Object& object) override {
        // Logged before the geometry is looked at, so an object without points leaves a log entry
        // but no pixels.
        engine.log.push_back("draw " + std::to_string(object.classCode()) + " level " + std::to_string(level));
        const cm93::Geometry shape = object.geometry();
        if (shape.points.empty()) return;
        const cm93::ScreenPoint s = map.toScreen(shape.points.front());
        // The mask keeps the index within 0 to 255: class 300 takes colour 44, the same as class
        // 44.
        const QColor colour = palette ? QColor::fromRgba((*palette)[static_cast<std::size_t>(object.classCode() & 0xFF)])
                                      : QColor(Qt::red);
        // Starting one pixel up and left centres the square on the point: a point at (10, 10)
        // covers 9 to 11 on both axes.
        painter.fillRect(s.x - 1, s.y - 1, 3, 3, colour);
    }

private:
    FakeCm93Engine& engine;
    QPainter& painter;
    const cm93::Map& map;
    int level;
    const cm93::Palette* palette;
};

} // namespace

// Like text, colours and at, returns the object itself so that calls can be chained. Attributes
// are appended and not replaced; if a code is given twice, attribute finds the first one.
Cm93Object& Cm93Object::number(int attributeCode, float value) {
    Cm93Attribute a;
    a.number = value;
    attributeList.emplace_back(attributeCode, a);
    return *this;
}

Cm93Object& Cm93Object::text(int attributeCode, std::string value, std::string attributeName) {
    Cm93Attribute a;
    a.text = std::move(value);
    a.name = std::move(attributeName);
    attributeList.emplace_back(attributeCode, a);
    return *this;
}

Cm93Object& Cm93Object::colours(int attributeCode, std::vector<std::uint8_t> values) {
    Cm93Attribute a;
    a.bytes = std::move(values);
    attributeList.emplace_back(attributeCode, a);
    return *this;
}

Cm93Object& Cm93Object::at(std::vector<cm93::GeoPoint> points, int type) {
    shape.status = 0;
    shape.type = type;
    shape.points = std::move(points);
    // Counts shape.points and not the parameter, which has been moved from by now. All points go
    // into a single part, so three points give a part with the count 3.
    shape.parts = {cm93::Geometry::Part{static_cast<int>(shape.points.size()), 0}};
    return *this;
}

std::vector<const cm93::Object*> Cm93Object::subObjects() const { return {subs.begin(), subs.end()}; }

const cm93::Attribute* Cm93Object::attribute(int attributeCode) const {
    for (const auto& [code, value] : attributeList)
        if (code == attributeCode) return &value;
    return nullptr;
}

// Gives the attributes without their codes, in the order they were added. The pointers lead into
// attributeList, so adding another attribute can make them invalid.
std::vector<const cm93::Attribute*> Cm93Object::attributes() const {
    std::vector<const cm93::Attribute*> list;
    for (const auto& entry : attributeList) list.push_back(&entry.second);
    return list;
}

// The answer is what the test has set, whatever map and rect are given. Kind and bounds are
// written even when hit is false.
bool Cm93Object::testGeometry(const cm93::Map&, const cm93::GeoRect&, int, cm93::MapObject& result) const {
    result.kind = hitKind;
    result.bounds = hitBounds;
    return hit;
}

void FakeTideWave::calculate(double step, std::uint8_t day, std::uint8_t month, std::uint16_t year) {
    // Throws before anything is recorded, so a failed day is absent from the calculations. The
    // points are not recomputed; they stay as the test set them.
    if (throwOnCalculate) throw cm93::EngineError("no tide for that day");
    if (calculations != nullptr) calculations->push_back({step, day, month, year});
}

std::unique_ptr<cm93::Dictionary> FakeCm93Engine::openDictionary(const std::string&, const std::string& attrFolder) {
    // Log and folder are written before the possible throw, here as in the next two steps, so a
    // test can see which step was reached.
    log.push_back("dictionary");
    foldersGiven.push_back(attrFolder);
    if (failAt == 5) throw cm93::EngineError("no dictionary");
    return std::make_unique<FakeCm93Dictionary>(*this);
}

std::unique_ptr<cm93::Presentation> FakeCm93Engine::openPresentation(cm93::Dictionary&, const std::string& name,
                                                                     const std::string& attrFolder) {
    log.push_back("presentation " + name);
    foldersGiven.push_back(attrFolder);
    if (failAt == 6) throw cm93::EngineError("no presentation");
    return std::make_unique<cm93::Presentation>();
}

std::unique_ptr<cm93::Session> FakeCm93Engine::openDatabase(cm93::Dictionary&, const std::string& mapsFolder,
                                                            std::uint32_t cache, const std::string&) {
    log.push_back("database " + std::to_string(cache));
    foldersGiven.push_back(mapsFolder);
    if (failAt == 10) throw cm93::EngineError("no database");
    return std::make_unique<FakeSession>(*this);
}

std::unique_ptr<cm93::Map> FakeCm93Engine::newMap(int, std::uint32_t scale, const cm93::GeoPoint& centre, int, int,
                                                  int dotsPerMetreX, int) {
    ++mapsMade;
    lastMapScale = scale;
    lastMapCentre = centre;
    lastDotsPerMetreX = dotsPerMetreX;
    return std::make_unique<FakeMap>(centre);
}

std::unique_ptr<cm93::DrawContext> FakeCm93Engine::createDrawContext(QPainter& painter, const cm93::Map& map,
                                                                     const cm93::GeoRect&, int level, int, int,
                                                                     const cm93::Palette* palette) {
    return std::make_unique<FakeDrawContext>(*this, painter, map, level, palette);
}

int FakeCm93Engine::loadTideData(const std::string&) { return tideLoadResult; }

void FakeCm93Engine::tidePoint(int index, cm93::TideIndexRecord& record) {
    // Gives the bytes not written below a value other than zero, so that reading from the wrong
    // place does not pass for a zero position.
    record.fill(0xEE);
    const auto [latitude, longitude] = ports.at(static_cast<std::size_t>(index));
    // Low byte first, in 16 bits: 3000 minutes is 0x0BB8 and is stored as B8, 0B; -90 becomes A6,
    // FF. The reader must take the pair as signed. An index outside ports makes at throw.
    record[2] = static_cast<std::uint8_t>(latitude & 0xFF);
    record[3] = static_cast<std::uint8_t>((latitude >> 8) & 0xFF);
    record[4] = static_cast<std::uint8_t>(longitude & 0xFF);
    record[5] = static_cast<std::uint8_t>((longitude >> 8) & 0xFF);
}

std::unique_ptr<cm93::TideWave> FakeCm93Engine::createTideWave(int latitudeMinutes, int longitudeMinutes,
                                                               const std::string&, const std::string&) {
    if (waveCreationThrows) throw cm93::EngineError("no tide wave");
    // Each wave is a copy of the template, so a test has to set the template before this call. The
    // position asked for replaces the template's.
    auto wave = std::make_unique<FakeTideWave>(waveTemplate);
    wave->latitudeMinutes = latitudeMinutes;
    wave->longitudeMinutes = longitudeMinutes;
    // Waves write into the engine's list, so the record is still there after the wave is gone.
    wave->calculations = &calculations;
    return wave;
}

} // namespace fake
