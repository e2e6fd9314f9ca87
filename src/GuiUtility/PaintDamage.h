#pragma once
// Which pixels two runs of the same painting code left different, from the
// marks a PaintProbe noted of each run.
//
// A pixel changes only when the calls that cover it, or their order, changed:
// a call of one run that has no equal in the other marks its box, and so does
// a call drawn after one that it was drawn before in the other run. Every
// other pixel is painted alike by both runs.
#include "GuiUtility/PaintProbe.h"

#include <QRect>

#include <vector>

// The boxes whose pixels may differ between the two runs.
std::vector<QRect> changedBoxes(const std::vector<PaintMark>& before, const std::vector<PaintMark>& after);

// The boxes as a few rectangles: boxes that overlap or lie within `gap`
// pixels of each other become one rectangle round both, until none do.
std::vector<QRect> mergeBoxes(std::vector<QRect> boxes, int gap);
