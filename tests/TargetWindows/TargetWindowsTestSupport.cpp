#include "TargetWindowsTestSupport.h"

#include "KernalSettings/KernalSettings.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "support/FreshState.h"

#include <cmath>

namespace target_test {

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] {
    StaticMovingObjectSettings::destroyInstance();
    KernalSettings::destroyInstance();
});

class BitWriter {
public:
    void put(std::int64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) m_bits.push_back(((value >> i) & 1) != 0);
    }
    std::string payload() const {
        std::string out;
        for (std::size_t i = 0; i < m_bits.size(); i += 6) {
            unsigned v = 0;
            for (std::size_t j = 0; j < 6; ++j) v = (v << 1) | (i + j < m_bits.size() && m_bits[i + j] ? 1u : 0u);
            out += ais::armouredChar(v);
        }
        return out;
    }

private:
    std::vector<bool> m_bits;
};

std::vector<std::string> split(const std::string& sentence) {
    std::string body = sentence.substr(1);
    if (const auto star = body.rfind('*'); star != std::string::npos) body.erase(star);
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    while (true) {
        const auto comma = body.find(',', start);
        fields.push_back(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

} // namespace

std::vector<std::string> classAReport(int mmsi, double lat, double lon, double speed, double course, int rot) {
    BitWriter bits;
    bits.put(1, 6);
    bits.put(0, 2);
    bits.put(mmsi, 30);
    bits.put(0, 4);
    bits.put(rot, 8);
    bits.put(std::lround(speed * 10), 10);
    bits.put(0, 1);
    bits.put(std::lround(lon * 600000), 28);
    bits.put(std::lround(lat * 600000), 27);
    bits.put(std::lround(course * 10), 12);
    bits.put(std::lround(course), 9);
    bits.put(0, 6 + 2 + 3 + 1 + 19);
    return {"AIVDM", "1", "1", "", "A", bits.payload(), "0"};
}

InstrumentFixture::InstrumentFixture() {
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setIgnoreAlarms(false);
    settings->setArpaTargetMaxDistInfinite(true);
    settings->setArpaTargetAutoTrack(false);
    arpa = std::make_unique<Arpa>(nullptr, ArpaRegistryKey);
    arpa->newPosition(GeoPos(55.0, 10.5939));
}

InstrumentFixture::~InstrumentFixture() = default;

void InstrumentFixture::feedText(const std::string& sentence) { arpa->handleSentence(split(sentence)); }

} // namespace target_test
