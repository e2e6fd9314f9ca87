/*
 * Declares a chart engine whose answers are plain public members, so tests fill them in directly
 * and read the results from the same place. Objects carry attributes and a shape and are entered
 * by pointer in the engine's bands; queries on a band return them in that order. Neither the bands
 * nor the objects' own links own anything, so the test keeps the objects alive. The tide part
 * copies one template wave for each wave created and collects the calculate calls in the engine.
 */
#pragma once
// A CM93 chart engine for tests: objects are put into scale bands by hand, a
// map is a linear projection of 1000 engine units per pixel about its centre,
// and every call is recorded. The tide part serves a few made-up ports.
#include "platform/Cm93Engine.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fake {

// One type for all sorts of attribute: the members are independent, and the conversion asked for
// decides which is read. A number set here does not show up in toText.
class Cm93Attribute : public cm93::Attribute {
public:
    // Cut, not rounded, by toByte and toUInt: 2.7 gives 2. For toByte it has to lie within 0 to
    // 255, as converting a float outside the target's range is undefined in C++.
    float number = 0.0f;
    // Answers both toText and valueText, so the raw and the readable value are the same here.
    std::string text;
    std::string name;
    std::vector<std::uint8_t> bytes;

    float toFloat() const override { return number; }
    std::uint8_t toByte() const override { return static_cast<std::uint8_t>(number); }
    std::uint32_t toUInt() const override { return static_cast<std::uint32_t>(number); }
    std::string toText() const override { return text; }
    std::vector<std::uint8_t> toByteList() const override { return bytes; }
    std::string nameText() const override { return name; }
    std::string valueText() const override { return text; }
};

class Cm93Object : public cm93::Object {
public:
    int code = 0;
    bool group = false;
    // Not tied to subs: a test that builds a group has to set both directions itself.
    const Cm93Object* ownerObject = nullptr;
    std::vector<const Cm93Object*> subs;
    std::vector<std::pair<int, Cm93Attribute>> attributeList;
    std::string className;
    // Returned by value from geometry, so callers cannot change the object through it.
    cm93::Geometry shape;
    // What testing the geometry gives.
    bool hit = true;
    int hitKind = cm93::MapObject::None;
    cm93::ScreenRect hitBounds;

    Cm93Object& number(int attributeCode, float value);
    // Told apart from the text(int kind) query below by its number of arguments, so the value
    // cannot be left out.
    Cm93Object& text(int attributeCode, std::string value, std::string attributeName = {});
    Cm93Object& colours(int attributeCode, std::vector<std::uint8_t> values);
    Cm93Object& at(std::vector<cm93::GeoPoint> points, int type = cm93::Geometry::Point);

    int classCode() const override { return code; }
    bool isGroup() const override { return group; }
    const cm93::Object* owner() const override { return ownerObject; }
    std::vector<const cm93::Object*> subObjects() const override;
    const cm93::Attribute* attribute(int attributeCode) const override;
    std::vector<const cm93::Attribute*> attributes() const override;
    // Kinds other than ClassNameText give an empty text.
    std::string text(int kind) const override { return kind == ClassNameText ? className : std::string(); }
    cm93::Geometry geometry() const override { return shape; }
    bool testGeometry(const cm93::Map&, const cm93::GeoRect&, int, cm93::MapObject& result) const override;
};

class FakeTideWave : public cm93::TideWave {
public:
    // What numPoints and point report. Empty means a wave with no points; an index outside the
    // list makes point throw std::out_of_range.
    std::vector<float> points;
    // Reported by step and independent of the step passed to calculate, which is merely recorded.
    double stepHours = 0.25;
    std::string name = "Testport";
    int latitudeMinutes = 0;
    int longitudeMinutes = 0;
    int zone = 0;
    bool throwOnCalculate = false;
    // The calls of calculate: step, day, month, year.
    struct Calculation {
        double step;
        int day, month, year;
    };
    // Where calculate leaves its record; null means that nothing is recorded. createTideWave
    // points it at the engine's list.
    std::vector<Calculation>* calculations = nullptr;

    void calculate(double step, std::uint8_t day, std::uint8_t month, std::uint16_t year) override;
    int numPoints() const override { return static_cast<int>(points.size()); }
    float point(int index) const override { return points.at(static_cast<std::size_t>(index)); }
    double step() const override { return stepHours; }
    std::string portName() const override { return name; }
    int portLat() const override { return latitudeMinutes; }
    int portLon() const override { return longitudeMinutes; }
    int timeZone() const override { return zone; }
};

class FakeCm93Engine : public cm93::Engine {
public:
    static constexpr int UnitsPerPixel = 1000;

    // 0: every set-up step works; 5, 6, 9 or 10: that step throws.
    int failAt = 0;
    // The objects of each scale band, in query order.
    std::map<std::uint32_t, std::vector<const Cm93Object*>> bands;
    // Bands whose queries do not open.
    std::set<std::uint32_t> closedBands;
    // Returned unchanged by sp57ColourMap; a test can replace it, also with a list of another
    // length.
    std::vector<int> sp57{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    // "open <band>", "draw <class> level <level>" and the like, in order.
    std::vector<std::string> log;
    int mapsMade = 0;
    // The folders the set-up was given: dictionary attr, presentation attr, database maps.
    std::vector<std::string> foldersGiven;
    // This and the next two hold the values of the latest newMap call alone; mapsMade tells
    // whether there were more.
    std::uint32_t lastMapScale = 0;
    cm93::GeoPoint lastMapCentre;
    int lastDotsPerMetreX = 0;

    // --- tides ---
    int tideLoadResult = 0;
    // Latitude first, then longitude. tidePoint stores 16 bits of each, so values must fit that
    // range.
    std::vector<std::pair<int, int>> ports;  // minutes
    bool waveCreationThrows = false;
    // Copied for each new wave, so set points, name, zone or throwOnCalculate here beforehand. Its
    // position is overwritten in the copy.
    FakeTideWave waveTemplate;
    std::vector<FakeTideWave::Calculation> calculations;
    // Counts the doneTides calls, so a test can check that the tide data was released as often as
    // expected.
    int tidesDone = 0;

    std::unique_ptr<cm93::Dictionary> openDictionary(const std::string& name, const std::string& folder) override;
    std::unique_ptr<cm93::Presentation> openPresentation(cm93::Dictionary&, const std::string& name,
                                                         const std::string& folder) override;
    std::unique_ptr<cm93::Session> openDatabase(cm93::Dictionary&, const std::string& maps, std::uint32_t cache,
                                                const std::string& system) override;
    std::unique_ptr<cm93::Map> newMap(int projection, std::uint32_t scale, const cm93::GeoPoint& centre, int, int,
                                      int dotsPerMetreX, int dotsPerMetreY) override;
    std::unique_ptr<cm93::DrawContext> createDrawContext(QPainter& painter, const cm93::Map& map,
                                                         const cm93::GeoRect& rect, int level, int details, int mode,
                                                         const cm93::Palette* palette) override;
    std::vector<int> sp57ColourMap() const override { return sp57; }
    int loadTideData(const std::string& folder) override;
    int tidePortCount() override { return static_cast<int>(ports.size()); }
    void tidePoint(int index, cm93::TideIndexRecord& record) override;
    void doneTides() override { ++tidesDone; }
    std::unique_ptr<cm93::TideWave> createTideWave(int latitudeMinutes, int longitudeMinutes,
                                                   const std::string& folder, const std::string& text) override;
};

} // namespace fake
