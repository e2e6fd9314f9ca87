#pragma once
// How a recorded track looks and how densely it is recorded: the line attributes
// and the least time and distance between two stored points.
//
// Registry form below a recorder's key ("...\Own Ship Tracker", "...\ARPA Tracker"):
// "seconds" and "fathoms" (DWORD) and the subkey "line settings" of the line
// attributes. The distance is in thousandths of a nautical mile, whatever the
// value's name says.
#include "Vector2D/UserLineAttributes.h"

#include <cstdint>
#include <string>

inline constexpr char OwnShipTrackerRegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Own Ship Tracker";
inline constexpr char ArpaTrackerRegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\ARPA Tracker";

class TrackLineSettings {
public:
    // Solid, thin, red with alpha 127; 10 s and 100 thousandths of a mile.
    TrackLineSettings();
    TrackLineSettings(const TrackLineSettings&) = default;
    TrackLineSettings& operator=(const TrackLineSettings&) = default;
    virtual ~TrackLineSettings() = default;

    std::int32_t getSeconds() const { return seconds; }
    void setSeconds(std::int32_t value) { seconds = value; }
    std::int32_t getFathoms() const { return fathoms; }
    void setFathoms(std::int32_t value) { fathoms = value; }
    const UserLineAttributes& getLineAttributes() const { return lineAttributes; }
    void setLineAttributes(const UserLineAttributes& attributes) { lineAttributes = attributes; }

    // A value missing from the registry leaves its field as it was.
    void load(const std::string& keyPath);
    void save(const std::string& keyPath) const;

    bool operator==(const TrackLineSettings& other) const {
        return seconds == other.seconds && fathoms == other.fathoms && lineAttributes == other.lineAttributes;
    }

private:
    UserLineAttributes lineAttributes;
    std::int32_t seconds = 10;
    std::int32_t fathoms = 100;
};
