#include "platform/TidalStreamLibrary.h"

namespace {
TidalStreamLibrary* g_installed = nullptr;
} // namespace

TidalStreamLibrary& installedTidalStreamLibrary() {
    static NoTidalStreamLibrary none;
    return g_installed != nullptr ? *g_installed : none;
}

ScopedTidalStreamLibrary::ScopedTidalStreamLibrary(TidalStreamLibrary& library) : m_previous(g_installed) {
    g_installed = &library;
}

ScopedTidalStreamLibrary::~ScopedTidalStreamLibrary() { g_installed = m_previous; }
