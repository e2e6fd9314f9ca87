#pragma once
// Inflates one zlib stream held in a file into another file, block by block.
#include <cstdio>
#include <filesystem>
#include <string>
#include <zlib.h>

class ZlibEngine : public z_stream {
public:
    static constexpr int BlockSize = 4096;
    // Returned when the abort flag stopped the run.
    static constexpr int AbortedResult = -7;

    ZlibEngine();
    virtual ~ZlibEngine();
    ZlibEngine(const ZlibEngine&) = delete;
    ZlibEngine& operator=(const ZlibEngine&) = delete;

    // Inflates source into destination (created or truncated). 0 on success, -7 when
    // aborted, otherwise the last zlib result, or -1 after a failed write or when
    // either file cannot be opened (then nothing is inflated).
    int decompressFile(const std::filesystem::path& source, const std::filesystem::path& destination);

    virtual void reportProgress(int percent);
    virtual void reportStatus(const std::string& status);

protected:
    // Non-zero stops the run; cleared when a run starts. Subclasses and hooks raise it.
    int m_abort = 0;

private:
    int percentDone() const;
    // Writes what the destination buffer holds; false on a short write.
    bool flushOutput();

    std::FILE* m_source = nullptr;
    std::FILE* m_destination = nullptr;
    long m_sourceLength = 0;
    int m_result = 0;
    unsigned char m_sourceBuffer[BlockSize];
    unsigned char m_destinationBuffer[BlockSize];
};
