/*
 * Keeps the one set of presentation and watch settings in memory and moves it to and from the
 * registry. The first getInstance creates the object, loads it and then offers its draught values
 * to the echo sounders; destroyInstance withdraws them before deleting. load and save walk the
 * same value names, so a setting needs a line in each. The label font is built on demand from the
 * stored font record and dropped whenever that record is set.
 */
#include "Vessel/StaticMovingObjectSettings.h"

#include "Instrument/OwnShipTransducerSettings.h"
#include "Registry/Registry.h"

#include <QFont>

#include <cstdlib>

namespace {

// A plain pointer inside a function needs no construction or destruction at run time, so the exit
// handler can still use it.
StaticMovingObjectSettings*& instanceSlot() {
    static StaticMovingObjectSettings* instance = nullptr;
    return instance;
}

// Built during static initialisation, so static objects of other files must not call getInstance
// from their constructors.
const std::string kKey = StaticMovingObjectSettingsRegistryKey;

// Turns the array index into the 1-based number used in the registry: index 0 gives "show
// destinationline 1".
std::string showDestinationLineName(int index) { return "show destinationline " + std::to_string(index + 1); }

// The echo sounders correct their depths with the own ship's settings as they are
// in memory, so a change takes effect before it is saved.
class OwnShipTransducerValues final : public OwnShipTransducerSettings {
public:
    // Asks getInstance on each call instead of keeping a pointer that destroyInstance would leave
    // dangling.
    double getDraftAtTransducer() const override {
        return StaticMovingObjectSettings::getInstance()->getOwnShipSettings().draftAtTransducer;
    }
    double getTransducerToKeel() const override {
        return StaticMovingObjectSettings::getInstance()->getOwnShipSettings().transducerToKeel;
    }
};

const OwnShipTransducerValues transducerValues;

} // namespace

StaticMovingObjectSettings* StaticMovingObjectSettings::getInstance() {
    StaticMovingObjectSettings*& instance = instanceSlot();
    if (instance == nullptr) {
        // The flag outlives the instance, so destroying and creating it again does not register a
        // second exit handler.
        static bool cleanupRegistered = false;
        if (!cleanupRegistered) {
            cleanupRegistered = true;
            std::atexit(&StaticMovingObjectSettings::destroyInstance);
        }
        // The slot is filled before load() runs, so a getInstance call made during loading would
        // find this object and not create another.
        instance = new StaticMovingObjectSettings();
        instance->load();
        setOwnShipTransducerSettings(&transducerValues);
    }
    return instance;
}

void StaticMovingObjectSettings::destroyInstance() {
    StaticMovingObjectSettings*& instance = instanceSlot();
    // Withdrawn first, because a later query through transducerValues would call getInstance and
    // bring the settings back to life.
    if (instance != nullptr) setOwnShipTransducerSettings(nullptr);
    delete instance;
    instance = nullptr;
}

StaticMovingObjectSettings::StaticMovingObjectSettings() : tgtInfoFont(defaultRegistryFont()) {}

StaticMovingObjectSettings::~StaticMovingObjectSettings() = default;

void StaticMovingObjectSettings::load() {
    ownShip.key = kKey + "\\Own Ship Settings";
    ownShip.load();
    arpaTarget.key = kKey + "\\Arpa Tgt Settings";
    arpaTarget.load();

    int type = TrueVectors;
    readRegistryInt(kKey, "vector type", type);
    // Only a stored 1 selects relative vectors; another number, such as 7, falls back to true
    // vectors. setVectorType makes no such check.
    vectorType = type == RelativeVectors ? RelativeVectors : TrueVectors;
    readRegistryBool(kKey, "show headingline", showHeadingLine);
    for (int i = 0; i < 4; ++i) readRegistryBool(kKey, showDestinationLineName(i), showDestinationLine[i]);
    readRegistryBool(kKey, "show vectors", showVectors);
    readRegistryInt(kKey, "vector length", vectorLength);
    readRegistryBool(kKey, "infinite vectors", infiniteVectors);
    readRegistryInt(kKey, "past history length", pastHistoryLength);
    readRegistryInt(kKey, "past history interval count", pastHistoryIntervalCount);
    readRegistryBool(kKey, "show past history OS", showPastHistoryOS);
    readRegistryBool(kKey, "show past history ARPA", showPastHistoryARPA);
    readRegistryBool(kKey, "show past history AIS", showPastHistoryAIS);
    readRegistryBool(kKey, "show tgt number", showTgtNumber);
    readRegistryBool(kKey, "show tgt name", showTgtName);
    DWORD colour = 0;
    // The colour in memory changes only when the read reports success, so the initial 0 never ends
    // up as black text.
    if (readRegistryDword(kKey, "tgt info txt color", colour)) tgtInfoTxtColor = colour;
    // A missing or incomplete font gives the 12-point Arial of the font reader.
    LogFont font = tgtInfoFont;
    readRegistryFont(kKey, "tgt info font", font);
    // Goes through the setter so that loading again also drops a label font built from the earlier
    // record.
    setTgtInfoFont(font);
    readRegistryInt(kKey, "tgt info txt placement", tgtInfoTxtPlacement);
    readRegistryDouble(kKey, "cpa limit", cpaLimit);
    readRegistryInt(kKey, "tcpa limit", tcpaLimit);
    readRegistryInt(kKey, "arpa timeout", arpaTimeout);
    readRegistryInt(kKey, "ais timeout", aisTimeout);
    readRegistryBool(kKey, "ais alarm active", aisAlarmActive);
    readRegistryInt(kKey, "ais alarm dist", aisAlarmDist);
    readRegistryString(kKey, "ais alarm mmsi", aisAlarmMmsi);
}

