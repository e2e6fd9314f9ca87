#pragma once
// The own ship's transducer values the echo sounder corrects its depths with.
// They belong to the own-ship settings of the vessel layer, which registers its
// in-memory settings here; until then they are read from the registry at every
// use, under the own ship's key.
class OwnShipTransducerSettings {
public:
    virtual ~OwnShipTransducerSettings() = default;
    // The vessel's draft at the transducer, metres.
    virtual double getDraftAtTransducer() const = 0;
    // From the transducer down to the keel, metres.
    virtual double getTransducerToKeel() const = 0;
};

// "SOFTWARE\Zelvo\Zelvo-C III\Static Moving Object Settings\Own Ship Settings".
inline constexpr char OwnShipSettingsRegistryKey[] =
    "SOFTWARE\\Zelvo\\Zelvo-C III\\Static Moving Object Settings\\Own Ship Settings";

// The registered settings, or the registry reader ("draft at transducer",
// default 2.0; "transducer to keel", default 1.0).
const OwnShipTransducerSettings& ownShipTransducerSettings();
// Registers the settings the echo sounders use (not owned; null: the registry
// reader again).
void setOwnShipTransducerSettings(const OwnShipTransducerSettings* settings);
