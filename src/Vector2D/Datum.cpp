/*
 * Looks up datums and ellipsoids in two shared tables and shifts positions from one datum to
 * another. The first call to getInstance fills the tables, and the find functions make that call
 * themselves. A DatumTransform takes its constants from the table rows once, in setByNames, and
 * transform then applies them to each position without further lookups.
 */
#include "Vector2D/Datum.h"

#include "Utility/NumericHelpers.h"
#include "Vector2D/DatumTables.h"

#include <cmath>
#include <utility>

namespace {

// The table is empty until getInstance fills it, and getEllipsoids does not trigger that.
std::vector<Ellipsoid>& ellipsoidTable() {
    static std::vector<Ellipsoid> table;
    return table;
}

std::vector<Datum>& datumTable() {
    static std::vector<Datum> table;
    return table;
}


} // namespace

Datum::Datum(std::string nameText, std::string ellipsoidName, double shiftX, double shiftY, double shiftZ,
             std::string regionText, double errX, double errY, double errZ, std::int32_t satelliteCount)
    : name(std::move(nameText)), ellipsoid(std::move(ellipsoidName)), dX(shiftX), dY(shiftY), dZ(shiftZ),
      region(std::move(regionText)), errorX(errX), errorY(errY), errorZ(errZ), satellites(satelliteCount) {}

std::string Datum::getDescription() const { return name + " - " + ellipsoid + " - " + region; }

Datum defaultWGS84Datum() { return Datum("WGS 1984", "WGS 84", 0.0, 0.0, 0.0, "Global Definition", -1.0, -1.0, -1.0, 0); }

DatumsManager::~DatumsManager() = default;

DatumsManager* DatumsManager::getInstance() {
    // The initialiser of a local static runs once, and concurrent first callers wait for it, so
    // nobody gets the instance before both tables are filled.
    static DatumsManager* instance = [] {
        // Lives until process exit; the tables are filled once and never change.
        static DatumsManager manager;
        ellipsoidTable() = makeEllipsoidTable();
        datumTable() = makeDatumTable();
        return &manager;
    }();
    return instance;
}

const std::vector<Ellipsoid>& DatumsManager::getEllipsoids() { return ellipsoidTable(); }

const std::vector<Datum>& DatumsManager::getDatums() { return datumTable(); }

Datum DatumsManager::findDatumByDescription(const std::string& description) {
    getInstance();
    for (const Datum& d : datumTable())
        if (d.getDescription() == description) return d;
    return defaultWGS84Datum();
}

// The pointer refers to the table row itself; it stays usable because the table is not resized
// after filling.
const Ellipsoid* DatumsManager::findEllipsoid(const std::string& name) {
    getInstance();
    for (const Ellipsoid& e : ellipsoidTable())
        if (e.name == name) return &e;
    return nullptr;
}

const Datum* DatumsManager::findDatum(const std::string& name, const std::string& ellipsoid, const std::string& region) {
    getInstance();
    for (const Datum& d : datumTable())
        if (d.name == name && d.ellipsoid == ellipsoid && d.region == region) return &d;
    return nullptr;
}

