#pragma once
// The small pieces embedded in the user-map records (time stamp, colour and
// position images), the per-record key bytes and the scrambling of stored
// positions.
//
// Scrambling (fixed for every user-map file this program writes and reads):
// bytes 3, 4 and 5 of the little-endian latitude double are combined by
// exclusive or with key bytes 1, 2 and 3; bytes 3, 4 and 5 of the longitude
// double with key bytes 3, 1 and 2. Applying it twice restores the value.
#include "Utility/TimeStamp.h"
#include "Vector2D/ColorRGBA.h"
#include "Vector2D/GeoPos.h"

#include <array>
#include <cstdint>

using KeyBytes = std::array<std::uint8_t, 3>;

// The store's pseudo-random generator of key bytes; the store seeds it at start-up.
void seedKeyByteGenerator(std::uint32_t seed);
std::uint8_t drawKeyByte();
KeyBytes drawKeyBytes();

// In place, on the 8 bytes of each double as they lie in a record.
inline void scramblePositionBytes(std::uint8_t* latitude, std::uint8_t* longitude, const KeyBytes& key) {
    latitude[3] ^= key[0];
    latitude[4] ^= key[1];
    latitude[5] ^= key[2];
    longitude[3] ^= key[2];
    longitude[4] ^= key[0];
    longitude[5] ^= key[1];
}
// The same combination, for plain doubles (scrambling and unscrambling are one).
void scramblePosition(double& latitude, double& longitude, const KeyBytes& key);

// Time-stamp image: 4 reserved bytes, hour, minute, second, day, month, year - 1900,
// 2 padding bytes (12 bytes).
void encodeTimeStamp(std::uint8_t* out, const TimeStamp& stamp);
inline void decodeTimeStamp(const std::uint8_t* in, TimeStamp& stamp) {
    stamp.hour = in[4];
    stamp.minute = in[5];
    stamp.second = in[6];
    stamp.day = in[7];
    stamp.month = in[8];
    stamp.year = in[9];
}

// Colour image: 4 reserved bytes, red, green, blue, alpha (8 bytes).
void encodeColor(std::uint8_t* out, const ColorRGBA& color);
void decodeColor(const std::uint8_t* in, ColorRGBA& color);

// Position image (120 bytes): latitude, longitude and height doubles at 8, 16 and 24;
// the rest carries no data.
void encodePosition(std::uint8_t* out, const GeoPos& position);
// Latitude, longitude and height as stored (no clamping).
void decodePosition(const std::uint8_t* in, double& latitude, double& longitude, double& height);
