#include "Tracker/TrackPictures.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

struct TrackPictures::Store {
    // Room for every spare picture: a picture's last copy may go where no
    // allocation may fail.
    explicit Store(std::size_t mostPictures) : most(mostPictures) { spare.reserve(most); }
    ~Store() {
        for (void* pixels : spare) ::munmap(pixels, bytes);
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    std::mutex mutex;
    const std::size_t most;
    std::size_t held = 0;
    std::size_t mostHeld = 0;
    // The size of the pictures made last; the spare ones are all of it.
    std::size_t bytes = 0;
    std::vector<void*> spare;
    // Of the pictures living and the spare ones.
    std::size_t mapped = 0;
};

namespace {

// The pixels of one picture, kept or unmapped with its last copy.
struct Pixels {
    void* pixels;
    std::size_t bytes;
    std::shared_ptr<TrackPictures::Store> store;
};

void release(void* info) {
    const std::unique_ptr<Pixels> gone(static_cast<Pixels*>(info));
    TrackPictures::Store& store = *gone->store;
    {
        const std::lock_guard<std::mutex> lock(store.mutex);
        --store.held;
        if (gone->bytes == store.bytes && store.held + store.spare.size() < store.most) {
            store.spare.push_back(gone->pixels);
            return;
        }
        store.mapped -= gone->bytes;
    }
    ::munmap(gone->pixels, gone->bytes);
}

} // namespace

TrackPictures::TrackPictures(std::size_t most) : store(std::make_shared<Store>(most)) {}

std::size_t TrackPictures::held() const {
    const std::lock_guard<std::mutex> lock(store->mutex);
    return store->held;
}

std::size_t TrackPictures::mostHeld() const {
    const std::lock_guard<std::mutex> lock(store->mutex);
    return store->mostHeld;
}

std::size_t TrackPictures::mappedBytes() const {
    const std::lock_guard<std::mutex> lock(store->mutex);
    return store->mapped;
}

QImage TrackPictures::make(QSize size, qreal pixelRatio) {
    if (size.isEmpty()) return QImage();
    constexpr std::size_t kPixelBytes = sizeof(std::uint32_t);
    const auto width = static_cast<std::size_t>(size.width());
    const auto height = static_cast<std::size_t>(size.height());
    if (width > static_cast<std::size_t>(std::numeric_limits<int>::max()) / kPixelBytes ||
        height > std::numeric_limits<std::size_t>::max() / (width * kPixelBytes))
        return QImage();
    const std::size_t bytesPerLine = width * kPixelBytes;
    const std::size_t bytes = bytesPerLine * height;

    void* pixels = nullptr;
    std::vector<void*> otherSize;
    std::size_t otherBytes = 0;
    {
        const std::lock_guard<std::mutex> lock(store->mutex);
        if (bytes != store->bytes) {
            otherSize.assign(store->spare.begin(), store->spare.end());
            store->spare.clear();
            otherBytes = store->bytes;
            store->mapped -= otherSize.size() * otherBytes;
            store->bytes = bytes;
        }
        if (!store->spare.empty()) {
            pixels = store->spare.back();
            store->spare.pop_back();
        } else {
            store->mapped += bytes;
        }
        ++store->held;
        store->mostHeld = std::max(store->mostHeld, store->held);
    }
    for (void* old : otherSize) ::munmap(old, otherBytes);
    const bool reused = pixels != nullptr;
    if (!reused) {
        // Fresh pages read as zeros: transparent in premultiplied ARGB.
        pixels = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pixels == MAP_FAILED) {
            const std::lock_guard<std::mutex> lock(store->mutex);
            --store->held;
            store->mapped -= bytes;
            return QImage();
        }
    }
    auto* info = new (std::nothrow) Pixels{pixels, bytes, store};
    if (info == nullptr) {
        ::munmap(pixels, bytes);
        const std::lock_guard<std::mutex> lock(store->mutex);
        --store->held;
        store->mapped -= bytes;
        return QImage();
    }
    QImage picture(static_cast<uchar*>(pixels), size.width(), size.height(), static_cast<qsizetype>(bytesPerLine),
                   QImage::Format_ARGB32_Premultiplied, release, info);
    if (picture.isNull()) {
        release(info);
        return QImage();
    }
    picture.setDevicePixelRatio(pixelRatio);
    // Cleared through Qt, as every other touch of the pixels is: the threads
    // of Qt's own that draw into a picture are ordered with the rest inside Qt
    // only, out of a thread checker's sight.
    if (reused) picture.fill(Qt::transparent);
    return picture;
}
