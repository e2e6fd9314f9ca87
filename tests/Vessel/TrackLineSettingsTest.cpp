#include "Registry/Registry.h"
#include "Vessel/TrackLineSettings.h"

#include <gtest/gtest.h>

namespace {

const std::string kKey = OwnShipTrackerRegistryKey;

TEST(TrackLineSettingsTest, DefaultsAndRegistryForm) {
    TrackLineSettings s;
    EXPECT_EQ(s.getSeconds(), 10);
    EXPECT_EQ(s.getFathoms(), 100);
    EXPECT_EQ(s.getLineAttributes(), UserLineAttributes(0, 0, ColorRGBA(255, 0, 0, 127)));

    s.setSeconds(60);
    s.setFathoms(500);
    s.setLineAttributes(UserLineAttributes(4, 2, ColorRGBA(1, 2, 3, 4)));
    s.save(kKey);
    int value = 0;
    ASSERT_TRUE(readRegistryInt(kKey, "seconds", value));
    EXPECT_EQ(value, 60);
    ASSERT_TRUE(readRegistryInt(kKey, "fathoms", value));
    EXPECT_EQ(value, 500);
    ASSERT_TRUE(readRegistryInt(kKey + "\\line settings", "style", value));
    EXPECT_EQ(value, 4);

    TrackLineSettings back;
    back.load(kKey);
    EXPECT_TRUE(back == s);
}

TEST(TrackLineSettingsTest, MissingValuesKeepTheirFields) {
    writeRegistryInt(kKey, "fathoms", 20);
    TrackLineSettings s;
    s.setSeconds(33);
    s.load(kKey);
    EXPECT_EQ(s.getSeconds(), 33);
    EXPECT_EQ(s.getFathoms(), 20);
    EXPECT_EQ(s.getLineAttributes(), UserLineAttributes(0, 0, ColorRGBA(255, 0, 0, 127)));
}

} // namespace
