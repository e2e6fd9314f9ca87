/*
 * Builds, searches, paints and stores a quad tree of depth soundings. An insertion walks from the
 * cell it is called on down to a leaf, updates the statistics on the way, makes missing children
 * and lists the record's file offset in the leaf. Rectangle queries end in whole leaves or, for
 * averages, at a chosen level. Inside a leaf, position keys parallel to the offsets narrow the
 * choice, and a grid of indices speeds this up for large leaves. Reading drops the keys and the
 * grid, so the keys must be filled in again before a key search finds these records.
 */
#include "DepthDB/QTreeCell.h"

#include "DepthDB/DepthCell.h"
#include "DepthDB/DepthChartView.h"
#include "Exceptions/ZelvoCException.h"

#include <QPainter>

#include <sys/stat.h>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr char DamagedIndexMessage[] = "fatal error in depth db quad tree index file.";
// Offsets are read in slices so that a damaged count cannot ask for more memory
// than the file holds.
constexpr std::size_t OffsetSlice = 1u << 16;

// Callers pass their own __LINE__, so the exception tells which of the checks failed although the
// message is the same for them all.
[[noreturn]] void throwDamaged(int line) {
    throw ZelvoCException(__FILE__, "QTreeCell::read", line, DamagedIndexMessage);
}

GeoPosRect makeRect(double south, double west, double north, double east) {
    return GeoPosRect(GeoPos(north, west), GeoPos(south, east));
}

// Maps low..high to 0..65535 and clamps what lies outside. In a leaf from 0 to 1.40625 degrees,
// 0.703125 gives 0.5 * 65536 = 32768.
std::uint32_t keyOf(double value, double low, double high) {
    const double scaled = (value - low) / (high - low) * 65536.0;
    // Written as a negated comparison so that NaN also ends here as 0 and never reaches the
    // integer conversion.
    if (!(scaled >= 1.0)) return 0;
    if (scaled >= 65535.0) return 65535;
    // Positive: the conversion rounds down.
    return static_cast<std::uint32_t>(scaled);
}

// expectedLevel: the level below the parent; -1 for the cell a read starts at.
void readCell(QTreeCell& cell, std::FILE* file, long long fileSize, int version, const QTreeCell::ReadProgress& progress,
              int expectedLevel);

} // namespace

QTreeCell::QTreeCell(int lvl, double s, double w, double n, double e) : level(lvl) { setBounds(s, w, n, e); }

QTreeCell::QTreeCell() = default;

// Bounds may come in either order; after the swaps south <= north and west <= east, which the keys
// and the choice of the child rely on.
void QTreeCell::setBounds(double s, double w, double n, double e) {
    if (s > n) std::swap(s, n);
    if (w > e) std::swap(w, e);
    south = s;
    west = w;
    north = n;
    east = e;
    rect = makeRect(s, w, n, e);
    centreLat = (s + n) * 0.5;
    centreLon = (w + e) * 0.5;
}

// A position exactly on a centre line belongs to the northern or eastern child, so neighbouring
// children share no position.
std::unique_ptr<QTreeCell>& QTreeCell::childSlot(double latitude, double longitude) {
    if (latitude >= centreLat) return longitude >= centreLon ? northEast : northWest;
    return longitude < centreLon ? southWest : southEast;
}

// The comparisons must pick the same quarter as childSlot, otherwise the child would sit in a slot
// that its bounds don't match. For a level 0 cell from -90 to 90 and -180 to 180, the position 54,
// 10 gives a level 1 child from 0 to 90 and 0 to 180.
std::unique_ptr<QTreeCell> QTreeCell::makeChild(double latitude, double longitude) const {
    const bool southern = !(latitude >= centreLat);
    const bool western = longitude < centreLon;
    const double s = southern ? south : centreLat;
    const double n = southern ? centreLat : north;
    const double w = western ? west : centreLon;
    const double e = western ? centreLon : east;
    return std::make_unique<QTreeCell>(level + 1, s, w, n, e);
}

std::uint32_t QTreeCell::latitudeKey(double latitude) const { return keyOf(latitude, south, north); }
std::uint32_t QTreeCell::longitudeKey(double longitude) const { return keyOf(longitude, west, east); }
// Latitude takes the upper half, so key >> 16 and key & 0xFFFF give the two parts back. A point a
// quarter of the way up and halfway across has the parts 16384 and 32768.
std::uint32_t QTreeCell::positionKey(double latitude, double longitude) const {
    return (latitudeKey(latitude) << 16) | longitudeKey(longitude);
}

