#pragma once
// The display datum: positions are kept in WGS 84 and shown and typed in the
// system datum. Observers are told after every change, in the order they were
// constructed. Everything runs on the GUI thread.
#include "Vector2D/Datum.h"

#include <vector>

class SystemDatumObserver;

class SystemDatum {
public:
    virtual ~SystemDatum();
    SystemDatum(const SystemDatum&) = delete;
    SystemDatum& operator=(const SystemDatum&) = delete;

    // Creates the system datum (WGS 84) on first use.
    static SystemDatum* getInstance();

    // Makes the datum the system datum and tells every observer. A datum the table
    // does not hold leaves both conversions unchanged (positions pass through).
    static void setDatum(const Datum& datum);
    static Datum getDatum();

    static GeoPos toWGS84(const GeoPos& position);
    static GeoPos fromWGS84(const GeoPos& position);

    // Appends (no test for a second entry); detach removes every entry equal to it.
    static void attachObserver(SystemDatumObserver* observer);
    static void detachObserver(SystemDatumObserver* observer);

private:
    SystemDatum() = default;
};

// Attached for exactly its lifetime. Must not attach or detach observers from
// inside systemDatumChanged.
class SystemDatumObserver {
public:
    virtual ~SystemDatumObserver();
    virtual void systemDatumChanged() = 0;

protected:
    SystemDatumObserver();
    SystemDatumObserver(const SystemDatumObserver&);
    SystemDatumObserver& operator=(const SystemDatumObserver&) { return *this; }
};
