#pragma once
// Reference ellipsoids, local geodetic datums with their shifts to WGS 84, and the
// Molodensky transform between any two datums of the table. Everything the
// program keeps is WGS 84; other datums appear only at its edges.
#include "Vector2D/GeoPos.h"

#include <cstdint>
#include <string>
#include <vector>

struct Ellipsoid {
    std::string name;          // the key by which datums refer to it
    double semiMajorAxis;      // a, metres
    double inverseFlattening;  // 1/f
};

class Datum {
public:
    Datum() = default;
    Datum(std::string name, std::string ellipsoid, double dX, double dY, double dZ, std::string region,
          double errorX, double errorY, double errorZ, std::int32_t satellites);
    Datum(const Datum&) = default;
    Datum& operator=(const Datum&) = default;

    // name " - " ellipsoid " - " region: the datum's key in the registry and dialogs.
    std::string getDescription() const;

    std::string name;
    std::string ellipsoid;
    double dX = 0.0, dY = 0.0, dZ = 0.0;          // shift to WGS 84, metres
    std::string region;
    double errorX = -1.0, errorY = -1.0, errorZ = -1.0; // -1 where unknown
    std::int32_t satellites = 0;                  // 0 where unknown
};

// "WGS 1984" on "WGS 84", "Global Definition": used wherever a datum is missing.
Datum defaultWGS84Datum();

class DatumsManager {
public:
    virtual ~DatumsManager();
    DatumsManager(const DatumsManager&) = delete;
    DatumsManager& operator=(const DatumsManager&) = delete;

    // Creates the manager and fills both tables on first use.
    static DatumsManager* getInstance();

    // The tables; call getInstance first. They never change once filled.
    static const std::vector<Ellipsoid>& getEllipsoids();
    static const std::vector<Datum>& getDatums();

    // A copy of the first datum whose description equals the text exactly; the
    // default WGS 84 datum when none does.
    static Datum findDatumByDescription(const std::string& description);

    // First rows with exactly these texts, or nullptr.
    static const Ellipsoid* findEllipsoid(const std::string& name);
    static const Datum* findDatum(const std::string& name, const std::string& ellipsoid, const std::string& region);

private:
    DatumsManager() = default;
};

// One configured shift from a source datum to a target datum (standard Molodensky).
class DatumTransform {
public:
    enum Result {
        Ok = 0,
        UnknownSourceEllipsoid = 3,
        UnknownTargetEllipsoid = 4,
        UnknownDatum = 5,
    };

    // Not set: positions pass unchanged.
    DatumTransform() = default;

    // Sets up the transform; any failure leaves it not set. Lookups are tried in the
    // order source ellipsoid, source datum, target ellipsoid, target datum.
    int setByNames(const std::string& sourceName, const std::string& sourceEllipsoid, const std::string& sourceRegion,
                   const std::string& targetName, const std::string& targetEllipsoid, const std::string& targetRegion);
    int setFromTo(const Datum& source, const Datum& target);

    bool isValid() const { return valid; }

    // The position in the target datum (height included); a copy when not set.
    GeoPos transform(const GeoPos& position) const;

private:
    bool valid = false;
    double a = 0.0;
    double f = 0.0;
    double e2 = 0.0;
    double da = 0.0;
    double df = 0.0;
    double axisRatio = 1.0;
    double dX = 0.0, dY = 0.0, dZ = 0.0;
};