void QTreeCell::listOffset(double latitude, double longitude, std::int32_t offset, bool unlessListed) {
    // Must be asked before offsets grows: afterwards the two lists differ in length and the keys
    // would count as unknown.
    const bool keysKnown = positionKeysKnown();
    if (!unlessListed) {
        offsets.push_back(offset);
        if (keysKnown) positionKeys.push_back(positionKey(latitude, longitude));
        return;
    }
    // Offsets of a leaf are ascending (records are only appended), so the
    // offset's place is found by bisection.
    const auto at = std::lower_bound(offsets.begin(), offsets.end(), offset);
    // Already listed: the removal took the sounding out of the statistics but left the offset
    // here, as the leaf still held other soundings.
    if (at != offsets.end() && *at == offset) return;
    const auto index = at - offsets.begin();
    offsets.insert(at, offset);
    // The key goes to the same index as its offset; the lists are matched by position alone.
    if (keysKnown) positionKeys.insert(positionKeys.begin() + index, positionKey(latitude, longitude));
    // The grid holds indices: one inserted before its end moves them.
    if (spatial && static_cast<std::size_t>(index) < spatial->covered) spatial.reset();
}

// A counting sort of the record indices by grid cell. Afterwards the indices of cell c are
// order[starts[c]] up to, but not including, order[starts[c + 1]], and ascend within the cell.
// Needs one position key for each offset.
void QTreeCell::makeSpatialOrder() {
    const std::size_t n = offsets.size();
    auto grid = std::make_unique<SpatialOrder>();
    // About 64 records per grid cell, at most 1024 x 1024 cells: the counts of the
    // cells stay in the cache while the records are sorted into them.
    const double side = std::sqrt(static_cast<double>(n) / 64.0);
    // 6400 records give sqrt(100) = 10, so 10 x 10 cells; 5000 give 8.8, cut to 8. The lower bound
    // keeps at least one cell.
    grid->side = static_cast<std::uint32_t>(std::clamp(side, 1.0, 1024.0));
    grid->covered = n;
    const std::uint32_t cells = grid->side * grid->side;
    grid->starts.assign(cells + 1, 0);
    // Scales each 16-bit half of the key to 0..side - 1: with side 10, 32768 * 10 >> 16 is 5. The
    // product fits 32 bits because side is at most 1024.
    auto cellOf = [&](std::uint32_t key) {
        const std::uint32_t y = ((key >> 16) * grid->side) >> 16;
        const std::uint32_t x = ((key & 0xFFFFu) * grid->side) >> 16;
        return y * grid->side + x;
    };
    // Counts are stored one place further on, so that the running sum turns starts[c] into the
    // number of records in the cells before c.
    for (std::size_t i = 0; i < n; ++i) ++grid->starts[cellOf(positionKeys[i]) + 1];
    for (std::uint32_t c = 0; c < cells; ++c) grid->starts[c + 1] += grid->starts[c];
    grid->order.resize(n);
    // Write positions, one per cell. They are a copy because starts must keep the cell borders for
    // the searches.
    std::vector<std::uint32_t> next(grid->starts.begin(), grid->starts.end() - 1);
    for (std::size_t i = 0; i < n; ++i) grid->order[next[cellOf(positionKeys[i])]++] = static_cast<std::uint32_t>(i);
    spatial = std::move(grid);
}

namespace {
// Leaves of up to this many soundings are looked through one by one; the grid
// pays only above it.
constexpr std::size_t UnsortedLimit = 4096;
} // namespace

void QTreeCell::sortLeavesSpatially() {
    if (level >= LeafLevel) {
        // Leaves without known keys are passed over, so the keys have to be filled before this
        // call for it to have an effect.
        if (positionKeysKnown() && offsets.size() > UnsortedLimit) makeSpatialOrder();
        return;
    }
    for (auto* child : {&northEast, &northWest, &southWest, &southEast})
        if (*child) (*child)->sortLeavesSpatially();
}

