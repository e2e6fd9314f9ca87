#pragma once
// The spherical Mercator plane of the charts (sphere radius 6378388 m) and the
// meridional parts of the rhumb-line destination.

// Radius of the sphere of the Mercator plane and of the Earth-centred vectors.
inline constexpr double kEarthRadius = 6378388.0;
// Metres to nautical miles of 1851.852 m.
inline constexpr double kMetresToNauticalMiles = 0.0005399999568;
inline constexpr double kNauticalMile = 1851.852;

// Metres north of the equator on the Mercator plane.
double mercatorY(double latitudeDegrees);
double latitudeFromMercatorY(double y);
// Metres east of Greenwich (or of a longitude difference).
double mercatorX(double longitudeDegrees);

// Meridional parts in arc minutes on the ellipsoid used for rhumb-line
// destinations (e = 0.08169683; the factor is 3437.8).
double meridionalParts(double latitudeDegrees);

// to - from, brought once into [-180, 180] (+/-180 stay).
double longitudeDifference(double fromLongitude, double toLongitude);
