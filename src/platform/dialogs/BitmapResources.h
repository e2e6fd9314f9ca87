#pragma once
// The program's bitmap resources by id (the pictures that dialogs and buttons
// name by number). The application registers its pictures at start; an id that
// nobody registered gives a null image, which callers treat as "cannot be loaded".
#include <QImage>

namespace zelvo::platform {

void registerBitmapResource(int id, const QImage& image);
void unregisterBitmapResource(int id);
QImage loadBitmapResource(int id);

} // namespace zelvo::platform
