#pragma once
// Which points of a stretch of a polyline may go while the line moves by no
// more than a tolerance: every point left out lies within that many pixels of
// the segment that takes its place (Douglas and Peucker's split at the point
// farthest from the chord). Measured to the segment, not to its line, so a line
// that goes to and fro keeps its turning points until the tolerance passes the
// length of its runs.
#include <QPoint>

#include <cstddef>
#include <vector>

// Marks in keep the points of vertices[first..last] that stay (first and last
// always stay); marks of points outside that stretch are left as they are.
void markKeptPoints(const std::vector<QPoint>& vertices, std::size_t first, std::size_t last, double tolerance,
                    std::vector<char>& keep);
