/*
 * Keeps one table of lighting models in memory and moves it between that table and the light file.
 * The first getInstance call creates the table and fills it through readFile; changes made
 * afterwards reach the disk only when writeFile is called. Reading takes the whole file into
 * memory first, so that each count can be checked against the bytes that remain before it drives a
 * loop. OGLLights reads and writes the single models.
 */
#include "OGLObject/OGLLightManager.h"

#include "BinaryStream/BinaryInStream.h"
#include "BinaryStream/BinaryOutStream.h"
#include "Exceptions/BinaryStreamException.h"
#include "Exceptions/Logger.h"
#include "Registry/SettingsPaths.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/Windows1252.h"
#include "platform/TempFile.h"

#include <cstdint>
#include <memory>
#include <sstream>

namespace {

// The slot owns the instance, so pointers from getInstance and findModel end with destroyInstance.
std::unique_ptr<OGLLightManager>& instanceSlot() {
    static std::unique_ptr<OGLLightManager> instance;
    return instance;
}

} // namespace

OGLLightManager* OGLLightManager::getInstance() {
    std::unique_ptr<OGLLightManager>& instance = instanceSlot();
    if (!instance) {
        instance.reset(new OGLLightManager());
        instance->readFile();
    }
    return instance.get();
}

void OGLLightManager::destroyInstance() { instanceSlot().reset(); }

std::string OGLLightManager::filePath() {
    std::string folder;
    if (!getSystemPath(folder)) return std::string();
    return folder + FileName;
}

void OGLLightManager::readFile() {
    models.clear();
    const std::string path = filePath();
    // Read whole: the counts are checked against what is left of it.
    std::string bytes;
    const FileReadStatus read = readFileWithin(path, MaxFileSize, bytes);
    if (read == FileReadStatus::Missing || read == FileReadStatus::Unreadable) {
        ZELVO_LOG("OGLLightManager::readFile", "file not found: " + path);
        return;
    }
    if (read != FileReadStatus::Read) {
        ZELVO_LOG("OGLLightManager::readFile",
                  "damaged light file " + path + ": it is " + fileReadProblem(read, MaxFileSize) + ", it is not read");
        return;
    }
    std::istringstream data(std::move(bytes));
    BinaryInStream in(data);
    std::string damage;
    std::int32_t version = 0;
    in.read(version);
    std::string current;
    // A name cut short throws here, while a number cut short only shows in the stream's state, so
    // the two are checked differently.
    try {
        in.read(current);
    } catch (const BinaryStreamException&) {
        damage = "the file ends inside the current model's name";
    }
    std::int32_t count = 0;
    if (damage.empty()) {
        currentModelName = utf8OrWindows1252ToUtf8(current);
        in.read(count);
        if (!data) damage = "the file ends before the model count";
    }
    // An empty name is its 0 byte and the light count takes four more, so 12 remaining bytes can
    // hold at most 12 / 5 = 2 models.
    constexpr long long SmallestModel = 1 + 4;
    if (damage.empty() && (count < 0 || count > bytesLeftIn(in) / SmallestModel)) {
        damage = "the file claims " + std::to_string(count) + " models";
        // An excessive count is cut to what could fit instead of refused, so that the models
        // really present are still read.
        count = count < 0 ? 0 : static_cast<std::int32_t>(bytesLeftIn(in) / SmallestModel);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        OGLLights model;
        std::string modelDamage;
        const OGLLights::ReadResult result = model.read(in, modelDamage);
        // Only the first damage is kept for the log; later models may report their own.
        if (!modelDamage.empty() && damage.empty()) damage = modelDamage;
        // After an unreadable model the position of the next one is unknown, so reading stops. A
        // model that merely lost lights is still added.
        if (result == OGLLights::ReadResult::Unreadable) break;
        addModel(model);
    }
    if (!damage.empty()) ZELVO_LOG("OGLLightManager::readFile", "damaged light file " + path + ": " + damage);
}

bool OGLLightManager::writeFile() const {
    std::ostringstream data;
    {
        BinaryOutStream out(data);
        out.write(static_cast<std::int32_t>(1));
        out.write(currentModelName.c_str(), currentModelName.size() + 1);
        out.write(static_cast<std::int32_t>(models.size()));
        for (const auto& [name, model] : models) model.write(out);
    }
    const std::string path = filePath();
    std::string error;
    if (path.empty() || !zelvo::platform::replaceFileAtomically(path, data.str(), &error)) {
        ZELVO_LOG("OGLLightManager::writeFile", "could not write " + path + ": " + error);
        return false;
    }
    return true;
}

// emplace leaves an existing entry alone, so with two models of one name in the file the first
// wins.
void OGLLightManager::addModel(const OGLLights& model) { models.emplace(model.name, model); }

void OGLLightManager::removeModel(const std::string& name) { models.erase(name); }

bool OGLLightManager::containsModel(const std::string& name) const { return models.count(name) != 0; }

OGLLights* OGLLightManager::findModel(const std::string& name) {
    const auto found = models.find(name);
    return found == models.end() ? nullptr : &found->second;
}

OGLLights OGLLightManager::createDefaultModel() {
    const struct {
        const char* name;
        int id;
        float x, y;
    } lights[] = {{"Nord", 0x4000, 0, 1}, {"Syd", 0x4001, 0, -1}, {"Øst", 0x4002, 1, 0},
                  {"West", 0x4003, -1, 0}, {"Zenith", 0x4004, 0, 0}};
    OGLLights model;
    for (const auto& l : lights) {
        OGLLight light(l.id, l.name);
        // The last value 0 makes the light directional: "Nord" shines from (0, 1, 1), halfway
        // between the horizon and straight up, and "Zenith" from (0, 0, 1).
        light.setPosition({l.x, l.y, 1.0f, 0.0f});
        model.addLight(light);
    }
    return model;
}
