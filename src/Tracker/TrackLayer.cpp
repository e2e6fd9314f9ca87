#include "Tracker/TrackLayer.h"

#include "ColorGrades/ColorGradesManager.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/UserPlotSettings.h"
#include "Tracker/TrackPictures.h"
#include "Tracker/TrackPoints.h"
#include "Tracker/Tracker.h"
#include "Utility/ParallelTasks.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Pictures of more points than this are drawn by several threads, each
// taking a run of the tracks into a picture of its own; the pictures are laid
// over each other in the tracks' order.
constexpr std::size_t kPointsForOneThread = 200000;

// The stops of the colour scale tracks are drawn in: by speed (mode 1) or by
// depth (mode 2); none for plain tracks.
std::vector<std::pair<COLORREF, float>> trackGradeStops(int colourMode) {
    std::vector<std::pair<COLORREF, float>> stops;
    if (colourMode != 1 && colourMode != 2) return stops;
    ColorGradesManager::getInstance();
    const ColorGradient& grade = colourMode == 1 ? trackSpeedGradient : trackSoundingGradient;
    for (const ColorStop& stop : grade.getColorStops()) stops.emplace_back(stop.color, stop.value);
    return stops;
}

ColorGradient trackGrade(int colourMode) {
    ColorGradesManager::getInstance();
    return colourMode == 1 ? trackSpeedGradient : colourMode == 2 ? trackSoundingGradient : ColorGradient();
}

// The device's size in its own pixels: an image's or pixmap's size, a
// widget's in units times its pixel ratio.
QSize devicePixels(const QPaintDevice& device) {
    if (device.devType() == QInternal::Image || device.devType() == QInternal::Pixmap)
        return QSize(device.width(), device.height());
    const qreal ratio = device.devicePixelRatioF();
    return QSize(static_cast<int>(std::ceil(device.width() * ratio)), static_cast<int>(std::ceil(device.height() * ratio)));
}

QPoint pixelOf(const PlotView& view, const TrackPoint& point) {
    return view.geo2Client(GeoPos(point.latitude(), point.longitude()));
}

} // namespace

// What a picture was drawn for, beyond the tracks.
struct TrackLayer::Key {
    const PlotView* view = nullptr;
    std::uint64_t serial = 0;
    QRect clientRect;
    // The device in its own pixels, and its pixels to a unit of the painter.
    QSize deviceSize;
    qreal pixelRatio = 1.0;
    QTransform transform;
    int colourMode = 0;
    // The colour scale a coloured track is drawn in (none for plain tracks).
    std::vector<std::pair<COLORREF, float>> gradeStops;
    std::uint32_t shownTypes = 0;
    bool operator==(const Key&) const = default;
};

// A track in a picture: its points, known by the id the picture gave them.
struct TrackLayer::Entry {
    const TrackDrawing* drawing = nullptr;
    std::uint64_t pictureId = 0;
    QPen pen;
    bool operator==(const Entry&) const = default;
};

// How much of a track a picture holds.
struct TrackLayer::Progress {
    std::size_t drawn = 0;
    TrackStroke::End end;
};

struct TrackLayer::Picture {
    Key key;
    std::vector<Entry> entries;
    std::vector<Progress> progress;
    QImage image;
    // The view it was drawn in as it was then (none when the view gives no
    // copy): it places the picture in a view moved since.
    std::unique_ptr<PlotView> view;
};

namespace {

bool startsWith(const std::vector<TrackLayer::Entry>& entries, const std::vector<TrackLayer::Entry>& start) {
    return start.size() <= entries.size() && std::equal(start.begin(), start.end(), entries.begin());
}

} // namespace

// A whole picture being drawn, from copies of what it is drawn from.
class TrackLayer::Job {
public:
    struct Source {
        TrackPoints::View points;
        QPen pen;
        int colourMode = 0;
    };

