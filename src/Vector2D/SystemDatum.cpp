#include "Vector2D/SystemDatum.h"

#include <algorithm>

namespace {

struct SystemDatumState {
    Datum current;
    DatumTransform toWGS84;
    DatumTransform fromWGS84;
    std::vector<SystemDatumObserver*> observers;

    SystemDatumState() { apply(defaultWGS84Datum()); }

    void apply(const Datum& datum) {
        current = datum;
        // The result codes are not looked at: a datum the table does not hold leaves
        // both transforms unset, so positions are treated as WGS 84.
        toWGS84.setByNames(datum.name, datum.ellipsoid, datum.region, "WGS 1984", "WGS 84", "Global Definition");
        fromWGS84.setByNames("WGS 1984", "WGS 84", "Global Definition", datum.name, datum.ellipsoid, datum.region);
    }
};

// Starts as WGS 84 on first use, whatever touches it first (an observer, the
// kernel's start-up setDatum or a conversion).
SystemDatumState& state() {
    static SystemDatumState s;
    return s;
}

} // namespace

SystemDatum::~SystemDatum() = default;

SystemDatum* SystemDatum::getInstance() {
    static SystemDatum instance;
    state();
    return &instance;
}

void SystemDatum::setDatum(const Datum& datum) {
    getInstance();
    SystemDatumState& s = state();
    s.apply(datum);
    // Observers go through a copy of the list; one that is detached meanwhile
    // (destroyed by another observer) is skipped rather than called.
    const std::vector<SystemDatumObserver*> observers = s.observers;
    for (SystemDatumObserver* o : observers)
        if (std::find(s.observers.begin(), s.observers.end(), o) != s.observers.end()) o->systemDatumChanged();
}

Datum SystemDatum::getDatum() {
    getInstance();
    return state().current;
}

GeoPos SystemDatum::toWGS84(const GeoPos& position) {
    getInstance();
    return state().toWGS84.transform(position);
}

GeoPos SystemDatum::fromWGS84(const GeoPos& position) {
    getInstance();
    return state().fromWGS84.transform(position);
}

void SystemDatum::attachObserver(SystemDatumObserver* observer) { state().observers.push_back(observer); }

void SystemDatum::detachObserver(SystemDatumObserver* observer) {
    auto& list = state().observers;
    list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

SystemDatumObserver::SystemDatumObserver() {
    SystemDatum::getInstance();
    SystemDatum::attachObserver(this);
}

SystemDatumObserver::SystemDatumObserver(const SystemDatumObserver&) {
    SystemDatum::getInstance();
    SystemDatum::attachObserver(this);
}

SystemDatumObserver::~SystemDatumObserver() { SystemDatum::detachObserver(this); }
