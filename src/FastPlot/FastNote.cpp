/*
 * Converts a note between memory and its fixed 260-byte record. read and write move the record
 * through a stack buffer, while encode and decode place the id in the first four bytes and the
 * text buffer after it.
 */
#include "FastPlot/FastNote.h"

#include "FastPlot/FastPlotFile.h"

#include <algorithm>
#include <cstring>

FastNote::FastNote(std::int32_t id, const std::string& newText) : noteId(id) { setText(newText); }

void FastNote::setText(const std::string& newText) { record::putText(text.data(), text.size(), newText); }

std::string FastNote::getText() const { return record::getStoredText(text.data(), text.size()); }

void FastNote::encode(std::uint8_t* out) const {
    record::putInt32(out, noteId);
    std::memcpy(out + 4, text.data(), text.size());
}

void FastNote::decode(const std::uint8_t* in, std::size_t available) {
    noteId = -1;
    text.fill(0);
    if (available >= 4) noteId = record::getInt32(in);
    // With 10 bytes available, 4 are the id and 6 go into the text; the rest stays zero.
    if (available > 4) std::memcpy(text.data(), in + 4, std::min<std::size_t>(available - 4, text.size()));
    // A full record may hold 256 non-zero text bytes, so the last is given up as terminator.
    text.back() = 0;
}

bool FastNote::read(std::FILE* file) {
    std::uint8_t bytes[kNoteRecordSize];
    const std::size_t got = readAvailable(file, bytes, sizeof bytes);
    decode(bytes, got);
    return got == sizeof bytes;
}

bool FastNote::write(std::FILE* file) const {
    std::uint8_t bytes[kNoteRecordSize];
    encode(bytes);
    return writeBytes(file, bytes, sizeof bytes);
}
