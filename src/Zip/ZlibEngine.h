#pragma once
// Inflates one zlib stream held in a file into another file, block by block,
// up to a bound on what it writes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <zlib.h>

class ZlibEngine : public z_stream {
public:
    static constexpr int BlockSize = 4096;
    // Returned when the abort flag stopped the run.
    static constexpr int AbortedResult = -7;
    // Returned when the stream inflates to more than the run's bound.
    static constexpr int TooLargeResult = -8;

    ZlibEngine();
    virtual ~ZlibEngine();
    ZlibEngine(const ZlibEngine&) = delete;
    ZlibEngine& operator=(const ZlibEngine&) = delete;

    // Inflates source into destination (created or truncated), writing at most
    // maxOutputBytes. 0 on success, -7 when aborted, -8 when the stream would
    // inflate to more than the bound (the destination then holds at most the
    // bound), otherwise the last zlib result, or -1 after a failed write or when
    // either file cannot be opened (then nothing is inflated). A source that is
    // no regular file (a named pipe, a device) is not opened; its reason is the
    // status then.
    int decompressFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                       std::uint64_t maxOutputBytes);

    virtual void reportProgress(int percent);
    virtual void reportStatus(const std::string& status);

protected:
    // Non-zero stops the run; cleared when a run starts. Subclasses and hooks raise it.
    int m_abort = 0;

private:
    int percentDone() const;
    // Writes what the destination buffer holds: 0, -1 on a short write, or
    // TooLargeResult (nothing written) when it would pass the bound.
    int flushOutput();

    std::FILE* m_source = nullptr;
    std::FILE* m_destination = nullptr;
    long m_sourceLength = 0;
    std::uint64_t m_outputBound = 0;
    std::uint64_t m_written = 0;
    int m_result = 0;
    unsigned char m_sourceBuffer[BlockSize];
    unsigned char m_destinationBuffer[BlockSize];
};
