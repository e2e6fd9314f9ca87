/*
 * Replaces the chart window's selector and ruler with objects whose mouse handlers merely raise a
 * counter and give a fixed answer. Only complete() changes the state by itself, so a test can tell
 * a tool that was completed from one that just received events.
 */
#pragma once
// Area selectors and rubber rulers that stand still: their state is what the
// test sets, they count what reaches them and consume only when told to.
#include "MDIChildWnd/ChartTools.h"

class StubAreaSelector : public AreaSelector {
public:
    StubAreaSelector(MCW* window, int initial, GeoPosPolygon area = GeoPosPolygon())
        : AreaSelector(window), area(std::move(area)) {
        // The state belongs to the base class, so it cannot be set in the initialiser list.
        state = initial;
    }
    bool getArea(GeoPosPolygon& out) const override {
        // The output is overwritten even when the answer is false for an empty area.
        out = area;
        return area.size() > 0;
    }
    bool isNearVertex(const GeoPos&) const override { return false; }
    void paint(QPainter&) override {}
    bool mouseMove(const QPoint&) override { return ++moves, false; }
    bool leftButtonDown(const QPoint&) override { return ++downs, false; }
    bool leftButtonUp(const QPoint&) override { return ++ups, false; }
    bool complete() override {
        ++completions;
        state = Complete;
        return true;
    }

    GeoPosPolygon area;
    int moves = 0, downs = 0, ups = 0, completions = 0;
};

class StubRuler : public RubberRulerBase {
public:
    explicit StubRuler(int state = 6, bool consumes = false) : state(state), consumes(consumes) {}
    int getState() const override { return state; }
    bool mouseMove(const QPoint&) override { return ++moves, consumes; }
    bool leftButtonDown(const QPoint&) override { return ++downs, consumes; }
    bool leftButtonUp(const QPoint&) override { return ++ups, consumes; }
    bool complete() override {
        // Returns false whatever consumes says, unlike the selector's complete(), which returns
        // true.
        ++completions;
        state = 6;
        return false;
    }
    void paint(QPainter&) override {}
    void forgetMCW() override { forgotten = true; }

    int state;
    bool consumes;
    int moves = 0, downs = 0, ups = 0, completions = 0;
    bool forgotten = false;
};
