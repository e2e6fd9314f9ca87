#pragma once
// A note: free text attached to a point, line or picture by its id. One 260-byte
// record of "notes.dat": int32 note id (-1 none or deleted), then 256 bytes of
// text (at most 255 characters, zero-padded).
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

class FastNote {
public:
    static constexpr std::size_t kMaxTextLength = 255;

    FastNote() = default;
    // Keeps the first 255 characters of the text.
    FastNote(std::int32_t id, const std::string& text);

    // Id -1 and an empty text first, so a record cut short keeps what arrived.
    bool read(std::FILE* file);
    bool write(std::FILE* file) const;
    void encode(std::uint8_t* out) const;
    void decode(const std::uint8_t* in, std::size_t available);

    std::int32_t getId() const { return noteId; }
    void setId(std::int32_t id) { noteId = id; }
    // The text up to its first zero byte.
    std::string getText() const;
    void setText(const std::string& text);

private:
    std::int32_t noteId = -1;
    std::array<std::uint8_t, 256> text{};
};