void StaticMovingObjectSettings::save() {
    // Set again before saving, because setOwnShipSettings assigns a whole record and may bring
    // another key along. The ARPA record is treated the same way.
    ownShip.key = kKey + "\\Own Ship Settings";
    ownShip.save();
    arpaTarget.key = kKey + "\\Arpa Tgt Settings";
    arpaTarget.save();

    // The names from here on must match those in load() letter for letter, or the value is not
    // found again at the next start.
    writeRegistryInt(kKey, "vector type", vectorType);
    writeRegistryBool(kKey, "show headingline", showHeadingLine);
    for (int i = 0; i < 4; ++i) writeRegistryBool(kKey, showDestinationLineName(i), showDestinationLine[i]);
    writeRegistryBool(kKey, "show vectors", showVectors);
    writeRegistryInt(kKey, "vector length", vectorLength);
    writeRegistryBool(kKey, "infinite vectors", infiniteVectors);
    writeRegistryInt(kKey, "past history length", pastHistoryLength);
    writeRegistryInt(kKey, "past history interval count", pastHistoryIntervalCount);
    writeRegistryBool(kKey, "show past history OS", showPastHistoryOS);
    writeRegistryBool(kKey, "show past history ARPA", showPastHistoryARPA);
    writeRegistryBool(kKey, "show past history AIS", showPastHistoryAIS);
    writeRegistryBool(kKey, "show tgt number", showTgtNumber);
    writeRegistryBool(kKey, "show tgt name", showTgtName);
    writeRegistryDword(kKey, "tgt info txt color", tgtInfoTxtColor);
    writeRegistryFont(kKey, "tgt info font", tgtInfoFont);
    writeRegistryInt(kKey, "tgt info txt placement", tgtInfoTxtPlacement);
    writeRegistryDouble(kKey, "cpa limit", cpaLimit);
    writeRegistryInt(kKey, "tcpa limit", tcpaLimit);
    writeRegistryInt(kKey, "arpa timeout", arpaTimeout);
    writeRegistryInt(kKey, "ais timeout", aisTimeout);
    writeRegistryBool(kKey, "ais alarm active", aisAlarmActive);
    writeRegistryInt(kKey, "ais alarm dist", aisAlarmDist);
    writeRegistryString(kKey, "ais alarm mmsi", aisAlarmMmsi);
}

bool StaticMovingObjectSettings::getShowDestinationLine(int number) const {
    // The range test comes first and guards the index: 4 reads element 3, while 0 and 5 give false
    // without touching the array.
    return number >= 1 && number <= 4 && showDestinationLine[number - 1];
}

void StaticMovingObjectSettings::setShowDestinationLine(int number, bool on) {
    if (number >= 1 && number <= 4) showDestinationLine[number - 1] = on;
}

// Ends the life of the font that getTgtInfoGdiFont handed out, so callers must not keep that
// pointer across this call, load() or destroyInstance().
void StaticMovingObjectSettings::setTgtInfoFont(const LogFont& font) {
    tgtInfoFont = font;
    tgtInfoGdiFont.reset();
}

const QFont* StaticMovingObjectSettings::getTgtInfoGdiFont() {
    if (!tgtInfoGdiFont) {
        // A LogFont height may be negative (character height) or positive (cell height); both are
        // taken as pixels here, so -16 and 16 give the same font.
        const int pixels = std::abs(static_cast<int>(tgtInfoFont.lfHeight));
        // Nothing is cached in this case, so each later call tests the record again until a usable
        // one is set.
        if (pixels <= 0 || tgtInfoFont.lfFaceName[0] == '\0') return nullptr;
        auto font = std::make_unique<QFont>(QString::fromUtf8(tgtInfoFont.lfFaceName));
        font->setPixelSize(pixels);
        // Weight and slant are fixed, whatever the record holds for them.
        font->setWeight(QFont::Normal);
        font->setItalic(false);
        tgtInfoGdiFont = std::move(font);
    }
    return tgtInfoGdiFont.get();
}