void QTreeCell::offsetsInKeyRange(std::uint32_t latLow, std::uint32_t latHigh, std::uint32_t lonLow,
                                  std::uint32_t lonHigh, std::vector<std::int32_t>& out) {
    // Without keys nothing is appended, which looks the same as an empty result; callers have to
    // ask positionKeysKnown() to tell the two apart.
    if (!positionKeysKnown()) return;
    const std::size_t n = offsets.size();
    const std::size_t covered = spatial ? spatial->covered : 0;
    // Makes the grid at first use and again once too many records lie behind it. A leaf of 5000
    // without a grid gets one; with 100000 covered, up to 25000 later records are tolerated before
    // the sort is repeated.
    if (n - covered > std::max(UnsortedLimit, covered / 4)) makeSpatialOrder();
    auto inRange = [&](std::uint32_t key) {
        const std::uint32_t y = key >> 16;
        const std::uint32_t x = key & 0xFFFFu;
        return y >= latLow && y <= latHigh && x >= lonLow && x <= lonHigh;
    };
    if (!spatial) {
        for (std::size_t i = 0; i < n; ++i)
            if (inRange(positionKeys[i])) out.push_back(offsets[i]);
        return;
    }
    const SpatialOrder& grid = *spatial;
    // The key bounds become grid rows and columns by the scaling that cellOf uses. With side 8,
    // latitude keys 20000 to 30000 meet rows 2 and 3. Capping the upper bounds at 65535 keeps the
    // last row and column inside the grid.
    const std::uint32_t yFirst = (latLow * grid.side) >> 16, yLast = (std::min(latHigh, 65535u) * grid.side) >> 16;
    const std::uint32_t xFirst = (lonLow * grid.side) >> 16, xLast = (std::min(lonHigh, 65535u) * grid.side) >> 16;
    for (std::uint32_t y = yFirst; y <= yLast && latLow <= latHigh; ++y) {
        for (std::uint32_t x = xFirst; x <= xLast && lonLow <= lonHigh; ++x) {
            const std::uint32_t c = y * grid.side + x;
            for (std::uint32_t k = grid.starts[c]; k < grid.starts[c + 1]; ++k) {
                const std::uint32_t i = grid.order[k];
                // Grid cells at the edge of the range also hold records outside it, so each key is
                // still compared.
                if (inRange(positionKeys[i])) out.push_back(offsets[i]);
            }
        }
    }
    // Records appended since the grid was made are not in it and follow here, after the grid's own
    // hits.
    for (std::size_t i = grid.covered; i < n; ++i)
        if (inRange(positionKeys[i])) out.push_back(offsets[i]);
}

void QTreeCell::insertPath(double latitude, double longitude, double depth, std::int32_t offset, bool unlessListed) {
    QTreeCell* cell = this;
    for (;;) {
        // Counted before the level is tested, so the leaf's own statistics take in the sounding as
        // well as those above it.
        cell->stats.addDepth(latitude, longitude, depth);
        if (cell->level >= LeafLevel) {
            cell->listOffset(latitude, longitude, offset, unlessListed);
            return;
        }
        // The slot is held by reference, so a child made here becomes part of the tree at once.
        std::unique_ptr<QTreeCell>& slot = cell->childSlot(latitude, longitude);
        if (!slot) slot = cell->makeChild(latitude, longitude);
        cell = slot.get();
    }
}

void QTreeCell::insert(double latitude, double longitude, double depth, std::int32_t offset) {
    insertPath(latitude, longitude, depth, offset, false);
}

void QTreeCell::reinsert(double latitude, double longitude, double depth, std::int32_t offset) {
    insertPath(latitude, longitude, depth, offset, true);
}

// Must be given the position and depth the sounding was counted with, as these select the path and
// are subtracted. The recursion ends where no child exists, which includes the leaf. Offsets are
// not taken out one by one; they go only when their leaf is deleted. The cell the call starts at
// stays, even with a count of 0.
void QTreeCell::removeDepth(double latitude, double longitude, double depth) {
    stats.removeDepth(latitude, longitude, depth);
    std::unique_ptr<QTreeCell>& child = childSlot(latitude, longitude);
    if (child) {
        child->removeDepth(latitude, longitude, depth);
        if (child->stats.count == 0) child.reset();
    }
}

void QTreeCell::getOffsetsInRect(const GeoPosRect& query, std::vector<std::int32_t>& out) const {
    if (!rect.intersects(query)) return;
    if (level >= LeafLevel) {
        // The whole list is appended, so records outside the query come along when the leaf is
        // only partly covered.
        out.insert(out.end(), offsets.begin(), offsets.end());
        return;
    }
    for (const auto* child : {&northEast, &northWest, &southWest, &southEast})
        if (*child) (*child)->getOffsetsInRect(query, out);
}

