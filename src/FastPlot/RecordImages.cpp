#include "FastPlot/RecordImages.h"

#include "FastPlot/FastPlotFile.h"

#include <cstring>
#include <random>

namespace {
std::minstd_rand& generator() {
    static std::minstd_rand g(1u);
    return g;
}

} // namespace

void seedKeyByteGenerator(std::uint32_t seed) { generator().seed(seed == 0 ? 1u : seed); }

std::uint8_t drawKeyByte() { return static_cast<std::uint8_t>((generator()() >> 7) & 0xFFu); }

KeyBytes drawKeyBytes() { return {drawKeyByte(), drawKeyByte(), drawKeyByte()}; }

void scramblePosition(double& latitude, double& longitude, const KeyBytes& key) {
    std::uint8_t lat[8];
    std::uint8_t lon[8];
    std::memcpy(lat, &latitude, 8);
    std::memcpy(lon, &longitude, 8);
    scramblePositionBytes(lat, lon, key);
    std::memcpy(&latitude, lat, 8);
    std::memcpy(&longitude, lon, 8);
}

void encodeTimeStamp(std::uint8_t* out, const TimeStamp& stamp) {
    std::memset(out, 0, kTimeStampImageSize);
    out[4] = stamp.hour;
    out[5] = stamp.minute;
    out[6] = stamp.second;
    out[7] = stamp.day;
    out[8] = stamp.month;
    out[9] = stamp.year;
}

void encodeColor(std::uint8_t* out, const ColorRGBA& color) {
    std::memset(out, 0, 4);
    out[4] = color.red;
    out[5] = color.green;
    out[6] = color.blue;
    out[7] = color.alpha;
}

void decodeColor(const std::uint8_t* in, ColorRGBA& color) {
    color.red = in[4];
    color.green = in[5];
    color.blue = in[6];
    color.alpha = in[7];
}

void encodePosition(std::uint8_t* out, const GeoPos& position) {
    std::memset(out, 0, kPositionImageSize);
    record::putDouble(out + 8, position.getLat());
    record::putDouble(out + 16, position.getLon());
    record::putDouble(out + 24, position.getHeight());
}

void decodePosition(const std::uint8_t* in, double& latitude, double& longitude, double& height) {
    latitude = record::getDouble(in + 8);
    longitude = record::getDouble(in + 16);
    height = record::getDouble(in + 24);
}
