/*
 * Hands out the installed tidal-stream library or a do-nothing default.
 */
#include "platform/TidalStreamLibrary.h"

TidalStreamLibrary& installedTidalStreamLibrary() {
    static NoTidalStreamLibrary none;
    return ScopedTidalStreamLibrary::installedOr(none);
}