    // With views (copies of the view, one for each thread that may draw),
    // the picture is drawn from them; without, from the live view, on the
    // thread that runs it only. whenReady is called when it is done, unless
    // it was cancelled.
    Job(Key pictureKey, std::vector<Entry> pictureEntries, std::vector<Source> trackSources,
        std::vector<std::unique_ptr<PlotView>> partViews, const PlotView* liveView, TrackPictures& pictureMaker,
        std::function<void()> ready)
        : key(std::move(pictureKey)), entries(std::move(pictureEntries)), sources(std::move(trackSources)),
          views(std::move(partViews)), live(liveView), pictures(pictureMaker), whenReady(std::move(ready)) {
        grades[1] = trackGrade(1);
        grades[2] = trackGrade(2);
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    void run() {
        draw();
        finished = true;
        if (!cancelled && whenReady) whenReady();
    }
    void cancel() { cancelled = true; }
    bool isFinished() const { return finished; }
    // The picture, once finished.
    std::unique_ptr<Picture> takePicture() {
        auto picture = std::make_unique<Picture>();
        picture->key = key;
        picture->entries = std::move(entries);
        picture->progress = std::move(progress);
        picture->image = std::move(image);
        if (!views.empty()) picture->view = std::move(views.front());
        return picture;
    }

    const Key key;
    std::vector<Entry> entries;
    std::size_t segments = 0;

private:
    void draw() {
        progress.assign(sources.size(), Progress{});
        std::size_t total = 0;
        for (const Source& source : sources) total += source.points.size();
        // The runs of tracks each thread draws, of about as many points each.
        const std::size_t parts =
            std::clamp<std::size_t>(total / kPointsForOneThread + 1, 1, std::max<std::size_t>(views.size(), 1));
        std::vector<std::size_t> firstOf{0};
        std::size_t sum = 0;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            sum += sources[i].points.size();
            if (firstOf.size() < parts && sum * parts >= total * firstOf.size()) firstOf.push_back(i + 1);
        }
        firstOf.push_back(sources.size());
        std::vector<QImage> images(firstOf.size() - 1);
        std::vector<std::size_t> counts(images.size(), 0);
        std::vector<std::thread> helpers;
        for (std::size_t part = 1; part < images.size(); ++part)
            helpers.emplace_back([&, part] { draw(part, firstOf[part], firstOf[part + 1], images[part], counts[part]); });
        draw(0, firstOf[0], firstOf[1], images[0], counts[0]);
        for (std::thread& helper : helpers) helper.join();
        image = std::move(images[0]);
        if (images.size() > 1 && !cancelled) {
            QPainter painter(&image);
            for (std::size_t part = 1; part < images.size(); ++part) painter.drawImage(0, 0, images[part]);
        }
        for (const std::size_t count : counts) segments += count;
    }

    void draw(std::size_t part, std::size_t from, std::size_t to, QImage& into, std::size_t& count) {
        const PlotView& view = views.empty() ? *live : *views[part];
        into = pictures.make(key.deviceSize, key.pixelRatio);
        // The colour scales of this thread's own.
        std::array<ColorGradient, 3> colours = grades;
        QPainter painter(&into);
        painter.setTransform(key.transform);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (std::size_t i = from; i < to && !cancelled; ++i) {
            const Source& source = sources[i];
            TrackStroke stroke(key.clientRect, source.pen, source.colourMode, colours[static_cast<std::size_t>(source.colourMode)]);
            Progress& done = progress[i];
            for (std::size_t k = 0; k < source.points.size(); ++k) {
                const TrackPoint point = source.points[k];
                if (point.isSomewhere()) stroke.add(painter, done.end, pixelOf(view, point), point.value);
                if (k % 4096 == 4095 && cancelled) return;
            }
            stroke.flush(painter);
            done.drawn = source.points.size();
            count += static_cast<std::size_t>(stroke.getSegmentsDrawn());
        }
    }

    std::vector<Source> sources;
    std::vector<std::unique_ptr<PlotView>> views;
    const PlotView* live;
    TrackPictures& pictures;
    std::function<void()> whenReady;
    // The colour scales as they were when the job was made, by colour mode.
    std::array<ColorGradient, 3> grades;
    std::vector<Progress> progress;
    QImage image;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
};

// The thread that draws whole pictures aside, one at a time: a picture asked
// for while another is being drawn waits until that one has ended (abandoned,
// it ends at its next look at its flag), and of those waiting only the last
// asked for is drawn. So the pictures of one job at most are being drawn.
class TrackLayer::Drawer {
public:
    Drawer() : thread([this] { work(); }) {}
    ~Drawer() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            next.reset();
        }
        wake.notify_one();
        thread.join();
    }
    Drawer(const Drawer&) = delete;
    Drawer& operator=(const Drawer&) = delete;

    void draw(std::shared_ptr<Job> job) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            next = std::move(job);
        }
        wake.notify_one();
    }

private:
    void work() {
        // Named for those who watch the program's threads; the threads it
        // starts for the parts of a picture take the name.
        pthread_setname_np(pthread_self(), "track pictures");
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || next; });
            if (stopping) return;
            std::shared_ptr<Job> job = std::move(next);
            lock.unlock();
            job->run();
            // An abandoned job's pictures go here, not on the GUI thread.
            job.reset();
            lock.lock();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::shared_ptr<Job> next;
    bool stopping = false;
    std::thread thread;
};

TrackLayer::TrackLayer() : pictures(std::make_unique<TrackPictures>(mostPictures())) {}

