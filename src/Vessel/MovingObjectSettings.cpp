/*
 * Moves one presentation record of moving objects between memory and the registry and compares two
 * such records. The constructor gives the line attributes their common default, and the key must
 * be set before load or save, as both work below it. Both use the same value names, so a name
 * changed in one must be changed in the other. The dimensions go through one table that load, save
 * and the comparison share, while the other fields are written out in each of the three.
 */
#include "Vessel/MovingObjectSettings.h"

#include "Registry/Registry.h"

#include <string>

namespace {

// The nine dimensions in their registry order.
struct DoubleValue {
    const char* name;
    double MovingObjectSettings::*field;
};
// Pairs each registry value name with a pointer to its member, so an entry added here is loaded,
// saved and compared without further code. After a change of name, values stored under the old one
// are no longer read.
const DoubleValue kDoubles[] = {
    {"gps x offset", &MovingObjectSettings::gpsXOffset},
    {"gps y offset", &MovingObjectSettings::gpsYOffset},
    {"freeboard", &MovingObjectSettings::freeboard},
    {"length", &MovingObjectSettings::length},
    {"width", &MovingObjectSettings::width},
    {"draft fore", &MovingObjectSettings::draftFore},
    {"draft aft", &MovingObjectSettings::draftAft},
    {"draft at transducer", &MovingObjectSettings::draftAtTransducer},
    {"transducer to keel", &MovingObjectSettings::transducerToKeel},
};

// Registry names count from 1 while the array counts from 0: index 0 gives "destinationline 1
// attributes".
std::string destinationLineName(std::size_t index) {
    return "destinationline " + std::to_string(index + 1) + " attributes";
}

} // namespace

UserLineAttributes defaultMovingObjectLineAttributes() {
    return UserLineAttributes(UserLineAttributes::Solid, UserLineAttributes::Thin, ColorRGBA(255, 0, 0, 127));
}

MovingObjectSettings::MovingObjectSettings()
    : vectorAttributes(defaultMovingObjectLineAttributes()),
      headinglineAttributes(defaultMovingObjectLineAttributes()),
      trueWindVectorLineAttributes(defaultMovingObjectLineAttributes()),
      relativeWindVectorLineAttributes(defaultMovingObjectLineAttributes()) {
    destinationlineAttributes.fill(defaultMovingObjectLineAttributes());
}

int MovingObjectSettings::normaliseSymbolType(int type) {
    return (type == SymbolECDIS || type == SymbolScalableOutline) ? type : SymbolFixedOutline;
}

void MovingObjectSettings::load() {
    int type = SymbolFixedOutline;
    // The default goes in through a local, not through symbolType, so a missing value yields 1
    // even if the record held 2 before.
    readRegistryInt(key, "symbol type", type);
    symbolType = normaliseSymbolType(type);
    readRegistryInt(key, "minimum pixel size", minimumPixelSize);
    for (const DoubleValue& d : kDoubles) readRegistryDouble(key, d.name, this->*d.field);
    // Each colour passes through this variable and is taken over only after a successful read, so
    // a missing brush colour cannot pick up the pen colour just read.
    DWORD colour = 0;
    if (readRegistryDword(key, "pen color", colour)) penColor = colour;
    if (readRegistryDword(key, "brush color", colour)) brushColor = colour;
    // Kept as read; alphaByte maps what lies outside 0..100 to the nearer end, so 150 gives 255.
    readRegistryInt(key, "alpha percent", alphaPercent);
    vectorAttributes.readFromRegistry(key, "vector attributes");
    headinglineAttributes.readFromRegistry(key, "headingline attributes");
    for (std::size_t i = 0; i < destinationlineAttributes.size(); ++i)
        destinationlineAttributes[i].readFromRegistry(key, destinationLineName(i));
    readRegistryBool(key, "show true wind vector", showTrueWindVector);
    trueWindVectorLineAttributes.readFromRegistry(key, "true wind vector line attributes");
    readRegistryBool(key, "show relative wind vector", showRelativeWindVector);
    relativeWindVectorLineAttributes.readFromRegistry(key, "relative wind vector line attributes");
}

void MovingObjectSettings::save() const {
    // Only the stored type is normalised, the field stays as it is: a symbolType of 7 is written
    // as 1.
    writeRegistryInt(key, "symbol type", normaliseSymbolType(symbolType));
    writeRegistryInt(key, "minimum pixel size", minimumPixelSize);
    for (const DoubleValue& d : kDoubles) writeRegistryDouble(key, d.name, this->*d.field);
    writeRegistryDword(key, "pen color", penColor);
    writeRegistryDword(key, "brush color", brushColor);
    writeRegistryInt(key, "alpha percent", alphaPercent);
    vectorAttributes.writeToRegistry(key, "vector attributes");
    headinglineAttributes.writeToRegistry(key, "headingline attributes");
    for (std::size_t i = 0; i < destinationlineAttributes.size(); ++i)
        destinationlineAttributes[i].writeToRegistry(key, destinationLineName(i));
    writeRegistryBool(key, "show true wind vector", showTrueWindVector);
    trueWindVectorLineAttributes.writeToRegistry(key, "true wind vector line attributes");
    writeRegistryBool(key, "show relative wind vector", showRelativeWindVector);
    relativeWindVectorLineAttributes.writeToRegistry(key, "relative wind vector line attributes");
}

bool MovingObjectSettings::operator==(const MovingObjectSettings& o) const {
    // Exact comparison without tolerance: a length of 25.0000001 saved as "%f" text comes back as
    // 25 and then differs from the original record.
    for (const DoubleValue& d : kDoubles)
        if (this->*d.field != o.*d.field) return false;
    return key == o.key && symbolType == o.symbolType && minimumPixelSize == o.minimumPixelSize &&
           penColor == o.penColor && brushColor == o.brushColor && alphaPercent == o.alphaPercent &&
           vectorAttributes == o.vectorAttributes && headinglineAttributes == o.headinglineAttributes &&
           destinationlineAttributes == o.destinationlineAttributes && showTrueWindVector == o.showTrueWindVector &&
           trueWindVectorLineAttributes == o.trueWindVectorLineAttributes &&
           showRelativeWindVector == o.showRelativeWindVector &&
           relativeWindVectorLineAttributes == o.relativeWindVectorLineAttributes;
}
