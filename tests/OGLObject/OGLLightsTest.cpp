// The light models, their file and their OpenGL lights.
#include "GLTestSupport.h"
#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/Logger.h"
#include "OGLObject/GL.h"
#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace ogltest;
namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string lightFile() { return OGLLightManager::filePath(); }

// The bytes stand in the host's own order, so searches built from this match the file only where
// both orders agree.
std::string int32(std::int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

// A fresh table read from the given file bytes.
OGLLightManager* managerReading(const std::string& bytes) {
    // The file must be written before the next instance is built, because that instance takes its
    // table from it. Pointers to the earlier manager or its models must not be used after this
    // call.
    writeBytes(lightFile(), bytes);
    OGLLightManager::destroyInstance();
    return OGLLightManager::getInstance();
}

// Names come in the order of the model's table. The expected lists follow byte order, so "Øst",
// which begins with 0xC3 in UTF-8, comes after "Zenith".
std::vector<std::string> names(const OGLLights& model) {
    std::vector<std::string> result;
    for (const auto& [name, light] : model.getLights()) result.push_back(name);
    return result;
}

class OGLLightsTest : public ::testing::Test {
protected:
    // Without a light file the first getInstance() finds no models, unless the test writes a file
    // before that call.
    void SetUp() override {
        Logger::getInstance();
        zelvo::test::removeLogFile();
        Logger::enableLogging(true);
        fs::remove(lightFile());
    }
    void TearDown() override { Logger::enableLogging(false); }

    // Covers everything logged since the log file was last removed, so a test that reads several
    // files must remove the log before each read.
    static int damageLines() {
        int count = 0;
        for (const auto& line : zelvo::test::readLogLines())
            if (line.function == "OGLLightManager::readFile" && line.message.find("damaged") != std::string::npos)
                ++count;
        return count;
    }

    // The file of the default model "A", current "A", as the program writes it.
    static std::string golden() { return readBytes(zelvo::test::fixture("OGLLights/defaultModelA.lgt")); }
};

TEST_F(OGLLightsTest, DefaultModelAIsWrittenByteForByte) {
    OGLLightManager* manager = OGLLightManager::getInstance();
    EXPECT_TRUE(manager->getModels().empty()) << "no file, no models";
    OGLLights model = OGLLightManager::createDefaultModel();
    EXPECT_EQ(names(model), (std::vector<std::string>{"Nord", "Syd", "West", "Zenith", "Øst"}));
    model.name = "A";
    manager->addModel(model);
    manager->currentModelName = "A";
    ASSERT_TRUE(manager->writeFile());
    EXPECT_EQ(readBytes(lightFile()), golden());
    for (const auto& entry : fs::directory_iterator(fs::path(lightFile()).parent_path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << "a temporary file was left: " << entry.path();
}

TEST_F(OGLLightsTest, FileReadsBackAsWritten) {
    OGLLightManager* manager = managerReading(golden());
    EXPECT_EQ(manager->currentModelName, "A");
    ASSERT_TRUE(manager->containsModel("A"));
    const OGLLights& model = *manager->findModel("A");
    EXPECT_EQ(names(model), (std::vector<std::string>{"Nord", "Syd", "West", "Zenith", "Øst"}));
    const OGLLight& east = model.getLights().at("Øst");
    EXPECT_EQ(east.getId(), 0x4002);
    EXPECT_TRUE(east.enabled);
    EXPECT_EQ(east.getPosition(), (OGLLight::Values{1, 0, 1, 0}));
    EXPECT_EQ(east.getAmbient(), (OGLLight::Values{0.1f, 0.1f, 0.1f, 1}));
    EXPECT_EQ(damageLines(), 0);
}

// The nine bytes are an int32 of 1, the terminator of the empty current name and a model count of
// 0: 4 + 1 + 4.
TEST_F(OGLLightsTest, AnEmptyTableIsNineBytes) {
    ASSERT_TRUE(OGLLightManager::getInstance()->writeFile());
    EXPECT_EQ(readBytes(lightFile()), int32(1) + std::string(1, '\0') + int32(0));
}

TEST_F(OGLLightsTest, FirstOfTwoEqualNamesIsKeptAndIdsAreTheFileS) {
    OGLLightManager* manager = OGLLightManager::getInstance();
    OGLLights first;
    first.name = "Twin";
    OGLLight five(0x4005, "Spot");
    five.enabled = false;
    first.addLight(five);
    first.addLight(OGLLight(0x4006, "Spot"));
    EXPECT_EQ(first.getLights().at("Spot").getId(), 0x4005) << "the first light of a name stays";
    manager->addModel(first);
    ASSERT_TRUE(manager->writeFile());
    // The same model twice in one file, the second with another light.
    const std::string bytes = readBytes(lightFile());
    // Skips the nine bytes before the first model, leaving one model's record that can be repeated
    // under a count of 2.
    const std::string model = bytes.substr(4 + 1 + 4);
    std::string second = model;
    // Both records are still called "Twin"; the light's name, of equal length, tells which of them
    // was kept.
    second.replace(second.find("Spot"), 4, "Lamp");
    manager = managerReading(int32(1) + std::string(1, '\0') + int32(2) + model + second);
    ASSERT_EQ(manager->getModels().size(), 1u);
    const OGLLights& kept = *manager->findModel("Twin");
    EXPECT_EQ(names(kept), std::vector<std::string>{"Spot"});
    EXPECT_EQ(kept.getLights().at("Spot").getId(), 0x4005) << "GL_LIGHT5 stays GL_LIGHT5";
    EXPECT_FALSE(kept.getLights().at("Spot").enabled);
}

TEST_F(OGLLightsTest, OldWindowsNamesAreReadAsWindows1252) {
    // Names end at a zero byte, so this one can shrink from four bytes to three with no length to
    // adjust. 0xD8 followed by "s" is not valid UTF-8.
    std::string bytes = golden();
    // "Øst" as an older version wrote it: the one byte 0xD8 for 'Ø'.
    bytes.replace(bytes.find("\xC3\x98st"), 4, "\xD8st");
    OGLLightManager* manager = managerReading(bytes);
    EXPECT_EQ(names(*manager->findModel("A")), (std::vector<std::string>{"Nord", "Syd", "West", "Zenith", "Øst"}));
    EXPECT_EQ(damageLines(), 0);
}

TEST_F(OGLLightsTest, DamagedFilesKeepWhatWasWholeAndAreLoggedOnce) {
    // Two models: "A" (golden) and "B" (the same lights).
    OGLLightManager* manager = managerReading(golden());
    OGLLights b = *manager->findModel("A");
    b.name = "B";
    manager->addModel(b);
    ASSERT_TRUE(manager->writeFile());
    const std::string two = readBytes(lightFile());
    // The length 2 is given because a string made from the bare literal would stop at its zero
    // byte. Name, terminator and light count together mark B's record.
    const std::size_t modelB = two.find(std::string("B\0", 2) + int32(5));
    ASSERT_NE(modelB, std::string::npos);
    // This is offset 12: 4 bytes, the current name "A" and its terminator, 4 bytes of model count,
    // then the model's name and terminator. Starting at 6 steps over the current name.
    const std::size_t countA = two.find(std::string("A\0", 2) + int32(5), 6) + 2;

    std::string hugeLightCount = two;
    hugeLightCount.replace(modelB + 2, 4, int32(0x7FFFFFFF));
    std::string negativeModelCount = two;
    negativeModelCount.replace(6, 4, int32(-3));
    std::string badId = two;
    // A light's id is the int32 just before its name. This search hits model A's "Syd", so A keeps
    // four lights; the next one starts at modelB and hits B's "Nord", so A keeps five.
    badId.replace(badId.find("Syd") - 4, 4, int32(0x4010));
    std::string zeroId = two;
    zeroId.replace(zeroId.find("Nord", modelB) - 4, 4, int32(0));

    // A model cut short is dropped whole, even with 100 bytes of its lights present, while an id
    // out of range costs only that one light and the models after it are still read.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> models;
        std::size_t lightsOfA;
    } cases[] = {
        {"cut inside model B's lights", two.substr(0, modelB + 2 + 4 + 100), {"A"}, 5},
        {"cut inside model B's name", two.substr(0, modelB), {"A"}, 5},
        {"cut inside the current name", two.substr(0, 5), {}, 0},
        {"cut inside model A's count", two.substr(0, countA + 2), {}, 0},
        {"a light count beyond the file", hugeLightCount, {"A"}, 5},
        {"a negative model count", negativeModelCount, {}, 0},
        {"a light id beyond GL_LIGHT7", badId, {"A", "B"}, 4},
        {"a light id of 0", zeroId, {"A", "B"}, 5},
    };
    for (const auto& c : cases) {
        zelvo::test::removeLogFile();
        manager = managerReading(c.bytes);
        std::vector<std::string> models;
        for (const auto& [name, model] : manager->getModels()) models.push_back(name);
        EXPECT_EQ(models, c.models) << c.what;
        if (manager->containsModel("A")) {
            EXPECT_EQ(manager->findModel("A")->getLights().size(), c.lightsOfA) << c.what;
        }
        EXPECT_EQ(damageLines(), 1) << c.what;
    }
}

TEST_F(OGLLightsTest, ALightFileThatIsNoFileOrTooLargeIsNotRead) {
    // Created before the loop so that the growth covers all three reads. A FIFO without a writer
    // blocks its reader and /dev/zero never ends, so simply reading to the end would hang or
    // exhaust memory.
    const zelvo::test::PeakMemoryGrowth memory;
    for (const zelvo::test::HostileKind kind : {zelvo::test::HostileKind::Fifo, zelvo::test::HostileKind::LinkToDevZero,
                                                 zelvo::test::HostileKind::SparseZeros}) {
        SCOPED_TRACE(zelvo::test::hostileName(kind));
        zelvo::test::removeLogFile();
        zelvo::test::placeHostileFile(kind, lightFile(), golden());
        OGLLightManager::destroyInstance();
        OGLLightManager* manager = OGLLightManager::getInstance();
        EXPECT_TRUE(manager->getModels().empty());
        EXPECT_EQ(damageLines(), 1);
    }
    fs::remove(lightFile());
    EXPECT_LT(memory.bytes(), zelvo::test::RefusalMemoryBound);
}

TEST_F(OGLLightsTest, ApplyingAModelSwitchesItsLights) {
    OGLLights model = OGLLightManager::createDefaultModel();
    model.removeLight("Zenith");
    OGLLight off(0x4001, "Syd");
    off.enabled = false;
    // addLight keeps a light already present under the same name, so the default "Syd" must go
    // before the switched-off one can replace it.
    model.removeLight("Syd");
    model.addLight(off);
    model.apply();  // no context: nothing happens

    OffscreenGLContext context(8, 8);
    const GLContextScope current(context);
    ASSERT_TRUE(current);
    // Both lights would be off in a new context anyway. Turning them on first makes the later
    // checks prove that apply() switches off lights outside the model.
    glEnable(GL_LIGHT7);
    glEnable(GL_LIGHT4);
    model.apply();
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1)) << "a light switched off";
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT4)) << "not in the model";
    EXPECT_FALSE(glIsEnabled(GL_LIGHT7)) << "not in the model";
    GLfloat position[4];
    // OpenGL transforms a light's position by the modelview matrix current when it is set. Here
    // that is still the identity, so the model's own values come back.
    glGetLightfv(GL_LIGHT3, GL_POSITION, position);
    EXPECT_EQ(std::vector<float>(position, position + 4), (std::vector<float>{-1, 0, 1, 0}));
    GLfloat ambient[4];
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    EXPECT_FLOAT_EQ(ambient[0], 0.1f);
}

} // namespace
