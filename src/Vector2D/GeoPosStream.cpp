// The scrambled stream form of a position: latitude and longitude each offset by
// the entry of the offset table at the wrapper's next running index, then the
// plain height; three little-endian doubles, 24 bytes.
#include "BinaryStream/BinaryInStream.h"
#include "BinaryStream/BinaryOutStream.h"
#include "Vector2D/GeoPos.h"
#include "Vector2D/PositionScramble.h"

namespace {

// A single cycle through all 64 indexes.
constexpr std::int32_t kSuccessor[kScrambleTableLength] = {
    20, 21, 34, 7,  10, 57, 37, 38, 18, 51, 62, 5,  53, 40, 1,  0,  43, 61, 42, 63, 12, 59,
    26, 9,  46, 56, 3,  2,  30, 17, 4,  6,  52, 50, 24, 27, 28, 58, 19, 13, 25, 36, 39, 41,
    14, 23, 29, 11, 45, 22, 15, 16, 31, 47, 32, 48, 54, 49, 33, 55, 35, 8,  60, 44};

// Multiples of 1/256, exact as floats.
constexpr float kOffset[kScrambleTableLength] = {
    35.17578125f,  3.12890625f,   41.77734375f,  6.48828125f,   -7.61328125f,  -42.35546875f, -35.08984375f,
    22.26953125f,  27.22265625f,  -27.0f,        37.55078125f,  -42.03125f,    34.55078125f,  35.7578125f,
    -12.80078125f, 41.359375f,    49.265625f,    42.98046875f,  -8.31640625f,  39.88671875f,  -23.3203125f,
    16.7421875f,   -48.609375f,   -7.1953125f,   19.375f,       -47.77734375f, -19.609375f,   -18.21875f,
    -4.0f,         -2.34765625f,  48.796875f,    17.4765625f,   42.95703125f,  4.515625f,     39.3203125f,
    -44.16796875f, 20.55859375f,  48.1328125f,   -31.3125f,     -40.390625f,   45.109375f,    -17.63671875f,
    48.69140625f,  -16.37109375f, -48.73828125f, 29.9140625f,   43.8515625f,   8.0859375f,    -16.046875f,
    29.60546875f,  29.1875f,      -32.71484375f, -38.9140625f,  -19.4765625f,  -9.76171875f,  -5.43359375f,
    6.17578125f,   9.81640625f,   -1.8828125f,   -43.80078125f, -40.015625f,   -13.22265625f, -21.6015625f,
    -29.7734375f};

std::int32_t wrapIndex(std::int32_t index) {
    const std::int32_t r = index % kScrambleTableLength;
    return r < 0 ? r + kScrambleTableLength : r;
}

double stepOffset(BinaryStream& stream) {
    const std::int32_t next = nextScrambleIndex(stream.getIndex());
    stream.setIndex(next);
    return static_cast<double>(scrambleOffset(next));
}

} // namespace

std::int32_t nextScrambleIndex(std::int32_t index) { return kSuccessor[wrapIndex(index)]; }

float scrambleOffset(std::int32_t index) { return kOffset[wrapIndex(index)]; }

void GeoPos::write(BinaryOutStream& out) const {
    const double scrambledLat = lat + stepOffset(out);
    out.write(scrambledLat);
    const double scrambledLon = lon + stepOffset(out);
    out.write(scrambledLon);
    out.write(height);
}

void GeoPos::read(BinaryInStream& in) {
    // A short read leaves the stream failed and the fields it did not reach as they were.
    double value = 0.0;
    in.read(value);
    const double latOffset = stepOffset(in);
    if (!in.getStream().fail()) lat = value - latOffset;
    in.read(value);
    const double lonOffset = stepOffset(in);
    if (!in.getStream().fail()) lon = value - lonOffset;
    in.read(value);
    if (!in.getStream().fail()) height = value;
    invalidateCaches();
}