TrackLayer::~TrackLayer() {
    // The picture being drawn ends at its next look at its flag, and the
    // drawer with it, before the rest goes.
    if (job) job->cancel();
    drawer.reset();
}

std::size_t TrackLayer::drawingThreads() {
    // One processor is left to the GUI thread.
    return static_cast<std::size_t>(std::clamp(availableProcessors(), 2, kMostThreads + 1) - 1);
}

std::size_t TrackLayer::picturesHeld() const { return pictures->held(); }

std::size_t TrackLayer::mostPicturesHeld() const { return pictures->mostHeld(); }

void TrackLayer::drawAside(std::function<void()> ready) {
    aside = true;
    whenReady = std::move(ready);
}

void TrackLayer::invalidate() {
    picture.reset();
    retireJob();
}

std::size_t TrackLayer::heldBytes() const {
    std::size_t bytes = sizeof(*this) + pictures->mappedBytes();
    if (picture) bytes += picture->entries.capacity() * sizeof(Entry) + picture->progress.capacity() * sizeof(Progress);
    return bytes;
}

void TrackLayer::retireJob() {
    if (!job) return;
    job->cancel();
    job.reset();
}

void TrackLayer::paint(QPainter& painter, const PlotView& view, const std::vector<Tracker*>& trackers) {
    const QPaintDevice* device = painter.device();
    const bool pictured = device != nullptr;
    const int colourMode = UserPlotSettings::getTrackColorMode();
    const Key key{&view,
                  view.getViewSerial(),
                  view.getClientRect(),
                  pictured ? devicePixels(*device) : QSize(),
                  pictured ? device->devicePixelRatioF() : 1.0,
                  painter.worldTransform(),
                  colourMode,
                  trackGradeStops(colourMode),
                  UserPlotSettings::getShownPlotTypes()};

    std::vector<Track> inPicture;
    std::vector<Track> live;
    std::vector<Entry> entries;
    for (Tracker* tracker : trackers) {
        // A recorder with no track yet (before its first point, or waiting for
        // a map to record into) has nothing to draw: its line is not looked for.
        if (tracker->getLineId() == -1) continue;
        TrackDrawing* drawing = tracker->prepareTrack(view);
        if (drawing == nullptr) continue;
        if (!pictured || drawing->isDrawnWhole()) {
            live.push_back(Track{tracker, drawing});
            continue;
        }
        if (drawing->getPictureId() == 0) drawing->setPictureId(++lastPictureId);
        inPicture.push_back(Track{tracker, drawing});
        entries.push_back(Entry{drawing, drawing->getPictureId(), drawing->getLine().createPen()});
    }

    adoptFinishedJob(key, entries);
    const bool fits = picture && picture->key == key && startsWith(entries, picture->entries);
    if (!fits && !inPicture.empty()) {
        if (!job || !(job->key == key) || !startsWith(entries, job->entries)) {
            startJob(key, entries, inPicture, view);
            // Drawn here (not aside), the picture is done already.
            adoptFinishedJob(key, entries);
        }
    }
    showedCurrent = picture && picture->key == key && startsWith(entries, picture->entries);

    if (showedCurrent) {
        retireJob();
        drawAdded(key, inPicture, view);
        if (!inPicture.empty()) {
            painter.save();
            painter.resetTransform();
            painter.drawImage(0, 0, picture->image);
            painter.restore();
        }
    } else if (!inPicture.empty()) {
        showMoved(painter, view, inPicture);
    }

    // The way to each target's position now, and the note markers.
    std::array<ColorGradient, 3> colours{ColorGradient(), trackGrade(1), trackGrade(2)};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (std::size_t i = 0; i < inPicture.size(); ++i) {
        const TrackDrawing& drawing = *inPicture[i].drawing;
        TrackStroke::End end;
        if (showedCurrent) {
            end = picture->progress[i].end;
        } else {
            const TrackPoint last = drawing.getPoints().back();
            end.any = last.isSomewhere();
            end.last = pixelOf(view, last);
            end.lastValue = last.value;
            end.joined = true;
        }
        const int mode = drawing.colourModeNow();
        TrackStroke stroke(key.clientRect, entries[i].pen, mode, colours[static_cast<std::size_t>(mode)]);
        const QPoint now = view.geo2Client(inPicture[i].tracker->getCurrentPosition());
        stroke.addLatest(painter, end, now);
        if (!end.notePixel && key.clientRect.contains(now)) end.notePixel = now;
        if (end.notePixel && showedCurrent) drawing.getLine().paintNoteMarkerAt(painter, view, *end.notePixel);
    }
    painter.restore();
    for (const Track& track : live) track.drawing->paint(painter, view, track.tracker->getCurrentPosition());
}

