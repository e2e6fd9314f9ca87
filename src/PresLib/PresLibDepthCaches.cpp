// The presentation library's two caches of the depth database: the soundings
// in view averaged into a depth cell, and the single soundings in view that
// the navigator can edit. Both are dropped with the view.
#include "PresLib/PresLib.h"

#include "DepthDB/DepthCell.h"
#include "DepthDB/DepthDB.h"
#include "DepthDB/DepthFile.h"
#include "Exceptions/Logger.h"
#include "KernalSettings/KernalSettings.h"
#include "PresLib/PresLibHost.h"

#include <fcntl.h>

#include <algorithm>
#include <cmath>

namespace {

// Degrees of latitude in a metre.
constexpr double kDegreesPerMetre = 8.99999928e-6;
// From this level on the index cells are smaller than a hundredth of the view.
constexpr int kSingleRecords = 7;
// Above this scale denominator a capped list is worth a warning.
constexpr double kWarningScale = 20000.0;

} // namespace

GeoPosRect PresLib::getViewBoundingRect() const {
    const GeoPosPolygon& view = getViewPolygon();
    return GeoPosRect(GeoPos(view.getMaxLat(), view.getMinLon()), GeoPos(view.getMinLat(), view.getMaxLon()));
}

int PresLib::depthCellQTreeLevel(double viewWidthDegrees) {
    for (int level = 0; level < kSingleRecords; ++level)
        if (180.0 / std::ldexp(1.0, level + 1) <= 0.01 * viewWidthDegrees) return level;
    return kSingleRecords;
}

DepthCell* PresLib::getDepthCell() {
    if (depthCell) return depthCell.get();
    const int width = clientRect.right - clientRect.left;
    if (width <= 0 || clientRect.bottom <= clientRect.top) return nullptr;
    const double viewWidth = width * getMetresPerPixel() * kDegreesPerMetre;
    const int level = depthCellQTreeLevel(viewWidth);
    const int binsPerSide = KernalSettings::getInstance()->getDepthCellResolution();
    const GeoPosRect rect = getViewBoundingRect();
    DepthDB* database = DepthDB::getInstance();
    depthCell = level == kSingleRecords ? database->createDepthCell(binsPerSide, rect)
                                        : database->createDepthCellFromQTree(binsPerSide, rect, level);
    return depthCell.get();
}

void PresLib::setDepthDBEditInfos(std::vector<DepthDBEditInfo> infos) {
    depthDBEditInfos.clear();
    depthDBEditInfos.infos = std::move(infos);
    depthDBEditInfos.built = true;
}

const std::vector<DepthDBEditInfo>& PresLib::getDepthDBEditInfos() {
    if (depthDBEditInfos.built) return depthDBEditInfos.infos;
    depthDBEditInfos.clear();
    depthDBEditInfos.built = true;
    std::vector<DepthDBEditInfo>& infos = depthDBEditInfos.infos;
    const GeoPosRect rect = getViewBoundingRect();
    std::vector<std::int32_t> offsets;
    DepthDB::getInstance()->getFileOffsets(rect, offsets);
    if (offsets.empty()) return infos;

    const depthfile::FileHandle file(DepthDB::depthFileName, O_RDONLY);
    std::int32_t version = 0;
    if (!file.isOpen() || !file.readVersion(version)) {
        ZELVO_LOG("PresLib::getDepthDBEditInfos", "error, could not read depth file: " + DepthDB::depthFileName);
        return infos;
    }
    depthfile::RecordReader reader(file, version, file.size());
    infos.reserve(std::min(offsets.size(), MaxDepthDBEditInfos));
    for (const std::int32_t offset : offsets) {
        DepthRecord record;
        if (!reader.read(offset, record) || !record.isValid()) continue;
        const GeoPos position(record.latitude, record.longitude);
        if (!rect.contains(position)) continue;
        infos.push_back(DepthDBEditInfo{latLon2Client(record.latitude, record.longitude), offset, record.depth});
        if (infos.size() >= MaxDepthDBEditInfos) {
            depthDBEditInfos.tooMany = true;
            break;
        }
    }
    if (depthDBEditInfos.tooMany && chartWindow != nullptr && mapScale > kWarningScale)
        chartWindow->warnTooManyDepthDBEntries();
    return infos;
}
