#pragma once
// A geographic position (WGS 84 inside the program) with its spherical-Mercator
// point and its Earth-centred vector cached, and the rhumb-line and great-circle
// navigation the rest of the program calls.
//
// Rhumb-line distances are nautical miles of 1851.852 m on the sphere of radius
// 6378388 m; great-circle distances are arc minutes of the sphere. Courses are true
// courses in degrees, [0, 360).
#include "Vector2D/Vector2D.h"
#include "Vector2D/Vector3D.h"

class BinaryInStream;
class BinaryOutStream;

class GeoPos {
public:
    GeoPos() = default;
    // Angles in degrees, or in radians when inDegrees is false; latitude and
    // longitude are clamped (not wrapped) into [-90, 90] and [-180, 180].
    GeoPos(double latitude, double longitude, bool inDegrees = true, double heightMetres = 0.0);
    explicit GeoPos(const Vector2D& mercator);
    explicit GeoPos(const Vector3D& cartesian);
    GeoPos(const GeoPos&) = default;
    GeoPos& operator=(const GeoPos&) = default;
    virtual ~GeoPos() = default;

    // The scrambled stream form: latitude and longitude offset by the program's
    // scramble tables along the stream's running index, then the plain height.
    virtual void write(BinaryOutStream& out) const;
    // Reads that form back; no clamping, both caches invalid. A short read leaves
    // the stream failed and the position with whatever arrived.
    virtual void read(BinaryInStream& in);

    const double& getLat() const { return lat; }
    const double& getLon() const { return lon; }
    const double& getHeight() const { return height; }
    void setLat(double degrees);
    void setLon(double degrees);
    void setHeight(double metres);

    // Sets latitude and longitude from a Mercator point, which becomes the cache
    // even when a clamp moved the coordinates.
    void setMercator(const Vector2D& mercator);
    // Sets latitude, longitude and height from an Earth-centred vector.
    void setCartesian(const Vector3D& cartesian);
    const Vector2D& getMercator() const;
    const Vector3D& getCartesian() const;
    bool isMercatorValid() const { return mercatorValid; }
    bool isCartesianValid() const { return cartesianValid; }

    // Rhumb-line course and distance (nautical miles) to the target. Distance and
    // rhumbDestination work on the same sphere, so travelling the returned course
    // and distance arrives at the target. To or from a pole the rhumb line is the
    // meridian: course 0 or 180.
    void rhumbCourseDistanceTo(const GeoPos& target, double& course, double& distance) const;
    // The position reached by rhumb line; a negative distance runs the reverse
    // course. The longitude is wrapped across the antimeridian; height 0.
    GeoPos rhumbDestination(double course, double distance) const;

    // The position reached along the great circle (distance in arc minutes, past
    // the antipode too); height 0.
    GeoPos greatCircleDestination(double course, double distance) const;
    // Initial great-circle course and distance in arc minutes. At a pole, here and
    // in greatCircleDestination, the course counts from the pole position's own
    // longitude: from the north pole course C leaves along longitude lon + 180 - C,
    // from the south pole along lon + C.
    void greatCircleCourseDistanceTo(const GeoPos& target, double& course, double& distance) const;
    // Course and distance (arc minutes) to the nearest point of the whole great
    // circle through first and second. Two points in the same place (or antipodal)
    // span no one great circle: course and distance are then NaN, not a figure.
    void courseDistanceToGreatCircle(const GeoPos& first, const GeoPos& second, double& course, double& distance) const;
    // Course and distance (arc minutes) to the nearest point of the segment; a
    // segment of no length is its point.
    void courseDistanceToSegment(const GeoPos& first, const GeoPos& second, double& course, double& distance) const;
    // True on the great circle or left of it, travelling from first to second (and
    // true when the two span no great circle).
    bool isLeftOf(const GeoPos& first, const GeoPos& second) const;
    // The cross-track error to the rhumb line through first and second, the line
    // legs are drawn and sailed along: the rhumb-line course to its nearest point
    // and the distance (nautical miles), positive on the line or left of it
    // travelling from first to second, negative right of it. The nearest point is
    // the foot of the perpendicular in the Mercator plane, where the rhumb line is
    // straight; Mercator keeps right angles, so it meets the line square on the
    // sphere too. False, with nothing set, for a leg of no length and for a leg or
    // position at a pole.
    bool crossTrackToRhumbLine(const GeoPos& first, const GeoPos& second, double& courseToTrack,
                               double& crossTrack) const;

    bool operator==(const GeoPos& other) const { return lat == other.lat && lon == other.lon && height == other.height; }

private:
    void invalidateCaches() { mercatorValid = cartesianValid = false; }

    double lat = 0.0;
    double lon = 0.0;
    double height = 0.0;
    mutable bool mercatorValid = false;
    mutable Vector2D mercator;
    mutable bool cartesianValid = false;
    mutable Vector3D cartesian;
};
