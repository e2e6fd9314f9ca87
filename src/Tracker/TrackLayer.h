#pragma once
// One picture, the size of the painter's device, of the older part of every
// recorded track in the chart's view. A repaint blits it and draws into it
// only what the tracks added since; the newest part of each track, which can
// still change (the way to the target's position now), is drawn live over it.
// So a repaint costs what changed, not what the view shows of a day's tracks.
// Where tracks cross, the part recorded later lies on top, whichever track.
//
// The picture is drawn again whole when the view or the painter's device
// changes, when a track setting, the colour scale of coloured tracks or a
// track's pen changes, when a track is
// added, removed, hidden or shown, or when a track's shape is built again (its
// stored line was edited, or read again).
#include <QImage>
#include <QPen>
#include <QRect>
#include <QTransform>

#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class LineShape;
class PlotView;
class QPainter;
class Tracker;

class TrackLayer {
public:
    // Paints the trackers' tracks in the view, in their order.
    void paint(QPainter& painter, const PlotView& view, const std::vector<Tracker*>& trackers);
    // The next paint draws the picture again whole.
    void invalidate() { drawnFor.reset(); }
    // Segments drawn into the picture so far.
    std::size_t getSegmentsDrawn() const { return segmentsDrawn; }
    // The memory the picture and its record of the tracks take.
    std::size_t heldBytes() const {
        return sizeof(*this) + static_cast<std::size_t>(picture.sizeInBytes()) +
               (drawnFor ? drawnFor->entries.capacity() * sizeof(Entry) : 0);
    }

private:
    // What the picture was drawn for, beyond the tracks.
    struct Key {
        const PlotView* view = nullptr;
        std::uint64_t serial = 0;
        QRect clientRect;
        QSize deviceSize;
        QTransform transform;
        int colourMode = 0;
        // The colour scale a coloured track is drawn in (none for plain tracks).
        std::vector<std::pair<COLORREF, float>> gradeStops;
        std::uint32_t shownTypes = 0;
        bool operator==(const Key&) const = default;
    };
    // A track in the picture: its shape, known by the id the picture gave it.
    struct Entry {
        const Tracker* tracker = nullptr;
        std::uint64_t cacheId = 0;
        QPen pen;
        bool operator==(const Entry&) const = default;
    };
    struct Track {
        Tracker* tracker;
        LineShape* shape;
    };

    struct DrawnFor {
        Key key;
        std::vector<Entry> entries;
    };
    std::optional<DrawnFor> drawnFor;
    QImage picture;
    std::uint64_t lastCacheId = 0;
    std::size_t segmentsDrawn = 0;
};
