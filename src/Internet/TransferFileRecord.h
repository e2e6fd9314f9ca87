#pragma once
// One file queued for an upload or a download.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// The open remote side of a transfer; each transfer class has its own kind.
class InternetFile {
public:
    virtual ~InternetFile() = default;
};

struct TransferFileRecord {
    TransferFileRecord(std::string remote, std::string local);
    ~TransferFileRecord();
    TransferFileRecord(TransferFileRecord&&) noexcept;
    TransferFileRecord& operator=(TransferFileRecord&&) noexcept;

    // Closes the local stream; false when data could not be written out.
    bool closeLocalFile();

    // Uploads only: the remote name followed by "_zqtmp".
    std::string temporaryRemoteName;
    // Upload: the file name on the FTP server; download: the object path of the request.
    std::string remoteName;
    std::string localPath;
    std::FILE* localFile = nullptr;
    std::unique_ptr<InternetFile> internetFile;
    // The transfer of this file has been started.
    bool opened = false;
    // The file needs no more work.
    bool done = false;
    std::uint32_t bytesTransferred = 0;
    // Downloads only.
    std::uint64_t expectedBytes = 0;
    // Downloads only: more bytes than this are refused (0: no bound).
    std::uint64_t maxBytes = 0;
};
