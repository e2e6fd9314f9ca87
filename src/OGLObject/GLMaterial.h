#pragma once
// A surface material for the front and back faces, as the scene objects and
// the off-screen renders set it before drawing.
#include <array>

struct GLMaterial {
    std::array<float, 4> ambient{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> diffuse{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> specular{0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 0.0f;
    std::array<float, 4> emission{0.0f, 0.0f, 0.0f, 1.0f};

    // Sets all five for front and back faces (needs a current context).
    void apply() const;
};