// Must visit the children in the order of getOffsetsInRect, since the header promises the same
// sequence.
void QTreeCell::getLeavesInRect(const GeoPosRect& query, std::vector<QTreeCell*>& leaves) {
    if (!rect.intersects(query)) return;
    if (level >= LeafLevel) {
        leaves.push_back(this);
        return;
    }
    for (auto* child : {&northEast, &northWest, &southWest, &southEast})
        if (*child) (*child)->getLeavesInRect(query, leaves);
}

// With a limit of 4, a level 4 cell adds one average that stands for all soundings below it, and
// its children are not visited. A cell that only touches the query still adds its full average.
void QTreeCell::addAveragesToDepthCell(const GeoPosRect& query, int levelLimit, DepthCell& cell) {
    if (!rect.intersects(query)) return;
    const bool childless = !northEast && !northWest && !southWest && !southEast;
    if (level >= levelLimit || childless) {
        if (stats.valid) cell.addDepth(stats.getAverage());
        return;
    }
    for (auto* child : {&northEast, &northWest, &southWest, &southEast})
        if (*child) (*child)->addAveragesToDepthCell(query, levelLimit, cell);
}

void QTreeCell::paintCoverage(const GeoPosRect& viewRect, QPainter& painter, const QPen& pen, const QBrush& brush,
                              const DepthChartView& view) const {
    if (level >= LeafLevel) {
        if (!rect.intersects(viewRect)) return;
        QPolygon corners;
        // The corners go round the cell (south-west, north-west, north-east, south-east); another
        // order could make the outline cross itself.
        corners << view.latLon2Client(south, west) << view.latLon2Client(north, west)
                << view.latLon2Client(north, east) << view.latLon2Client(south, east);
        // Outline and fill are drawn separately, the fill without a pen. The painter is left with
        // no pen and the given brush.
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(corners, Qt::OddEvenFill);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        painter.drawPolygon(corners, Qt::OddEvenFill);
        return;
    }
    for (const auto* child : {&northEast, &northWest, &southWest, &southEast})
        if (*child) (*child)->paintCoverage(viewRect, painter, pen, brush, view);
}

// A cell above the leaf level that has no children counts as 0 leaves, though countNodes counts it
// as 1.
int QTreeCell::countLeaves() const {
    if (level >= LeafLevel) return 1;
    int n = 0;
    for (const auto* child : {&northEast, &northWest, &southWest, &southEast})
        if (*child) n += (*child)->countLeaves();
    return n;
}

int QTreeCell::countNodes() const {
    int n = 1;
    for (const auto* child : {&northEast, &northWest, &southWest, &southEast})
        if (*child) n += (*child)->countNodes();
    return n;
}

bool QTreeCell::write(std::FILE* file, int version) const {
    // Packed by hand into 4 + 4 * 8 = 36 bytes, because the struct's own layout may contain
    // padding. readCell takes the fields from the same places.
    unsigned char head[36];
    std::memcpy(head, &level, 4);
    std::memcpy(head + 4, &south, 8);
    std::memcpy(head + 12, &west, 8);
    std::memcpy(head + 20, &north, 8);
    std::memcpy(head + 28, &east, 8);
    bool ok = std::fwrite(head, 1, sizeof head, file) == sizeof head;
    // The write stands before "&& ok" so that it is still carried out after an earlier failure;
    // the failure itself is kept in ok to the end.
    ok = stats.write(file, version) && ok;
    const std::uint32_t n = static_cast<std::uint32_t>(offsets.size());
    ok = std::fwrite(&n, 4, 1, file) == 1 && ok;
    if (n) ok = std::fwrite(offsets.data(), 4, n, file) == n && ok;
    for (const auto* child : {&northEast, &northWest, &southWest, &southEast}) {
        const unsigned char present = *child ? 1 : 0;
        ok = std::fwrite(&present, 1, 1, file) == 1 && ok;
        if (present) ok = (*child)->write(file, version) && ok;
    }
    return ok;
}

