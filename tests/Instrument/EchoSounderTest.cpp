#include "Instrument/EchoSounder.h"
#include "Instrument/OwnShipTransducerSettings.h"
#include "InstrumentTestSupport.h"
#include "Registry/Registry.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace instrumenttest;
using zelvo::platform::ScopedClockOverride;

namespace {

class FixedTransducer : public OwnShipTransducerSettings {
public:
    FixedTransducer(double draft, double toKeel) : draft(draft), toKeel(toKeel) {}
    double getDraftAtTransducer() const override { return draft; }
    double getTransducerToKeel() const override { return toKeel; }
    double draft, toKeel;
};

// Registers the transducer values for one scope.
class UseTransducer {
public:
    UseTransducer(double draft, double toKeel) : settings(draft, toKeel) { setOwnShipTransducerSettings(&settings); }
    ~UseTransducer() { setOwnShipTransducerSettings(nullptr); }
    FixedTransducer settings;
};

} // namespace

TEST(EchoSounderTest, DepthBelowTheSurfaceFromEachSentenceKind) {
    const struct {
        int depthType;
        const char* sentence;
        bool taken;
        double depth;
    } cases[] = {
        {0, "$SDDBT,32.8,f,10.0,M,5.4,F", true, 10.0 - 0.5 + 2.5},
        {0, "$SDDBT,32.8,f,,M,5.4,F", true, 5.4 * 1.8288 - 0.5 + 2.5}, // six-foot fathoms
        {0, "$SDDBT,32.8,f,,M,,F", true, 32.8 * 0.3048 - 0.5 + 2.5},
        {0, "$SDDBT,,f,,M,,F", false, 0},
        {0, "$SDDBT,32.8,f,10.0,M", false, 0},                       // fewer than 7 fields
        {0, "$SDDBS,32.8,f,10.0,M,5.4,F", false, 0},
        {1, "$SDDBS,,f,10.0,M,,F", true, 10.0},
        {1, "$SDDBS,32.8,f,10.0,M", false, 0},
        {2, "$SDDBK,,f,10.0,M,,F", true, 12.5},
        {3, "$SDDPT,12.0,0.5", true, 12.5},                          // offset up to the water line
        {3, "$SDDPT,12.0,-1.2", true, 12.0 - 1.2 + 2.5},             // offset down to the keel
        // Offset 0 or none: the depth below the transducer, corrected as DBT is.
        {3, "$SDDPT,12.0,0", true, 12.0 - 0.5 + 2.5},
        {3, "$SDDPT,12.0,0.0", true, 12.0 - 0.5 + 2.5},
        {3, "$SDDPT,12.0,-0.0", true, 12.0 - 0.5 + 2.5},
        {3, "$SDDPT,12.0,", true, 12.0 - 0.5 + 2.5},
        {3, "$SDDPT,12.0,,*66", true, 12.0 - 0.5 + 2.5},
        {3, "$SDDPT,12.0", true, 12.0 - 0.5 + 2.5},
        // Without a checksum the line end stays in the last field.
        {3, "$SDDPT,12.0,0.5\r", true, 12.5},
        {3, "$SDDPT,4.1,0.5,100*4A", true, 4.6},
        {3, "$SDDPT,,0.5", false, 0},
        {3, "$SDDPT,12.0,x", false, 0},
        {3, "$SDDBT,32.8,f,10.0,M,5.4,F", false, 0},
    };
    UseTransducer transducer(2.5, 0.5);
    for (const auto& c : cases) {
        EchoSounder sounder;
        sounder.setDepthType(c.depthType);
        DepthRecorder recorder;
        sounder.attachObserver(&recorder);
        sounder.handleSentence(fieldsOf(c.sentence));
        EXPECT_EQ(recorder.depths.size(), c.taken ? 2u : 1u) << c.sentence;
        if (c.taken) {
            EXPECT_NEAR(sounder.getDepth(), c.depth, 1e-9) << c.sentence;
        }
        sounder.detachObserver(&recorder);
    }
}

