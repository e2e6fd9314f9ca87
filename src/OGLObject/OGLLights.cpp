/*
 * Holds the lights of a model, sends them to OpenGL and converts them to and from the light file's
 * bytes. A model's read and write handle its name and light count and leave each record to
 * OGLLight, whose two loops must visit the values in the same order. Reading tells data that ends
 * too early, after which nothing more can be read, from a complete light with an impossible id,
 * which is skipped.
 */
#include "OGLObject/OGLLights.h"

#include "BinaryStream/BinaryInStream.h"
#include "BinaryStream/BinaryOutStream.h"
#include "Exceptions/BinaryStreamException.h"
#include "OGLObject/GL.h"
#include "OGLObject/OffscreenGLContext.h"
#include "Utility/Windows1252.h"

#include <cstdint>
#include <utility>

namespace {

bool readText(BinaryInStream& in, std::string& text) {
    try {
        in.read(text);
    } catch (const BinaryStreamException&) {
        return false;
    }
    text = utf8OrWindows1252ToUtf8(text);
    return true;
}

void writeText(BinaryOutStream& out, const std::string& text) { out.write(text.c_str(), text.size() + 1); }

} // namespace

long long bytesLeftIn(BinaryInStream& in) {
    // Measures by seeking to the end and back, so the next read goes on where it was. A failed
    // stream counts as having nothing left.
    std::istream& stream = in.getStream();
    if (!stream) return 0;
    const std::istream::pos_type here = stream.tellg();
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(here);
    return here < 0 || end < here ? 0 : static_cast<long long>(end - here);
}

// --- OGLLight ---------------------------------------------------------------------

OGLLight::OGLLight(int lightId, std::string lightName)
    : id(lightId), name(std::move(lightName)),
      parameters{Values{0.0f, 0.0f, 1.0f, 0.0f}, Values{1.0f, 1.0f, 1.0f, 1.0f}, Values{1.0f, 1.0f, 1.0f, 1.0f},
                 Values{0.1f, 0.1f, 0.1f, 1.0f}} {}

void OGLLight::apply() const {
    const auto light = static_cast<GLenum>(id);
    if (!enabled) {
        glDisable(light);
        return;
    }
    glEnable(light);
    // The rows follow OpenGL's numbering downwards: GL_POSITION is 0x1203, so r = 1 gives 0x1202,
    // GL_SPECULAR, and r = 3 gives 0x1200, GL_AMBIENT. OpenGL transforms the position by the
    // modelview matrix current at this call.
    for (int r = 0; r < 4; ++r) glLightfv(light, static_cast<GLenum>(GL_POSITION - r), parameters[r].data());
}

void OGLLight::write(BinaryOutStream& out) const {
    out.write(static_cast<std::int32_t>(id));
    writeText(out, name);
    out.write(static_cast<std::uint8_t>(enabled ? 1 : 0));
    // The component is the outer loop, so the fifth float written is parameters[0][1], the
    // position's y.
    for (int k = 0; k < 4; ++k)
        for (int r = 0; r < 4; ++r) out.write(parameters[r][k]);
}

bool OGLLight::read(BinaryInStream& in) {
    std::int32_t fileId = 0;
    in.read(fileId);
    // On failure the light may be partly changed; OGLLights::read drops it.
    if (!in.getStream() || !readText(in, name)) return false;
    id = fileId;
    std::uint8_t on = 0;
    in.read(on);
    enabled = on != 0;
    for (int k = 0; k < 4; ++k)
        for (int r = 0; r < 4; ++r) in.read(parameters[r][k]);
    return static_cast<bool>(in.getStream());
}

// --- OGLLights --------------------------------------------------------------------

void OGLLights::addLight(const OGLLight& light) { lights.emplace(light.getName(), light); }

void OGLLights::removeLight(const std::string& lightName) { lights.erase(lightName); }

void OGLLights::apply() const {
    if (!hasCurrentGLContext()) return;
    // Lights left on by an earlier model would otherwise keep shining. If two lights share an id,
    // the later name decides its final state.
    for (int id = OGLLight::FirstLightId; id <= OGLLight::LastLightId; ++id) glDisable(static_cast<GLenum>(id));
    for (const auto& [lightName, light] : lights) light.apply();
}

void OGLLights::write(BinaryOutStream& out) const {
    writeText(out, name);
    out.write(static_cast<std::int32_t>(lights.size()));
    for (const auto& [lightName, light] : lights) light.write(out);
}

OGLLights::ReadResult OGLLights::read(BinaryInStream& in, std::string& damage) {
    if (!readText(in, name)) {
        damage = "the file ends inside a model name";
        return ReadResult::Unreadable;
    }
    std::int32_t count = 0;
    in.read(count);
    if (!in.getStream()) {
        damage = "the file ends before the light count of model \"" + name + "\"";
        return ReadResult::Unreadable;
    }
    // With 70 bytes as the smallest record, 150 remaining bytes allow at most two lights. Lights
    // are added to those already held, so the caller passes a new model.
    if (count < 0 || count > bytesLeftIn(in) / OGLLight::SmallestRecordSize) {
        damage = "model \"" + name + "\" claims " + std::to_string(count) + " lights";
        return ReadResult::Unreadable;
    }
    ReadResult result = ReadResult::Whole;
    for (std::int32_t i = 0; i < count; ++i) {
        OGLLight light(OGLLight::FirstLightId, "light0");
        if (!light.read(in)) {
            damage = "the file ends inside a light of model \"" + name + "\"";
            return ReadResult::Unreadable;
        }
        if (!OGLLight::isValidLightId(light.getId())) {
            damage = "light \"" + light.getName() + "\" of model \"" + name + "\" has the id " +
                     std::to_string(light.getId());
            result = ReadResult::LightsLeftOut;
            // The record was read in full, so the stream already stands at the next light.
            continue;
        }
        addLight(light);
    }
    return result;
}
