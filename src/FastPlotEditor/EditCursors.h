#pragma once
// The chart cursors of editing under the numbers the edit manager answers with.
namespace EditCursor {
inline constexpr int Delete = 191;  // delete-objects mode
inline constexpr int Move = 181;    // over a vertex, a point or a corner handle
inline constexpr int Draw = 168;    // placing points, appending or prepending vertices
} // namespace EditCursor

// Registers the drawings of the editing cursors (once per process; needs the GUI
// application). The move cursor is the chart window's grab cursor.
void registerEditCursors();