// One measurement, 12.0 m of water below the transducer, in each sentence kind,
// with the default ship (draft at transducer 2.0 m, transducer to keel 1.0 m):
// 13.0 m below the surface whichever sentence brings it.
TEST(EchoSounderTest, OneMeasurementGivesOneDepthWhicheverSentenceCarriesIt) {
    const struct {
        int depthType;
        const char* sentence;
        double depth;
    } cases[] = {
        {0, "$SDDBT,,f,12.0,M,,F*35", 12.0 - 1.0 + 2.0},
        {1, "$SDDBS,,f,13.0,M,,F", 13.0},
        {2, "$SDDBK,,f,11.0,M,,F", 11.0 + 2.0},
        {3, "$SDDPT,12.0,0.0*64", 12.0 - 1.0 + 2.0},
        {3, "$SDDPT,12.0,,*66", 12.0 - 1.0 + 2.0},
        // The offset to the keel given by the sounder: 1.0 m below the transducer.
        {3, "$SDDPT,12.0,-1.0", 12.0 - 1.0 + 2.0},
        // ... or to the water line: 2.0 m above it.
        {3, "$SDDPT,12.0,2.0", 12.0 + 2.0},
        // A real sounder, 2.2 m below its transducer: 3.2 m of water.
        {3, "$INDPT,2.2,0.0*47", 2.2 - 1.0 + 2.0},
        {3, "$INDPT,2.2,0.0,*6B", 2.2 - 1.0 + 2.0},
    };
    for (const auto& c : cases) {
        EchoSounder sounder;
        sounder.setDepthType(c.depthType);
        sounder.setDepth(-1.0);
        sounder.handleSentence(fieldsOf(c.sentence));
        EXPECT_NEAR(sounder.getDepth(), c.depth, 1e-9) << c.sentence;
    }
}

TEST(EchoSounderTest, TransducerValuesAreReadFromTheOwnShipSettingsAtEverySentence) {
    EchoSounder sounder;
    sounder.handleSentence(fieldsOf("$SDDBT,,f,10.0,M,,F"));
    EXPECT_DOUBLE_EQ(sounder.getDepth(), 10.0 - 1.0 + 2.0); // the defaults
    writeRegistryDouble(OwnShipSettingsRegistryKey, "draft at transducer", 3.0);
    writeRegistryDouble(OwnShipSettingsRegistryKey, "transducer to keel", 0.25);
    sounder.handleSentence(fieldsOf("$SDDBT,,f,10.0,M,,F"));
    EXPECT_DOUBLE_EQ(sounder.getDepth(), 10.0 - 0.25 + 3.0);
}

TEST(EchoSounderTest, DepthAndTypeSurviveInTheRegistry) {
    writeRegistryInt(instrumentRegistryKey("EchoSounder"), "depth type", 9);
    {
        EchoSounder sounder;
        EXPECT_EQ(sounder.getDepthType(), EchoSounder::DepthTypeDBT);
        sounder.setDepthType(EchoSounder::DepthTypeDPT);
        sounder.setDepth(42.0);
    }
    EchoSounder again;
    EXPECT_EQ(again.getDepthType(), EchoSounder::DepthTypeDPT);
    EXPECT_DOUBLE_EQ(again.getDepth(), 42.0);
}

TEST(EchoSounderTest, StatusIsNoneUntilTheFirstDepthThenAges) {
    ScopedClockOverride clock(100000);
    EchoSounder sounder;
    EXPECT_EQ(sounder.getInputStatus(), InputStatusNone);
    sounder.setDepth(5.0);
    EXPECT_EQ(sounder.getInputStatus(), InputStatusOk);
    clock.advance(15000);
    EXPECT_EQ(sounder.getInputStatus(), InputStatusOld);
    clock.advance(15000);
    EXPECT_EQ(sounder.getInputStatus(), InputStatusNone);
}
