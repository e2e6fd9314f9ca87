#include "Vessel/ShapeSprite.h"

#include "FastPlot/BandPainting.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <exception>
#include <map>

namespace {

// The verdicts of the first picture of each kind. Never destroyed, as all
// that painting keeps; a few dozen kinds at most.
std::map<std::string, bool>& verdicts() {
    static auto* const kept = new std::map<std::string, bool>;
    return *kept;
}

} // namespace

ShapeSprite ShapeSprite::paint(const QRect& bounds, const std::function<void(QPainter&)>& draw, Check check,
                               const std::string& kind) {
    ShapeSprite sprite;
    if (bounds.isEmpty()) return sprite;
    const auto verdict = check == Check::FirstOfKind ? verdicts().find(kind) : verdicts().end();
    const bool judged = verdict != verdicts().end();
    // A kind refused once is drawn by the painter from then on.
    if (judged && !verdict->second) return sprite;
    sprite.bounds = bounds;
    sprite.picture = QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    sprite.picture.fill(Qt::transparent);
    // Drawn at the shape's own coordinates moved by whole pixels, which moves
    // every point of it exactly: the coverage is the one it has on the image.
    const auto drawInto = [&](QImage& image) {
        QPainter painter(&image);
        painter.setRenderHints(painter.renderHints(), false);
        painter.translate(-bounds.topLeft());
        draw(painter);
    };
    drawInto(sprite.picture);
    if (check == Check::None || judged) {
        sprite.usable = true;
        return sprite;
    }
    QImage probe(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    fillBlendProbe(probe);
    QImage expected = probe.copy();
    drawInto(expected);
    {
        QPainter painter(&probe);
        painter.drawImage(QPoint(0, 0), sprite.picture);
    }
    sprite.usable = probe == expected;
    if (check == Check::FirstOfKind) verdicts().emplace(kind, sprite.usable);
    return sprite;
}

void ShapeSprite::paintAside(const std::function<void()>& painting) {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        painting();
        return;
    }
    std::exception_ptr failure;
    QSemaphore done;
    const bool started = pool->tryStart([&] {
        try {
            painting();
        } catch (...) {
            failure = std::current_exception();
        }
        done.release();
    });
    if (!started) {
        painting();
        return;
    }
    done.acquire();
    if (failure) std::rethrow_exception(failure);
}

void ShapeSprite::blend(QPainter& painter, const QPoint& offset) const {
    if (usable) painter.drawImage(bounds.topLeft() + offset, picture);
}

bool ShapeSprite::canBlendOn(QPainter& painter) {
    const QImage* image = plainImageTarget(painter);
    return image && image->format() == QImage::Format_ARGB32_Premultiplied;
}
