/*
 * Keeps the pictures in a map by id: registering an id again replaces its picture, and a QImage
 * already loaded outlives the removal of its id.
 */
#include "platform/dialogs/BitmapResources.h"

#include <map>

namespace zelvo::platform {

namespace {
std::map<int, QImage>& table() {
    static std::map<int, QImage> images;
    return images;
}
} // namespace

void registerBitmapResource(int id, const QImage& image) { table()[id] = image; }

void unregisterBitmapResource(int id) { table().erase(id); }

QImage loadBitmapResource(int id) {
    const auto found = table().find(id);
    return found == table().end() ? QImage() : found->second;
}

} // namespace zelvo::platform
