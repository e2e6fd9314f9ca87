#pragma once
// The "C" conventions for numbers ('.' as the decimal point), independent of
// whatever locale the process or a library has set: stored and exchanged
// numbers are always written and read this way.
#include <locale.h>

locale_t cLocale();

// Makes the C locale the calling thread's locale while it lives.
class CLocaleScope {
public:
    CLocaleScope() : m_previous(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous;
};
