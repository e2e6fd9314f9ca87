#pragma once
// The parameters of a stepped colour scale: value range, step and colour theme.
// Kept per named colour-grade set under "color grades param\<set name>".
#include <string>

struct ColorGradeParams {
    float min = 0.0f;
    float max = 0.0f;
    float step = 0.0f;
    int theme = 0;

    // Reads "min", "max", "step" (a missing one keeps the field) and "color theme"
    // (1..5 kept, anything else, missing included, gives 0). True only when all
    // four values were read.
    bool readFromRegistry(const std::string& setName);
    // Writes the four values; true only when every write succeeded.
    bool writeToRegistry(const std::string& setName) const;
};

// The registry key of a colour-grade set.
std::string colorGradeRegistryKey(const std::string& setName);
