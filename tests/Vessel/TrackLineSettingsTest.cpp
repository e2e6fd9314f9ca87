/*
 * Checks that track line settings survive a save to the registry and a load back, and that loading
 * leaves fields without a stored value alone.
 */
#include "Registry/Registry.h"
#include "Vessel/TrackLineSettings.h"

#include <gtest/gtest.h>

namespace {

const std::string kTrackKey = OwnShipTrackerRegistryKey;

TEST(TrackLineSettingsTest, DefaultsAndRegistryForm) {
    TrackLineSettings s;
    EXPECT_EQ(s.getSeconds(), 10);
    EXPECT_EQ(s.getFathoms(), 100);
    EXPECT_EQ(s.getLineAttributes(), UserLineAttributes(0, 0, ColorRGBA(255, 0, 0, 127)));

    s.setSeconds(60);
    s.setFathoms(500);
    s.setLineAttributes(UserLineAttributes(4, 2, ColorRGBA(1, 2, 3, 4)));
    s.save(kTrackKey);
    int value = 0;
    ASSERT_TRUE(readRegistryInt(kTrackKey, "seconds", value));
    EXPECT_EQ(value, 60);
    ASSERT_TRUE(readRegistryInt(kTrackKey, "fathoms", value));
    EXPECT_EQ(value, 500);
    // The line attributes go in a subkey of their own; the 4 is their first constructor argument.
    ASSERT_TRUE(readRegistryInt(kTrackKey + "\\line settings", "style", value));
    EXPECT_EQ(value, 4);

    TrackLineSettings back;
    back.load(kTrackKey);
    EXPECT_TRUE(back == s);
}

TEST(TrackLineSettingsTest, MissingValuesKeepTheirFields) {
    // The key must not still hold the 60 seconds saved by the test above.
    writeRegistryInt(kTrackKey, "fathoms", 20);
    TrackLineSettings s;
    // 33 differs from the default 10, so a load that reset missing values to defaults would show.
    s.setSeconds(33);
    s.load(kTrackKey);
    EXPECT_EQ(s.getSeconds(), 33);
    EXPECT_EQ(s.getFathoms(), 20);
    EXPECT_EQ(s.getLineAttributes(), UserLineAttributes(0, 0, ColorRGBA(255, 0, 0, 127)));
}

} // namespace