// The grid is dropped here because readCell, a free function, cannot reach the private member; its
// indices would not fit the new offsets.
void QTreeCell::read(std::FILE* file, int version, const ReadProgress& progress) {
    spatial.reset();
    struct stat status {};
    // If the size cannot be found, 0 makes readCell skip the reservation; the list then grows
    // slice by slice.
    const long long fileSize = ::fstat(fileno(file), &status) == 0 ? static_cast<long long>(status.st_size) : 0;
    readCell(*this, file, fileSize, version, progress, -1);
}

namespace {

void readCell(QTreeCell& cell, std::FILE* file, long long fileSize, int version, const QTreeCell::ReadProgress& progress,
              int expectedLevel) {
    unsigned char head[36];
    if (std::fread(head, 1, sizeof head, file) != sizeof head) throwDamaged(__LINE__);
    double s, w, n, e;
    std::memcpy(&cell.level, head, 4);
    std::memcpy(&s, head + 4, 8);
    std::memcpy(&w, head + 12, 8);
    std::memcpy(&n, head + 20, 8);
    std::memcpy(&e, head + 28, 8);
    // A cell without height or width would make keyOf divide by zero.
    if (s == n || w == e) throwDamaged(__LINE__);
    // Every cell lies one level below its parent and none below the leaves: a level
    // out of place would let later insertions grow the tree without end.
    if (cell.level < 0 || cell.level > QTreeCell::LeafLevel || (expectedLevel >= 0 && cell.level != expectedLevel))
        throwDamaged(__LINE__);
    if (!std::isfinite(s) || !std::isfinite(w) || !std::isfinite(n) || !std::isfinite(e)) throwDamaged(__LINE__);
    if (!cell.stats.read(file, version)) throwDamaged(__LINE__);
    // The constructor's ordering of the bounds, rectangle and centre.
    QTreeCell ordered(cell.level, s, w, n, e);
    // Only the geometry is copied, as the statistics just read into the cell must stay.
    cell.south = ordered.south;
    cell.west = ordered.west;
    cell.north = ordered.north;
    cell.east = ordered.east;
    cell.rect = ordered.rect;
    cell.centreLat = ordered.centreLat;
    cell.centreLon = ordered.centreLon;

    std::uint32_t count = 0;
    if (std::fread(&count, 4, 1, file) != 1) throwDamaged(__LINE__);
    cell.offsets.clear();
    // With the keys gone, a leaf that lists any offsets reports them as unknown until they are
    // filled in again.
    cell.positionKeys.clear();
    // The list takes its whole length at once, as far as the file can hold it, and
    // room for an eighth more: soundings logged later are added without the list
    // moving at once.
    const long position = std::ftell(file);
    if (position >= 0 && fileSize > position) {
        // A count of 4000000000 with 400 bytes left in the file reserves room for 100 + 12
        // offsets, not for four thousand million.
        const std::size_t stored = std::min<std::size_t>(count, static_cast<std::size_t>(fileSize - position) / 4);
        cell.offsets.reserve(stored + stored / 8);
    }
    std::size_t remaining = count;
    while (remaining > 0) {
        // A count of 150000 is read as 65536, 65536 and 18928 offsets; a file that ends early
        // throws at the first short slice.
        const std::size_t slice = std::min(remaining, OffsetSlice);
        const std::size_t at = cell.offsets.size();
        cell.offsets.resize(at + slice);
        if (std::fread(cell.offsets.data() + at, 4, slice, file) != slice) throwDamaged(__LINE__);
        remaining -= slice;
        if (progress) progress(std::ftell(file));
    }
    // Our own files list a leaf's offsets ascending; an older file may not.
    if (!std::is_sorted(cell.offsets.begin(), cell.offsets.end()))
        std::sort(cell.offsets.begin(), cell.offsets.end());
    if (progress) progress(std::ftell(file));

    // All four slots are emptied first, so a read that throws halfway leaves no old subtree beside
    // the new ones.
    for (auto* child : {&cell.northEast, &cell.northWest, &cell.southWest, &cell.southEast}) {
        child->reset();
    }
    for (auto* child : {&cell.northEast, &cell.northWest, &cell.southWest, &cell.southEast}) {
        unsigned char present = 0;
        if (std::fread(&present, 1, 1, file) != 1) throwDamaged(__LINE__);
        if (present) {
            *child = std::make_unique<QTreeCell>();
            // The level check bounds the recursion: a child of a level 7 cell would need level 8,
            // which is refused.
            readCell(**child, file, fileSize, version, progress, cell.level + 1);
        }
    }
}

} // namespace
