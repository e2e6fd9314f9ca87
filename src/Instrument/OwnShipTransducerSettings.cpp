/*
 * Supplies the transducer values from the registered settings or, without any, from the registry.
 * The choice is made at each call of ownShipTransducerSettings, so a kept reference does not
 * follow a later registration.
 */
#include "Instrument/OwnShipTransducerSettings.h"

#include "Registry/Registry.h"

namespace {

class RegistryTransducerSettings final : public OwnShipTransducerSettings {
public:
    double getDraftAtTransducer() const override { return read("draft at transducer", 2.0); }
    double getTransducerToKeel() const override { return read("transducer to keel", 1.0); }

private:
    static double read(const char* name, double fallback) {
        double value = fallback;
        readRegistryDouble(OwnShipSettingsRegistryKey, name, value);
        return value;
    }
};

const OwnShipTransducerSettings*& registered() {
    static const OwnShipTransducerSettings* settings = nullptr;
    return settings;
}

} // namespace

const OwnShipTransducerSettings& ownShipTransducerSettings() {
    static const RegistryTransducerSettings fromRegistry;
    const OwnShipTransducerSettings* settings = registered();
    return settings != nullptr ? *settings : fromRegistry;
}

// Only the pointer is kept: the owner must register null or another object before destroying this
// one.
void setOwnShipTransducerSettings(const OwnShipTransducerSettings* settings) { registered() = settings; }
