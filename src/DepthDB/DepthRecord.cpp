/*
 * Converts soundings between memory and their byte form, and keeps sums from which a bin's average
 * is derived. A record carries its own three scramble bytes, drawn at construction and replaced by
 * those in the file on reading, so each record can be decoded by itself. encode and decode define
 * the layout, and the stream functions wrap them. DepthBin changes only its sums and a dirty flag
 * when soundings come and go; getAverage does the division when it is next asked.
 */
#include "DepthDB/DepthRecord.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>

// Doubles and counts are copied byte for byte without swapping, so another byte order would yield
// different files.
static_assert(std::endian::native == std::endian::little, "the depth files are little-endian");

namespace {

// Three bytes of a small fast generator, seeded per thread from the system's
// random source. Nothing depends on the bytes beyond reading back what was written.
std::uint32_t freshScrambleBits() {
    thread_local std::uint64_t state = [] {
        std::random_device device;
        std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
        // A xorshift state of zero would stay zero for good, hence the substitute seed.
        return seed ? seed : 0x9E3779B97F4A7C15ull;
    }();
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // The multiplication shapes only the output; the state itself carries on without it.
    return static_cast<std::uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
}

void fillScramble(std::uint8_t (&scramble)[3]) {
    const std::uint32_t bits = freshScrambleBits();
    scramble[0] = static_cast<std::uint8_t>(bits);
    scramble[1] = static_cast<std::uint8_t>(bits >> 8);
    scramble[2] = static_cast<std::uint8_t>(bits >> 16);
}

// Which scramble byte is combined with bytes 3, 4 and 5 of each coordinate.
// Fixed for all time: files written with it must stay readable.
constexpr int LatitudeScramble[3] = {0, 1, 2};
constexpr int LongitudeScramble[3] = {2, 0, 1};

void scrambleCoordinate(unsigned char* bytes, const std::uint8_t (&scramble)[3], const int (&assignment)[3]) {
    // XOR undoes itself, so the same call scrambles and unscrambles: 0x5A with 0x0F gives 0x55,
    // and 0x55 with 0x0F gives 0x5A again. In the record this touches bytes 6 to 8 for latitude
    // and 14 to 16 for longitude.
    for (int i = 0; i < 3; ++i) bytes[3 + i] ^= scramble[assignment[i]];
}

void putDouble(unsigned char* out, double value) { std::memcpy(out, &value, 8); }
double getDouble(const unsigned char* in) {
    double value;
    std::memcpy(&value, in, 8);
    return value;
}

} // namespace

DepthRecord::DepthRecord() { fillScramble(scramble); }

DepthRecord::DepthRecord(double lat, double lon, double d) : latitude(lat), longitude(lon), depth(d) {
    fillScramble(scramble);
}

void DepthRecord::encode(unsigned char* bytes, int version) const {
    bytes[0] = scramble[0];
    bytes[1] = scramble[1];
    bytes[2] = scramble[2];
    putDouble(bytes + 3, latitude);
    scrambleCoordinate(bytes + 3, scramble, LatitudeScramble);
    putDouble(bytes + 11, longitude);
    scrambleCoordinate(bytes + 11, scramble, LongitudeScramble);
    putDouble(bytes + 19, depth);
    // A version-1 buffer may be only 27 bytes long, so index 27 must not be touched there.
    if (version >= 2) bytes[27] = type;
}

void DepthRecord::decode(const unsigned char* bytes, int version) {
    // The scramble bytes have to be in place before either coordinate is restored, as both depend
    // on them.
    scramble[0] = bytes[0];
    scramble[1] = bytes[1];
    scramble[2] = bytes[2];
    unsigned char coordinate[8];
    std::memcpy(coordinate, bytes + 3, 8);
    scrambleCoordinate(coordinate, scramble, LatitudeScramble);
    latitude = getDouble(coordinate);
    std::memcpy(coordinate, bytes + 11, 8);
    scrambleCoordinate(coordinate, scramble, LongitudeScramble);
    longitude = getDouble(coordinate);
    depth = getDouble(bytes + 19);
    if (version >= 2) type = bytes[27];
}

bool DepthRecord::write(std::FILE* file, int version) const {
    unsigned char bytes[28];
    encode(bytes, version);
    const std::size_t size = fileSize(version);
    return std::fwrite(bytes, 1, size, file) == size;
}

