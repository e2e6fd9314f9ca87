#pragma once
// One picture, the size of the painter's device in the device's own pixels
// (a high-DPI screen's too), of every recorded track in the chart's view up to
// its last stored point. A repaint blits it and draws into it only the points
// the tracks added since; the way from each track's last stored point to the
// target's position now, which changes at every paint, is drawn live over it.
// So a repaint costs what changed, not what the view shows of a day's tracks.
// Where tracks cross, the part recorded later lies on top, whichever track.
// (A closed track in its pen's colour is filled, and drawn whole at every
// paint over the picture.)
//
// The picture is drawn again whole from the tracks' points when the view or
// the painter's device changes, when a track setting, the colour scale of
// coloured tracks or a track's pen changes, when a track is removed, hidden
// or shown, or when a track's points are replaced (its stored line was
// edited, or read again). A track added is drawn into it as it is.
//
// Drawn aside (drawAside), a whole picture is drawn off the GUI thread from
// a copy of the view and of the tracks' point lists: meanwhile the paints
// show the last picture moved and scaled to the new view, and the picture
// replaces it at the first paint once it is done. A picture started for a
// view that has changed again is abandoned, and the next is started once it
// has ended: one whole picture at a time is drawn, by one thread for every
// processor the program may run on but one (left to the GUI thread),
// kMostThreads at most, each into a window-sized picture of its own. So the
// layer holds at most mostPictures() window-sized pictures, the one shown and
// one for each drawing thread, and their memory, kept for the next pictures
// (TrackPictures), levels off at that many.
#include "Tracker/TrackStroke.h"

#include <QImage>
#include <QPen>
#include <QRect>
#include <QTransform>

#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class PlotView;
class QPainter;
class TrackDrawing;
class TrackPictures;
class Tracker;

class TrackLayer {
public:
    TrackLayer();
    ~TrackLayer();
    TrackLayer(const TrackLayer&) = delete;
    TrackLayer& operator=(const TrackLayer&) = delete;

    // From now on whole pictures are drawn aside; whenReady is called, on the
    // drawing thread, when one is done (the chart is then to be painted).
    void drawAside(std::function<void()> whenReady);

    // Paints the trackers' tracks in the view, in their order.
    void paint(QPainter& painter, const PlotView& view, const std::vector<Tracker*>& trackers);
    // The next paint draws the picture again whole.
    void invalidate();
    // The last paint showed the picture drawn for its view and tracks (not an
    // earlier one moved to the view while the new one is being drawn).
    bool showedCurrentPicture() const { return showedCurrent; }
    // Segments drawn into pictures so far.
    std::size_t getSegmentsDrawn() const { return segmentsDrawn; }
    // The memory the pictures (the one shown, those being drawn and those kept
    // for the next) and the record of the tracks take.
    std::size_t heldBytes() const;

    static constexpr int kMostThreads = 6;
    // The threads a whole picture is drawn by, and the most window-sized
    // pictures the layer holds at once.
    static std::size_t drawingThreads();
    static std::size_t mostPictures() { return drawingThreads() + 1; }
    // The window-sized pictures the layer holds now (the one shown and those
    // being drawn), and the most it held at once.
    std::size_t picturesHeld() const;
    std::size_t mostPicturesHeld() const;

    struct Key;
    struct Entry;
    struct Progress;
    struct Picture;
    class Job;
    class Drawer;

private:
    struct Track {
        Tracker* tracker;
        TrackDrawing* drawing;
    };

    void adoptFinishedJob(const Key& key, const std::vector<Entry>& entries);
    void startJob(const Key& key, std::vector<Entry> entries, const std::vector<Track>& tracks, const PlotView& view);
    void retireJob();
    void drawAdded(const Key& key, const std::vector<Track>& tracks, const PlotView& view);
    void showMoved(QPainter& painter, const PlotView& view, const std::vector<Track>& tracks) const;

    std::unique_ptr<TrackPictures> pictures;
    std::unique_ptr<Picture> picture;
    std::shared_ptr<Job> job;
    std::function<void()> whenReady;
    bool aside = false;
    bool showedCurrent = false;
    std::uint64_t lastPictureId = 0;
    std::size_t segmentsDrawn = 0;
    // Made with the first picture drawn aside.
    std::unique_ptr<Drawer> drawer;
};
