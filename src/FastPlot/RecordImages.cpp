/*
 * Turns small values of a user-map record into their stored bytes and back, and draws the key
 * bytes that positions are scrambled with. Encoders clear the bytes that carry no data and put the
 * fields at the fixed offsets the decoders read; the caller provides buffers of full size, as no
 * length is checked. The generator's state is one atomic shared by all threads, so the bytes a
 * caller gets depend on who else draws.
 */
#include "FastPlot/RecordImages.h"

#include "FastPlot/FastPlotFile.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

// The minimal standard generator, drawn from by whichever thread makes a
// record (the chart's lines are read on a worker while its points are read):
// each step replaces the state as a whole.
constexpr std::uint64_t kMultiplier = 48271;
constexpr std::uint64_t kModulus = 2147483647;

std::atomic<std::uint32_t>& generatorState() {
    static std::atomic<std::uint32_t> state{1};
    return state;
}

} // namespace

void seedKeyByteGenerator(std::uint32_t seed) {
    // A state of 0 would stay 0 at every step, so a seed of 0 or a multiple of kModulus becomes 1.
    const auto state = static_cast<std::uint32_t>(seed % kModulus);
    generatorState().store(state == 0 ? 1u : state, std::memory_order_relaxed);
}

std::uint8_t drawKeyByte() {
    std::atomic<std::uint32_t>& state = generatorState();
    std::uint32_t current = state.load(std::memory_order_relaxed);
    std::uint32_t next = 0;
    // A failed exchange loads the other thread's state into current, and next is worked out again
    // from it, so no step is taken twice.
    do {
        next = static_cast<std::uint32_t>(current * kMultiplier % kModulus);
    } while (!state.compare_exchange_weak(current, next, std::memory_order_relaxed));
    // From state 1 the next is 48271; shifted right by 7 that is 377, whose low byte is 121.
    return static_cast<std::uint8_t>((next >> 7) & 0xFFu);
}

// A braced list is evaluated left to right, so the first byte drawn is key[0].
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
