#include "platform/dialogs/CursorResources.h"

#include <QCoreApplication>

#include <map>

namespace zelvo::platform {

namespace {
std::map<int, QCursor>& cursors() {
    static std::map<int, QCursor> table;
    return table;
}

// Cursor pictures belong to the GUI application: they go with it.
void releaseCursors() { cursors().clear(); }
} // namespace

void registerCursorResource(int id, const QCursor& cursor) {
    if (cursors().empty()) qAddPostRoutine(releaseCursors);
    cursors()[id] = cursor;
}

bool isCursorResourceRegistered(int id) { return cursors().count(id) != 0; }

QCursor loadCursorResource(int id) {
    const auto it = cursors().find(id);
    return it == cursors().end() ? QCursor(Qt::ArrowCursor) : it->second;
}

} // namespace zelvo::platform