int DatumTransform::setByNames(const std::string& sourceName, const std::string& sourceEllipsoid,
                               const std::string& sourceRegion, const std::string& targetName,
                               const std::string& targetEllipsoid, const std::string& targetRegion) {
    // Cleared first, so a failed lookup also disables a transform that was set up earlier, and
    // transform then returns positions unchanged.
    valid = false;
    const Ellipsoid* es = DatumsManager::findEllipsoid(sourceEllipsoid);
    if (es == nullptr) return UnknownSourceEllipsoid;
    const Datum* ds = DatumsManager::findDatum(sourceName, sourceEllipsoid, sourceRegion);
    if (ds == nullptr) return UnknownDatum;
    const Ellipsoid* et = DatumsManager::findEllipsoid(targetEllipsoid);
    if (et == nullptr) return UnknownTargetEllipsoid;
    const Datum* dt = DatumsManager::findDatum(targetName, targetEllipsoid, targetRegion);
    if (dt == nullptr) return UnknownDatum;

    a = es->semiMajorAxis;
    // The semi-major axis is later a divisor in transform, as the two inverse flattenings are just
    // below.
    nudgeAwayFromZero(a);
    double sourceInverse = es->inverseFlattening;
    double targetInverse = et->inverseFlattening;
    nudgeAwayFromZero(sourceInverse);
    nudgeAwayFromZero(targetInverse);
    f = 1.0 / sourceInverse;
    // The squared eccentricity from the flattening: an inverse flattening of 298.257 gives f of
    // about 0.0033528 and e2 of about 0.0066944.
    e2 = 2.0 * f - f * f;
    df = 1.0 / targetInverse - f;
    da = et->semiMajorAxis - es->semiMajorAxis;
    // Both rows hold shifts to WGS 84, so their difference leads straight from source to target. A
    // source dX of -87 and a target dX of 0 give -87; identical datums give 0.
    dX = ds->dX - dt->dX;
    dY = ds->dY - dt->dY;
    dZ = ds->dZ - dt->dZ;
    // This equals the semi-major axis divided by the semi-minor axis.
    axisRatio = 1.0 / (1.0 - f);
    nudgeAwayFromZero(axisRatio);
    valid = true;
    return Ok;
}

// Only the three texts of each datum are used; the shifts come from the table, so a datum that is
// not listed there yields UnknownDatum whatever shifts it carries.
int DatumTransform::setFromTo(const Datum& source, const Datum& target) {
    return setByNames(source.name, source.ellipsoid, source.region, target.name, target.ellipsoid, target.region);
}

GeoPos DatumTransform::transform(const GeoPos& position) const {
    if (!valid) return position;
    constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
    const double phi = position.getLat() * kDegToRad;
    const double lambda = position.getLon() * kDegToRad;
    const double h = position.getHeight();
    const double sPhi = std::sin(phi);
    const double cPhi = std::cos(phi);
    const double sLambda = std::sin(lambda);
    const double cLambda = std::cos(lambda);

    double w = std::sqrt(1.0 - e2 * sPhi * sPhi);
    nudgeAwayFromZero(w);
    // The radius of curvature in the prime vertical; rm below is the one in the meridian.
    // East-west shifts are divided by the first and north-south shifts by the second, each with
    // the height added.
    double rn = a / w;
    nudgeAwayFromZero(rn);
    double rmDenominator = std::pow(1.0 - e2 * sPhi * sPhi, 1.5);
    nudgeAwayFromZero(rmDenominator);
    const double rm = a * (1.0 - e2) / rmDenominator;

    double latDenominator = rm + h;
    nudgeAwayFromZero(latDenominator);
    // The shift is in metres, and dividing by the radius turns it into radians.
    const double dPhi = (-dX * sPhi * cLambda - dY * sPhi * sLambda + dZ * cPhi + da * rn * e2 * sPhi * cPhi / a +
                         df * (rm * axisRatio + rn / axisRatio) * sPhi * cPhi) /
                        latDenominator;
    // The cosine of the latitude shrinks towards zero at the poles, hence the nudge before the
    // division.
    double lonDenominator = cPhi * (rn + h);
    nudgeAwayFromZero(lonDenominator);
    const double dLambda = (-dX * sLambda + dY * cLambda) / lonDenominator;
    // At latitude 0 and longitude 0 this reduces to dX - da: with dX = -87 and da = -251 the
    // height grows by 164 metres.
    const double dH = dX * cPhi * cLambda + dY * cPhi * sLambda + dZ * sPhi - da * a / rn + df * rn * sPhi * sPhi / axisRatio;

    // The angles are handed over in radians, unlike the degrees read from the position above.
    return GeoPos(phi + dPhi, lambda + dLambda, false, h + dH);
}
