#pragma once
// A sound of the program folder as the sound server takes it: the samples of
// an uncompressed (PCM) RIFF WAVE file, read whole once.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct WaveSound {
    int rate = 0;           // frames per second
    int channels = 0;       // 1 or 2, interleaved
    int bitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
    std::vector<std::uint8_t> data;

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }
    double seconds() const { return rate > 0 ? static_cast<double>(data.size()) / bytesPerFrame() / rate : 0.0; }
};

// The file's sound; none, with the reason in error, when the file cannot be
// read or holds no PCM sound of 8 or 16 bits in one or two channels. A data
// chunk that claims more than the file holds gives the frames that are there.
std::optional<WaveSound> readWaveFile(const std::filesystem::path& file, std::string& error);
// The same from the file's bytes.
std::optional<WaveSound> parseWave(const std::vector<std::uint8_t>& bytes, std::string& error);
