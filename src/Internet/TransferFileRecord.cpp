/*
 * Keeps both open ends of one transfer, a C stream and a remote object, owned by a single record.
 * Destruction and move assignment release the remote side first, then close the stream; a
 * moved-from record holds neither, so its destructor closes nothing.
 */
#include "Internet/TransferFileRecord.h"

#include <utility>

TransferFileRecord::TransferFileRecord(std::string remote, std::string local)
    : remoteName(std::move(remote)), localPath(std::move(local)) {}

TransferFileRecord::~TransferFileRecord() {
    internetFile.reset();
    closeLocalFile();
}

TransferFileRecord::TransferFileRecord(TransferFileRecord&& other) noexcept
    : temporaryRemoteName(std::move(other.temporaryRemoteName)),
      remoteName(std::move(other.remoteName)),
      localPath(std::move(other.localPath)),
      localFile(std::exchange(other.localFile, nullptr)),
      internetFile(std::move(other.internetFile)),
      opened(other.opened),
      done(other.done),
      bytesTransferred(other.bytesTransferred),
      expectedBytes(other.expectedBytes),
      maxBytes(other.maxBytes) {}

TransferFileRecord& TransferFileRecord::operator=(TransferFileRecord&& other) noexcept {
    // Self-assignment would otherwise close both ends before moving them.
    if (this != &other) {
        internetFile.reset();
        closeLocalFile();
        temporaryRemoteName = std::move(other.temporaryRemoteName);
        remoteName = std::move(other.remoteName);
        localPath = std::move(other.localPath);
        localFile = std::exchange(other.localFile, nullptr);
        internetFile = std::move(other.internetFile);
        opened = other.opened;
        done = other.done;
        bytesTransferred = other.bytesTransferred;
        expectedBytes = other.expectedBytes;
        maxBytes = other.maxBytes;
    }
    return *this;
}

bool TransferFileRecord::closeLocalFile() {
    if (!localFile) return true;
    // The stream is gone after fclose even when that fails, so the pointer is cleared either way
    // and a second call just returns true.
    const bool ok = std::fclose(localFile) == 0;
    localFile = nullptr;
    return ok;
}
