/*
 * Turns the bytes of a PCM wave file into a WaveSound. The file is size-checked and read whole,
 * then its chunks are walked in file order: the format chunk fills in the rate, channels and bits,
 * and the first data chunk after it ends the walk with the samples. Other chunks are stepped over.
 * A failure gives no sound and a reason in error, to which the file reader adds the path.
 */
#include "KernalSettings/WaveFile.h"

#include <algorithm>
#include <fstream>

namespace {

// An alarm sound is seconds long; a file far beyond that is not one.
constexpr std::uintmax_t MaxWaveFileBytes = 16u * 1024u * 1024u;

// Each byte is made unsigned 32-bit before its shift: a top byte of 0x80 or more shifted by 24
// would not fit a signed int. The caller makes sure that four bytes are there.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The length is checked first, so a file shorter than its header is simply no match. The array of
// 5 admits only tags of four letters and their closing zero.
bool tagAt(const std::vector<std::uint8_t>& b, std::size_t at, const char (&tag)[5]) {
    return b.size() >= at + 4 && std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

std::optional<WaveSound> parseWave(const std::vector<std::uint8_t>& bytes, std::string& error) {
    if (!tagAt(bytes, 0, "RIFF") || !tagAt(bytes, 8, "WAVE")) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    WaveSound sound;
    bool haveFormat = false;
    std::size_t at = 12;
    // Eight bytes are a chunk's tag and size. With them known to be there, reading the size stays
    // in bounds and available below cannot wrap under zero.
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = le32(bytes, at + 4);
        const std::size_t body = at + 8;
        const std::size_t available = bytes.size() - body;
        if (tagAt(bytes, at, "fmt ")) {
            if (size < 16 || available < 16) {
                error = "its format chunk is too short";
                return std::nullopt;
            }
            const std::uint16_t format = le16(bytes, body);
            // WAVE_FORMAT_EXTENSIBLE carries PCM in its sub-format's first two bytes.
            const bool extensible = format == 0xFFFE && size >= 26 && available >= 26;
            if (format != 1 && !(extensible && le16(bytes, body + 24) == 1)) {
                error = "its sound is not PCM (format " + std::to_string(format) + ")";
                return std::nullopt;
            }
            sound.channels = le16(bytes, body + 2);
            sound.rate = static_cast<int>(le32(bytes, body + 4));
            sound.bitsPerSample = le16(bytes, body + 14);
            // These limits also keep bytesPerFrame() between 1 and 4, which the division in the
            // data branch relies on.
            if (sound.channels < 1 || sound.channels > 2 || (sound.bitsPerSample != 8 && sound.bitsPerSample != 16) ||
                sound.rate < 1000 || sound.rate > 192000) {
                error = "its sound has " + std::to_string(sound.channels) + " channels of " +
                        std::to_string(sound.bitsPerSample) + " bits at " + std::to_string(sound.rate) + " Hz";
                return std::nullopt;
            }
            haveFormat = true;
        } else if (tagAt(bytes, at, "data")) {
            if (!haveFormat) {
                error = "its data come before its format";
                return std::nullopt;
            }
            std::size_t length = std::min<std::size_t>(size, available);
            // A frame cut off at the end is dropped: 1003 bytes of 16-bit stereo, at 4 bytes a
            // frame, give 1000.
            length -= length % static_cast<std::size_t>(sound.bytesPerFrame());
            if (length == 0) {
                error = "it holds no sound";
                return std::nullopt;
            }
            sound.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                              bytes.begin() + static_cast<std::ptrdiff_t>(body + length));
            return sound;
        }
        if (size > available) break;
        // A chunk at 12 with size 5 has its body at 20 and the next chunk at 26, not 25.
        at = body + size + (size & 1u);  // chunks are padded to an even length
    }
    error = haveFormat ? "it holds no sound" : "it has no format chunk";
    return std::nullopt;
}

std::optional<WaveSound> readWaveFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = file.string() + ": " + ec.message();
        return std::nullopt;
    }
    if (size > MaxWaveFileBytes) {
        error = file.string() + ": " + std::to_string(size) + " bytes are more than an alarm sound holds";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that has become shorter since its size was taken fails here, as fewer bytes come than
    // were asked for.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    auto sound = parseWave(bytes, error);
    if (!sound) error = file.string() + ": " + error;
    return sound;
}
