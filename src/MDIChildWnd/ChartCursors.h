#pragma once
// The chart window's cursors under the numbers the kernel names them by.
namespace ChartCursor {
inline constexpr int SmallIcon = 167;         // map cursor type 1
inline constexpr int Grab = 181;              // over a marker, a selector corner or a ruler end
inline constexpr int RulerDrawing = 243;      // a ruler not yet complete
inline constexpr int RectangleDrawing = 244;  // a rectangular selector not yet complete
inline constexpr int LargeIcon = 245;         // map cursor type 2
inline constexpr int Plain = 272;             // map cursor type 0
inline constexpr int PolygonDrawing = 343;    // a polygonal selector not yet complete
} // namespace ChartCursor

// Registers the window's own cursor drawings (once per process; needs the GUI
// application).
void registerChartCursors();
