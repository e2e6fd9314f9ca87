#pragma once
// The process-wide table of named lighting models and the name of the current
// one, kept in "OGLLights.lgt" in the program folder: read on first use,
// written when the light dialogs close. Little-endian throughout:
//
//   int32 1 (the version, not checked), the current model's name, int32 model
//   count, then per model in name order: its name, int32 light count, and per
//   light in name order: int32 id (GL_LIGHT0 .. GL_LIGHT7), name, one byte 1/0
//   for on/off, 16 float32: position x, specular red, diffuse red, ambient red,
//   then the same of y / green, z / blue and w / alpha.
//
// Names are written in UTF-8 and end with a 0 byte; names an older version
// wrote in Windows-1252 are read as such. A model name already in the table is
// never inserted twice: a replacement is a removal followed by an insertion.
#include "OGLObject/OGLLights.h"

#include <cstdint>
#include <map>
#include <string>

class OGLLightManager {
public:
    static constexpr char FileName[] = "OGLLights.lgt";
    // The largest light file read: a model of eight lights takes some 700
    // bytes, so this holds thousands of models. A larger file is not read.
    static constexpr std::uintmax_t MaxFileSize = 16u * 1024 * 1024;

    // Created and read from the file on the first call.
    static OGLLightManager* getInstance();
    // Forgets the table (tests; the next getInstance reads the file again).
    static void destroyInstance();

    // Empties the table and reads the file: a missing file leaves it empty
    // (logged); a damaged one keeps the models read before the damage (a model
    // only without its lights of impossible ids) and is logged once.
    void readFile();
    // Replaces the file through a temporary file beside it; false when it could
    // not be written (the old file then stays).
    bool writeFile() const;

    // A model of a name already present is not added.
    void addModel(const OGLLights& model);
    void removeModel(const std::string& name);
    bool containsModel(const std::string& name) const;
    // The stored model, or null.
    OGLLights* findModel(const std::string& name);
    const std::map<std::string, OGLLights>& getModels() const { return models; }

    // Five lights of no model name: "Nord", "Syd", "Øst", "West" and "Zenith",
    // GL_LIGHT0 .. GL_LIGHT4, from the north, south, east, west and above.
    static OGLLights createDefaultModel();

    // The light file's path (program folder + FileName); empty without one.
    static std::string filePath();

    std::string currentModelName;

private:
    OGLLightManager() = default;

    std::map<std::string, OGLLights> models;
};
