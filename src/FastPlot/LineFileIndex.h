#pragma once
// Where the line records of a line file lie. Lines are records of different
// lengths, so finding one by its id would mean walking every record before it;
// the store keeps this table of "lines.dat" of each map instead, made by one walk
// over the record heads when the file is first used (or no longer is the file it
// was made from) and kept up to date by the store's own writes.
//
// Only whole records are listed: a record whose point count runs past the end of
// the file is what an interrupted append left, and so is everything after it.
#include <array>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

// The file an index was made from: another file under the same name, or the
// same file grown, cut or written to by someone else (its modification time or
// the counters of its header changed), no longer matches.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    // The first 12 bytes: the header of "lines.dat" (id counter, cleaning flag).
    std::array<std::uint8_t, 12> head{};

    bool operator==(const FileIdentity&) const = default;
    // The identity of the open file (its stream must hold no unwritten bytes).
    static FileIdentity of(std::FILE* file);
};

class LineFileIndex {
public:
    struct Record {
        std::int64_t offset = 0;
        std::int32_t id = -1;
        std::int32_t count = 0; // points; a count below 1 stands for none

        std::int64_t length() const;
    };

    // Walks the record heads of the open file from the offset of its first record;
    // false when the file could not be read.
    bool build(std::FILE* file, std::int64_t firstRecord);
    bool isFor(const FileIdentity& identity) const { return m_built && identity == m_identity; }
    void setIdentity(const FileIdentity& identity) { m_identity = identity; }
    void forget() { m_built = false; }

    // The first live record with the id, or null.
    const Record* find(std::int32_t id) const;
    const std::vector<Record>& records() const { return m_records; }
    // The end of the last whole record: where the next one belongs.
    std::int64_t wholeEnd() const { return m_wholeEnd; }

    // A record written at wholeEnd().
    void appended(std::int32_t id, std::int32_t count);
    // The record at the offset now carries id -1.
    void markDeleted(std::int64_t offset);

private:
    void listFirst(std::size_t index);

    std::vector<Record> m_records;
    std::unordered_map<std::int32_t, std::size_t> m_first;
    std::int64_t m_wholeEnd = 0;
    FileIdentity m_identity;
    bool m_built = false;
};
