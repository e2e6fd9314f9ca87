/*
 * Turns colour-grade parameters from the registry into four global gradients and lets callers read
 * or change them per set. The first getInstance call fills the theme map and builds the gradients.
 * The setters replace a gradient and store its parameters, while the getters go back to the
 * registry and leave the gradients alone. Themes and gradients are not members, so they outlive
 * destroyInstance until the next getInstance rebuilds them.
 */
#include "ColorGrades/ColorGradesManager.h"

#include "LanguageManager/LanguageManager.h"

#include <cstdlib>
#include <cstring>

using zelvo::platform::RGB;

ColorGradient tidalWaveGradient;
ColorGradient contoursGradient;
ColorGradient trackSpeedGradient;
ColorGradient trackSoundingGradient;

namespace {

ColorGradesManager* instance = nullptr;
std::map<int, std::vector<COLORREF>> themes;

// Indexed by theme number, so the order must match the map filled in buildThemes.
const char* const ThemeNames[ColorGradesManager::ThemeCount] = {
    "red_green_blue",       "blue_green_red",        "lightblue_darkblue",
    "darkblue_lightblue",   "lightgreen_darkgreen",  "darkgreen_lightgreen",
};

// The first colour belongs to the low end of a scale: theme 0 runs from red at the minimum through
// green to blue at the maximum. A further theme also needs a name in ThemeNames, a larger
// ThemeCount and a wider accepted range in ColorGradeParams::readFromRegistry.
void buildThemes() {
    themes.clear();
    themes[0] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    themes[1] = {RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0)};
    themes[2] = {RGB(0, 0, 255), RGB(200, 200, 255)};
    themes[3] = {RGB(200, 200, 255), RGB(0, 0, 255)};
    themes[4] = {RGB(0, 255, 0), RGB(200, 255, 200)};
    themes[5] = {RGB(200, 255, 200), RGB(0, 255, 0)};
}

struct SetEntry {
    const char* name;
    ColorGradient* gradient;
    ColorGradeParams builtIn;
};

// The built-in values are min, max, step and theme: contours runs from 0 to 100 by 10 in theme 3,
// which gives eleven stops.
const SetEntry Sets[] = {
    {TidalWaveColorGradeName, &tidalWaveGradient, {0.0f, 3.0f, 1.0f, 1}},
    {ContoursColorGradeName, &contoursGradient, {0.0f, 100.0f, 10.0f, 3}},
    {TrackSpeedColorGradeName, &trackSpeedGradient, {0.0f, 15.0f, 2.0f, 1}},
    {TrackSoundingColorGradeName, &trackSoundingGradient, {0.0f, 20.0f, 5.0f, 1}},
};

// Unlike paramsInForce, this mixes stored and starting values: with only a "max" of 8 stored, the
// result is {0, 8, 2, 0}.
ColorGradeParams storedParams(const char* setName) {
    ColorGradeParams params{0.0f, 10.0f, 2.0f, 5};
    params.readFromRegistry(setName);
    return params;
}

const SetEntry& setNamed(const char* setName) {
    for (const SetEntry& set : Sets)
        if (std::strcmp(set.name, setName) == 0) return set;
    // An unknown name falls back to the first set, so the returned reference is valid in any case.
    return Sets[0];
}

// The parameters the set's gradient is built from: the stored ones when the
// registry holds all four, else the built-in ones. The scale the tracks are
// drawn in is then the one the navigator is shown to edit.
ColorGradeParams paramsInForce(const char* setName) {
    const SetEntry& set = setNamed(setName);
    ColorGradeParams params = set.builtIn;
    // An incomplete read may already have changed some fields of params, so the untouched built-in
    // values are returned instead.
    return params.readFromRegistry(set.name) ? params : set.builtIn;
}

bool replaceSet(ColorGradient& gradient, const char* setName, const ColorGradeParams& params) {
    // The manager has to exist first: creating it fills all four gradients and would overwrite one
    // assigned earlier.
    ColorGradesManager::getInstance();
    gradient = ColorGradient(params);
    return params.writeToRegistry(setName);
}

} // namespace

ColorGradesManager::ColorGradesManager() = default;
ColorGradesManager::~ColorGradesManager() = default;

ColorGradesManager* ColorGradesManager::getInstance() {
    if (instance) return instance;
    // Assigned before any gradient is built, because the ColorGradient constructor calls
    // getInstance itself and would otherwise recurse without end. The themes must also be in place
    // by then, since that constructor looks up its colours there.
    instance = new ColorGradesManager();
    buildThemes();
    for (const SetEntry& set : Sets) *set.gradient = ColorGradient(set.builtIn);
    for (const SetEntry& set : Sets) {
        ColorGradeParams params = set.builtIn;
        if (params.readFromRegistry(set.name)) *set.gradient = ColorGradient(params);
    }
    // A function-local static is initialised once, so the exit handler is not registered again
    // when the manager is recreated after destroyInstance.
    [[maybe_unused]] static const bool releasedAtExit = std::atexit(destroyInstance) == 0;
    return instance;
}

void ColorGradesManager::destroyInstance() {
    delete instance;
    instance = nullptr;
}

bool ColorGradesManager::getThemeColors(int theme, std::vector<COLORREF>& colors) {
    // This does not create the manager: before the first getInstance the map is empty and even
    // theme 0 gives false.
    const auto it = themes.find(theme);
    if (it == themes.end()) return false;
    colors = it->second;
    return true;
}

std::string getColorThemeName(int theme) {
    if (theme < 0 || theme >= ColorGradesManager::ThemeCount) return "<unknown>";
    LanguageManager::getInstance();
    return LanguageManager::getStr(std::string("str_COLOR_THEME_") + ThemeNames[theme]);
}

ColorGradeParams getTidalWaveColorGrade() { return storedParams(TidalWaveColorGradeName); }
ColorGradeParams getContoursColorGrade() { return storedParams(ContoursColorGradeName); }
ColorGradeParams getTrackSpeedColorGrade() { return paramsInForce(TrackSpeedColorGradeName); }
ColorGradeParams getTrackSoundingColorGrade() { return paramsInForce(TrackSoundingColorGradeName); }

bool setTidalWaveColorGrade(const ColorGradeParams& p) {
    return replaceSet(tidalWaveGradient, TidalWaveColorGradeName, p);
}
bool setContoursColorGrade(const ColorGradeParams& p) {
    return replaceSet(contoursGradient, ContoursColorGradeName, p);
}
bool setTrackSpeedColorGrade(const ColorGradeParams& p) {
    return replaceSet(trackSpeedGradient, TrackSpeedColorGradeName, p);
}
bool setTrackSoundingColorGrade(const ColorGradeParams& p) {
    return replaceSet(trackSoundingGradient, TrackSoundingColorGradeName, p);
}
