#pragma once
// Paints the line being edited while one of its vertices is dragged, fast on
// long lines. Only the two segments beside the dragged vertex (their arrows,
// the selection frame) change from step to step, so the first step paints the
// whole line and keeps the chart image beneath it and the image with it; each
// later step takes the kept image, paints again only the part of the line that
// meets the changed pixels, and so gives the very pixels that painting the
// whole line would. Pixels of the chart that changed beneath the line since
// the last step (a vessel, a blink) count as changed too. Where that cannot
// hold (a closed, dashed or route line, a painter that is not on a plain
// image, a changed view) it declines and the editor paints as usual.
#include "Vector2D/GeoPos.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <vector>

class FastLine;
class PlotView;
class QPainter;

// The whole picture of the line being edited: the selected line and the
// selection frame at framePosition when there is one in view.
void paintEditedLine(QPainter& painter, const PlotView& view, const FastLine& shown, const GeoPos* framePosition);

class LineDragPainter {
public:
    // Paints the line with vertex draggedIndex moved and the selection frame
    // at selectedIndex (-1: none). False, painting nothing, when it cannot.
    bool paint(QPainter& painter, const PlotView& view, const FastLine& line, int draggedIndex, int selectedIndex);
    // Forgets the kept images: the next step paints the whole line.
    void drop();

private:
    class Rows;

    bool usable(QPainter& painter, const PlotView& view, const FastLine& line, int draggedIndex) const;
    bool keptFor(const QImage& target, const PlotView& view, const FastLine& line, int draggedIndex,
                 int selectedIndex) const;
    void paintWhole(QPainter& painter, QImage& target, const PlotView& view, const FastLine& line, int draggedIndex,
                    int selectedIndex);
    // The pixel rectangle of the note marker the line shows; empty without one.
    QRect noteMarkerRect(const QRect& clientRect) const;
    void paintPart(QPainter& painter, const PlotView& view, const FastLine& line, int selectedIndex,
                   const Rows& part) const;

    QImage beneath;
    QImage painted;
    QRect clientRect;
    std::array<GeoPos, 3> references;
    std::array<QPoint, 3> referencePixels;
    std::vector<QPoint> client;
    int dragged = -1;
    int selected = -1;
    bool showsNote = false;
    QRect noteMarker;
};
