/*
 * Drives zlib's inflate from one file into another through two fixed 4096-byte buffers.
 * decompressFile sets up the run's state, opens both files, then alternates between refilling the
 * source buffer, inflating and handing the output to flushOutput, which enforces the bound. The
 * z_stream base carries the buffer positions between these steps. Progress and status go to
 * virtual hooks that do nothing here.
 */
#include "Zip/ZlibEngine.h"

#include "Utility/BoundedFileReading.h"

#include <cstring>
#include <fcntl.h>
#include <limits>

ZlibEngine::ZlibEngine() {
    // The pointer to the base keeps the memset to zlib's fields, so the virtual table pointer and
    // the members of this class stay untouched.
    z_stream* stream = this;
    std::memset(stream, 0, sizeof(z_stream));
    zalloc = Z_NULL;
    zfree = Z_NULL;
    opaque = Z_NULL;
}

ZlibEngine::~ZlibEngine() {
    if (m_source) std::fclose(m_source);
    if (m_destination) std::fclose(m_destination);
}

void ZlibEngine::reportProgress(int) {}

void ZlibEngine::reportStatus(const std::string&) {}

// Above 10000000 bytes the length is divided first, so that consumed * 100 cannot overflow a
// 32-bit unsigned long: 5000000 of 20000000 gives 5000000 / 200000 = 25.
int ZlibEngine::percentDone() const {
    if (m_sourceLength <= 0) return 100;
    const unsigned long consumed = total_in;
    const unsigned long length = static_cast<unsigned long>(m_sourceLength);
    if (length > 10000000UL) return static_cast<int>(consumed / (length / 100));
    return static_cast<int>(consumed * 100 / length);
}

int ZlibEngine::flushOutput() {
    const std::size_t held = BlockSize - avail_out;
    // m_written never exceeds the bound, so the subtraction cannot wrap. With a bound of 5000 the
    // first 4096 bytes pass; a second full block exceeds the remaining 904 and is refused whole.
    if (held > m_outputBound - m_written) return TooLargeResult;
    if (held > 0 && std::fwrite(m_destinationBuffer, 1, held, m_destination) != held) return -1;
    m_written += held;
    next_out = m_destinationBuffer;
    avail_out = BlockSize;
    return 0;
}

int ZlibEngine::decompressFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                               std::uint64_t maxOutputBytes) {
    m_result = Z_OK;
    m_abort = 0;
    m_outputBound = maxOutputBytes;
    m_written = 0;
    avail_in = 0;
    next_in = m_sourceBuffer;
    next_out = m_destinationBuffer;
    avail_out = BlockSize;

    FileDescriptor sourceFile;
    std::uintmax_t sourceSize = 0;
    const FileReadStatus opened = openRegularDescriptor(source, O_RDONLY, sourceFile, sourceSize);
    if (opened != FileReadStatus::Read) {
        reportStatus(fileReadProblem(opened));
        return Z_ERRNO;
    }
    m_source = ::fdopen(sourceFile.get(), "rb");
    if (!m_source) return Z_ERRNO;
    // The stream owns the descriptor from here; keeping it in sourceFile too would close it twice.
    sourceFile.release();
    m_destination = std::fopen(destination.c_str(), "wb");
    if (!m_destination) {
        std::fclose(m_source);
        m_source = nullptr;
        return Z_ERRNO;
    }
    m_sourceLength = static_cast<long>(std::min<std::uintmax_t>(sourceSize, std::numeric_limits<long>::max()));

    m_result = inflateInit(this);
    if (m_result == Z_OK) {
        while (!m_abort) {
            if (avail_in == 0) {
                avail_in = static_cast<uInt>(std::fread(m_sourceBuffer, 1, BlockSize, m_source));
                next_in = m_sourceBuffer;
                if (avail_in == 0) break;
            }
            m_result = inflate(this, Z_NO_FLUSH);
            if (avail_out < static_cast<uInt>(BlockSize)) {
                if (const int flushed = flushOutput(); flushed != 0) {
                    m_result = flushed;
                    break;
                }
            }
            if (m_result != Z_OK) break;
            reportProgress(percentDone());
        }
        // Past the bound nothing more is inflated.
        while (!m_abort && m_result != TooLargeResult) {
            // Drains output that zlib still holds after the input ended. A source cut short makes
            // no progress here and keeps an error result, while a finished stream reports
            // Z_STREAM_END again.
            m_result = inflate(this, Z_FINISH);
            if (avail_out == static_cast<uInt>(BlockSize)) break;
            if (const int flushed = flushOutput(); flushed != 0) {
                m_result = flushed;
                break;
            }
            if (m_result != Z_OK) break;
        }
        reportProgress(percentDone());
        inflateEnd(this);
    }
    // Data still in the C library's buffer counts as written only once it reached the file.
    if (std::fflush(m_destination) != 0 && !m_abort) m_result = -1;

    if (m_abort) {
        reportStatus("User Abort");
    } else if (m_result == TooLargeResult) {
        reportStatus("Output Too Large");
    } else if (m_result != Z_OK && m_result != Z_STREAM_END) {
        reportStatus("Zlib Error");
    } else {
        reportStatus("Success");
        m_result = Z_OK;
    }

    std::fclose(m_source);
    m_source = nullptr;
    std::fclose(m_destination);
    m_destination = nullptr;
    return m_abort ? AbortedResult : m_result;
}