bool DepthRecord::read(std::FILE* file, int version) {
    unsigned char bytes[28];
    const std::size_t size = fileSize(version);
    const std::size_t got = std::fread(bytes, 1, size, file);
    if (got == size) {
        decode(bytes, version);
        return true;
    }
    // Only the fields that arrived whole change.
    if (got >= 3) std::memcpy(scramble, bytes, 3);
    unsigned char coordinate[8];
    // Each threshold is the end of a field. With 15 bytes read, scramble and latitude are
    // replaced, while longitude, depth and type stay as they were.
    if (got >= 11) {
        std::memcpy(coordinate, bytes + 3, 8);
        scrambleCoordinate(coordinate, scramble, LatitudeScramble);
        latitude = getDouble(coordinate);
    }
    if (got >= 19) {
        std::memcpy(coordinate, bytes + 11, 8);
        scrambleCoordinate(coordinate, scramble, LongitudeScramble);
        longitude = getDouble(coordinate);
    }
    if (got >= 27) depth = getDouble(bytes + 19);
    return false;
}

bool DepthRecord::isValid() const {
    // A NaN fails these comparisons and makes the record invalid, as does the depth of 40000 that
    // marks a deletion.
    return std::fabs(latitude) <= 89.9 && std::fabs(longitude) <= 180.0 && isDepthInRange(depth) && type <= 2;
}

std::string depthSourceName(int type) {
    switch (type) {
    case DepthSourceUser: return "user";
    case DepthSourceCommonDB: return "common db";
    case DepthSourceCMap: return "C-Map";
    case DepthSourceSRTM: return "SRTM";
    case DepthSourceExported: return "exported";
    default: return "unknown";
    }
}

DepthBin::DepthBin() = default;

void DepthBin::addDepth(const DepthRecord& record) { addDepth(record.latitude, record.longitude, record.depth); }

void DepthBin::addDepth(double latitude, double longitude, double depth) {
    // Out-of-range depths are passed over silently in both directions, so removing one that was
    // never counted does not upset the count.
    if (!isDepthInRange(depth)) return;
    valid = true;
    sums.latitude += latitude;
    sums.longitude += longitude;
    sums.depth += depth;
    ++count;
    dirty = true;
}

void DepthBin::removeDepth(const DepthRecord& record) {
    removeDepth(record.latitude, record.longitude, record.depth);
}

// Nothing checks that the sounding was added before; the caller must pass the same values, or the
// sums drift away from the count.
void DepthBin::removeDepth(double latitude, double longitude, double depth) {
    if (!valid || count == 0 || !isDepthInRange(depth)) return;
    sums.latitude -= latitude;
    sums.longitude -= longitude;
    sums.depth -= depth;
    --count;
    dirty = true;
    if (count == 0) {
        valid = false;
        // Subtraction leaves rounding residue, as 0.1 + 0.2 - 0.1 - 0.2 does not give exactly
        // zero, so an emptied bin starts afresh.
        sums = DepthRecord();
    }
}

DepthRecord& DepthBin::getAverage() {
    if (!valid) throw std::invalid_argument("trying to get invalid depth");
    // Depths 10 and 14 give a sum of 24 and, times 1/2, an average of 12. The result is a
    // reference to the member, so a later recalculation changes what the caller holds.
    if (dirty && count != 0) {
        dirty = false;
        const double reciprocal = 1.0 / count;
        average.latitude = sums.latitude * reciprocal;
        average.longitude = sums.longitude * reciprocal;
        average.depth = sums.depth * reciprocal;
    }
    return average;
}

bool DepthBin::write(std::FILE* file, int version) const {
    unsigned char head[6];
    head[0] = valid ? 1 : 0;
    // The count sits at an odd offset without padding, so it is copied bytewise instead of writing
    // the struct.
    std::memcpy(head + 1, &count, 4);
    head[5] = dirty ? 1 : 0;
    bool ok = std::fwrite(head, 1, 6, file) == 6;
    ok = average.write(file, version) && ok;
    ok = sums.write(file, version) && ok;
    return ok;
}

bool DepthBin::read(std::FILE* file, int version) {
    unsigned char head[6];
    if (std::fread(head, 1, 6, file) != 6) return false;
    valid = head[0] != 0;
    std::memcpy(&count, head + 1, 4);
    dirty = head[5] != 0;
    // A failure here leaves the bin partly loaded, with the new head but old sums, so its contents
    // should not be used after false.
    return average.read(file, version) && sums.read(file, version);
}
