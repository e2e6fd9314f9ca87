/*
 * Reads the one chosen kind of depth sentence and turns its value into metres below the water
 * surface. handleSentence drops other sentences, readDepthFields or parseDPT gets the number, and
 * the correction added depends on whether it was measured from transducer, keel or surface. Each
 * result ends in setDepth, which stamps the time before it tells the observers.
 */
#include "Instrument/EchoSounder.h"

#include "Instrument/OwnShipTransducerSettings.h"
#include "Registry/Registry.h"
#include "Utility/StringUtility.h"

namespace {
// Indexed by DepthType, so the order must match the enum.
constexpr const char* Formatters[] = {"DBT", "DBS", "DBK", "DPT"};
constexpr double SounderFootMetres = 0.3048;
} // namespace

EchoSounder::EchoSounder() : Instrument(instrumentRegistryKey("EchoSounder")) {
    // The restored depth is not stamped, since no sentence has brought it.
    readRegistryDouble(regID, "sounding", depth);
    int type = DepthTypeDBT;
    readRegistryInt(regID, "depth type", type);
    depthType = (type == DepthTypeDBS || type == DepthTypeDBK || type == DepthTypeDPT) ? type : DepthTypeDBT;
}

EchoSounder::~EchoSounder() {
    writeRegistryDouble(regID, "sounding", depth);
    writeRegistryInt(regID, "depth type", depthType);
    observers.clear();
}

void EchoSounder::setDepth(const double& value) {
    depthTick = zelvo::platform::clockMs();
    depth = value;
    observers.forEach([this](EchoSounderObserver& o) { o.newDepth(depth); });
}

int EchoSounder::getInputStatus() {
    status = rateInputAge(depthTick, NoneAge, OldAge);
    return status;
}

void EchoSounder::attachObserver(EchoSounderObserver* observer) {
    if (!observers.canAttach(observer)) return;
    observer->newDepth(depth);
    observers.append(observer);
}

void EchoSounder::detachObserver(EchoSounderObserver* observer) { observers.detach(observer); }

void EchoSounder::handleSentence(const std::vector<std::string>& fields) {
    // setDepthType takes any number, so this range test also keeps the index into Formatters
    // within bounds.
    if (fields.empty() || depthType < DepthTypeDBT || depthType > DepthTypeDPT) return;
    if (!endsWith(fields[0], Formatters[depthType])) return;

    if (depthType == DepthTypeDPT) {
        parseDPT(fields);
        return;
    }
    double value = 0.0;
    if (!readDepthFields(fields, value)) return;
    switch (depthType) {
    case DepthTypeDBT: setDepth(belowTransducerToBelowSurface(value)); break;
    case DepthTypeDBS: setDepth(value); break;
    // DBK counts from the keel, so the draught alone leads to the surface.
    case DepthTypeDBK: setDepth(value + ownShipTransducerSettings().getDraftAtTransducer()); break;
    default: break;
    }
}

double EchoSounder::belowTransducerToBelowSurface(double metres) {
    const OwnShipTransducerSettings& ship = ownShipTransducerSettings();
    // Goes down to the keel first, then up to the surface: 12 m below the transducer, with 1 m
    // from transducer to keel and a draught of 3 m, is 11 m below the keel and 14 m below the
    // surface.
    return metres - ship.getTransducerToKeel() + ship.getDraftAtTransducer();
}

bool EchoSounder::readDepthFields(const std::vector<std::string>& fields, double& metres) {
    // Address plus three pairs of value and unit. With metres empty and 5.5 fathoms given, the
    // result is 5.5 * 1.8288 = 10.06 m.
    if (fields.size() < 7) return false;
    double value = 0.0;
    if (nmeaFieldToDouble(fields, 3, value)) {
        metres = value;
    } else if (nmeaFieldToDouble(fields, 5, value)) {
        metres = value * NmeaFathomMetres;
    } else if (nmeaFieldToDouble(fields, 1, value)) {
        metres = value * SounderFootMetres;
    } else {
        return false;
    }
    return true;
}

void EchoSounder::parseDPT(const std::vector<std::string>& fields) {
    double value = 0.0;
    double offset = 0.0;
    if (!nmeaFieldToDouble(fields, 1, value)) return;
    // An empty offset counts as 0, but one that is present and unreadable drops the sentence, as
    // the reference of the depth is then unknown. With 10 m sounded, an offset of 0.5 gives 10.5
    // m; an offset of -1 and a draught of 3 m give 12 m.
    if (!nmeaField(fields, 2).empty() && !nmeaFieldToDouble(fields, 2, offset)) return;
    if (offset > 0.0) {
        // The distance from the transducer up to the water line.
        setDepth(value + offset);
    } else if (offset < 0.0) {
        // The distance from the transducer down to the keel.
        setDepth(value + offset + ownShipTransducerSettings().getDraftAtTransducer());
    } else {
        // Offset 0 or none: the depth below the transducer, as a DBT gives it.
        setDepth(belowTransducerToBelowSurface(value));
    }
}
