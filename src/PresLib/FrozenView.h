#pragma once
// A chart view's projection as it stood at one moment, as a view of its own.
// The projection is a value copied out of the live view, so the copy answers
// on any thread, the same pixels as the live view gave then, while the live
// view moves on. A drawing asks it only for pixels and the client rectangle.
#include "FastPlot/PlotView.h"

#include <memory>

// Projection: a copyable value with QPoint toClient(latitude, longitude) const.
template <class Projection>
class FrozenView final : public PlotView {
public:
    FrozenView(const Projection& projection, const QRect& clientRect)
        : projection(projection), clientRect(clientRect) {}

    QPoint geo2Client(const GeoPos& position) const override {
        return projection.toClient(position.getLat(), position.getLon());
    }
    QRect getClientRect() const override { return clientRect; }
    bool intersectsView(const GeoPosRect&) const override { return true; }
    std::unique_ptr<PlotView> frozenCopy() const override { return std::make_unique<FrozenView>(*this); }

private:
    Projection projection;
    QRect clientRect;
};