void TrackLayer::adoptFinishedJob(const Key& key, const std::vector<Entry>& entries) {
    if (!job || !job->isFinished()) return;
    if (!(job->key == key) || !startsWith(entries, job->entries)) return;
    segmentsDrawn += job->segments;
    picture = job->takePicture();
    job.reset();
}

void TrackLayer::startJob(const Key& key, std::vector<Entry> entries, const std::vector<Track>& tracks,
                          const PlotView& view) {
    retireJob();
    std::vector<Job::Source> sources;
    sources.reserve(tracks.size());
    std::size_t total = 0;
    for (const Track& track : tracks) {
        sources.push_back(Job::Source{track.drawing->getPoints().view(), track.drawing->getLine().createPen(),
                                      track.drawing->colourModeNow()});
        total += sources.back().points.size();
    }
    // A copy of the view for each thread that draws.
    std::vector<std::unique_ptr<PlotView>> views;
    const std::size_t parts = std::min(total / kPointsForOneThread + 1, drawingThreads());
    for (std::size_t part = 0; part < parts; ++part) {
        std::unique_ptr<PlotView> copy = view.frozenCopy();
        if (!copy) break;
        views.push_back(std::move(copy));
    }
    const bool drawnAside = aside && views.size() == parts;
    if (views.size() != parts) views.clear();
    job = std::make_shared<Job>(key, std::move(entries), std::move(sources), std::move(views), &view, *pictures,
                                drawnAside ? whenReady : std::function<void()>());
    if (!drawnAside) {
        job->run();
        return;
    }
    if (!drawer) drawer = std::make_unique<Drawer>();
    drawer->draw(job);
}

void TrackLayer::drawAdded(const Key& key, const std::vector<Track>& tracks, const PlotView& view) {
    std::optional<QPainter> into;
    std::optional<std::array<ColorGradient, 3>> colours;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const TrackDrawing& drawing = *tracks[i].drawing;
        if (i >= picture->progress.size()) {
            picture->progress.emplace_back();
            picture->entries.push_back(Entry{&drawing, drawing.getPictureId(), drawing.getLine().createPen()});
        }
        Progress& done = picture->progress[i];
        const TrackPoints& points = drawing.getPoints();
        if (done.drawn >= points.size()) continue;
        if (!into) {
            into.emplace(&picture->image);
            into->setTransform(key.transform);
            into->setRenderHint(QPainter::Antialiasing, true);
        }
        if (!colours) colours.emplace(std::array<ColorGradient, 3>{ColorGradient(), trackGrade(1), trackGrade(2)});
        const int mode = drawing.colourModeNow();
        TrackStroke stroke(key.clientRect, picture->entries[i].pen, mode, (*colours)[static_cast<std::size_t>(mode)]);
        for (; done.drawn < points.size(); ++done.drawn) {
            const TrackPoint point = points[done.drawn];
            if (point.isSomewhere()) stroke.add(*into, done.end, pixelOf(view, point), point.value);
        }
        stroke.flush(*into);
        segmentsDrawn += static_cast<std::size_t>(stroke.getSegmentsDrawn());
    }
}

void TrackLayer::showMoved(QPainter& painter, const PlotView& view, const std::vector<Track>& tracks) const {
    if (!picture || !picture->view) return;
    // Three corners of the tracks' bounds place the picture: where the view it
    // was drawn in had them, and where the view has them now.
    LineBounds all;
    for (const Track& track : tracks) {
        const GeoPosRect r = track.drawing->getBounds().rect();
        all.take(r.getTopLeft().getLat(), r.getTopLeft().getLon());
        all.take(r.getBottomRight().getLat(), r.getBottomRight().getLon());
    }
    const GeoPosRect r = all.rect();
    double north = r.getTopLeft().getLat(), west = r.getTopLeft().getLon();
    double south = r.getBottomRight().getLat(), east = r.getBottomRight().getLon();
    if (north - south < 1e-3) north += 1e-2;
    if (east - west < 1e-3) east += 1e-2;
    const GeoPos corners[3] = {GeoPos(north, west), GeoPos(north, east), GeoPos(south, west)};
    QPolygonF then;
    QPolygonF now;
    for (const GeoPos& corner : corners) {
        then.append(QPointF(picture->view->geo2Client(corner)));
        now.append(QPointF(view.geo2Client(corner)));
    }
    then.append(then[1] + then[2] - then[0]);
    now.append(now[1] + now[2] - now[0]);
    QTransform moved;
    if (!QTransform::quadToQuad(then, now, moved)) return;
    painter.save();
    painter.setTransform(picture->key.transform.inverted() * moved * painter.worldTransform(), false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(0, 0, picture->image);
    painter.restore();
}
