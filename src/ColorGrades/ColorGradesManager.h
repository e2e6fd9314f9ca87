#pragma once
// The colour themes and the four named colour-grade sets of the program:
// "tidalwave" (tidal stream arrows), "contours" (depth contours and areas),
// "track speed" and "track sounding" (track colouring). The four gradients are
// read directly by their users once ColorGradesManager::getInstance has run;
// only the setters below replace them.
#include "ColorGrades/ColorGradeParams.h"
#include "ColorGrades/ColorGradient.h"

#include <map>
#include <string>
#include <vector>

class ColorGradesManager {
public:
    virtual ~ColorGradesManager();
    ColorGradesManager(const ColorGradesManager&) = delete;
    ColorGradesManager& operator=(const ColorGradesManager&) = delete;

    // Creates the manager on first use: themes, the four gradients from their
    // built-in parameters, then each set whose stored parameters are complete.
    static ColorGradesManager* getInstance();
    // Deletes the manager; the next getInstance builds the gradients afresh.
    static void destroyInstance();
    // Copies the theme's colours, low end first; false for an unknown theme.
    static bool getThemeColors(int theme, std::vector<COLORREF>& colors);

    static constexpr int ThemeCount = 6;

private:
    ColorGradesManager();
};

inline constexpr char TidalWaveColorGradeName[] = "tidalwave";
inline constexpr char ContoursColorGradeName[] = "contours";
inline constexpr char TrackSpeedColorGradeName[] = "track speed";
inline constexpr char TrackSoundingColorGradeName[] = "track sounding";

extern ColorGradient tidalWaveGradient;
extern ColorGradient contoursGradient;
extern ColorGradient trackSpeedGradient;
extern ColorGradient trackSoundingGradient;

// The language text of a theme's display name; "<unknown>" outside 0..5.
std::string getColorThemeName(int theme);

// The stored parameters of a set, starting from {0, 10, 2, 5}; a missing value
// keeps that start (a missing theme gives 0).
ColorGradeParams getTidalWaveColorGrade();
ColorGradeParams getContoursColorGrade();
// The parameters the tracks are coloured with: the stored set when it is
// complete, else the built-in one the gradient was built from.
ColorGradeParams getTrackSpeedColorGrade();
ColorGradeParams getTrackSoundingColorGrade();

// Rebuilds the set's gradient from the parameters and stores them; the result is
// that of the registry write (the gradient is replaced either way).
bool setTidalWaveColorGrade(const ColorGradeParams& params);
bool setContoursColorGrade(const ColorGradeParams& params);
bool setTrackSpeedColorGrade(const ColorGradeParams& params);
bool setTrackSoundingColorGrade(const ColorGradeParams& params);
