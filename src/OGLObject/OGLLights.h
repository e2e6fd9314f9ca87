#pragma once
// Named lighting models for OpenGL: a model (OGLLights) is a set of up to eight
// lights (OGLLight), each driving one of GL_LIGHT0 .. GL_LIGHT7 with its own
// on/off state, position and specular, diffuse and ambient colours. The light
// dialogs edit them; OGLLightManager keeps them in the light file.
//
// Names are UTF-8 and ordered by their bytes, so "Øst" sorts after "Zenith".
#include <array>
#include <map>
#include <string>

class BinaryInStream;
class BinaryOutStream;

class OGLLight {
public:
    using Values = std::array<float, 4>;
    // Rows of the parameters; row r is the OpenGL parameter GL_POSITION - r.
    enum Row { Position = 0, Specular = 1, Diffuse = 2, Ambient = 3 };
    static constexpr int FirstLightId = 0x4000;  // GL_LIGHT0
    static constexpr int LastLightId = 0x4007;   // GL_LIGHT7
    // Bytes of a light in the file with an empty name.
    static constexpr int SmallestRecordSize = 4 + 1 + 1 + 64;

    // On, directional from above (0, 0, 1, 0), specular and diffuse white,
    // ambient (0.1, 0.1, 0.1, 1).
    OGLLight(int id, std::string name);

    const std::string& getName() const { return name; }
    int getId() const { return id; }
    const Values& getPosition() const { return parameters[Position]; }
    const Values& getSpecular() const { return parameters[Specular]; }
    const Values& getDiffuse() const { return parameters[Diffuse]; }
    const Values& getAmbient() const { return parameters[Ambient]; }
    void setPosition(const Values& values) { parameters[Position] = values; }
    void setSpecular(const Values& values) { parameters[Specular] = values; }
    void setDiffuse(const Values& values) { parameters[Diffuse] = values; }
    void setAmbient(const Values& values) { parameters[Ambient] = values; }

    // Switches its OpenGL light on with its parameters, or off.
    void apply() const;

    // id, name, enabled byte, then the 16 values column by column.
    void write(BinaryOutStream& out) const;
    // False when the data ends inside the light. The name is taken as UTF-8,
    // or as Windows-1252 when its bytes are not UTF-8.
    bool read(BinaryInStream& in);

    static bool isValidLightId(int id) { return id >= FirstLightId && id <= LastLightId; }

    bool enabled = true;

private:
    int id;
    std::string name;
    std::array<Values, 4> parameters;
};

class OGLLights {
public:
    OGLLights() = default;
    OGLLights(const OGLLights&) = default;
    OGLLights& operator=(const OGLLights&) = default;
    virtual ~OGLLights() = default;

    // A light of a name already present is not added.
    void addLight(const OGLLight& light);
    void removeLight(const std::string& lightName);
    const std::map<std::string, OGLLight>& getLights() const { return lights; }

    // Every one of GL_LIGHT0 .. GL_LIGHT7 off, then each light applied in name
    // order. Nothing without a current OpenGL context.
    void apply() const;

    // Name, light count and the lights.
    void write(BinaryOutStream& out) const;
    enum class ReadResult {
        Whole,
        // A light whose id is not GL_LIGHT0 .. GL_LIGHT7 was left out.
        LightsLeftOut,
        // The data ends inside the model, or its light count is more than the
        // remaining bytes can hold (or negative): the model cannot be trusted,
        // nor anything after it.
        Unreadable,
    };
    // Reads a model written by write; `damage` says what was wrong unless it
    // was whole.
    ReadResult read(BinaryInStream& in, std::string& damage);

    std::string name;

private:
    std::map<std::string, OGLLight> lights;
};

// The bytes from the stream's position to its end.
long long bytesLeftIn(BinaryInStream& in);
