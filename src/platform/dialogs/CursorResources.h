#pragma once
// The program's cursor resources by id (the cursors the kernel names by number
// for the chart window). The windows that show them register their drawings; an
// id that nobody registered gives the arrow cursor.
#include <QCursor>

namespace zelvo::platform {

void registerCursorResource(int id, const QCursor& cursor);
bool isCursorResourceRegistered(int id);
QCursor loadCursorResource(int id);

} // namespace zelvo::platform
