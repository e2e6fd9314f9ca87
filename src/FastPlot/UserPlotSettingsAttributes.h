#pragma once
// The attributes the next new user point gets (symbol, text and depth with their
// colours, text size and alignment), kept in the registry below a caller's key
// followed by "\UserPlotSettingsAttributes".
#include "Vector2D/ColorRGBA.h"

#include <cstdint>
#include <string>

class UserPlotSettingsAttributes {
public:
    UserPlotSettingsAttributes() = default;
    void setDefaults() { *this = UserPlotSettingsAttributes(); }

    // Resets to the defaults, then takes every value that is present.
    void readFromRegistry(const std::string& key);
    bool writeToRegistry(const std::string& key) const;

    bool symbolActive = false;
    std::uint8_t symbol = 0;
    ColorRGBA symbolColor{255, 0, 0, 200};
    bool textActive = false;
    std::string text;
    int textSize = 1;
    int textHorizontalAlign = 0;
    int textVerticalAlign = 3;
    ColorRGBA textColor{255, 0, 0, 200};
    bool depthActive = false;
    // A number text, ',' allowed as the decimal point.
    std::string depth = "0,00";
    ColorRGBA depthColor{255, 0, 0, 200};
};
