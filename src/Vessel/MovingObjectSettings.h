#pragma once
// How one class of moving objects is presented: the own ship has one record, all
// radar and AIS targets share another. Symbols keep a copy of the record they were
// made from, so a change shows only when the symbol is rebuilt.
//
// Registry form below the record's key: "symbol type", "minimum pixel size",
// "pen color", "brush color", "alpha percent" (DWORD), the nine dimensions as "%f"
// texts, "show true wind vector" and "show relative wind vector" (DWORD 0/1) and
// one subkey per line attributes, named after the value.
#include "platform/WinTypes.h"
#include "Vector2D/UserLineAttributes.h"

#include <array>
#include <string>

class MovingObjectSettings {
public:
    enum SymbolType { SymbolECDIS = 0, SymbolFixedOutline = 1, SymbolScalableOutline = 2 };

    MovingObjectSettings();
    MovingObjectSettings(const MovingObjectSettings&) = default;
    MovingObjectSettings& operator=(const MovingObjectSettings&) = default;
    virtual ~MovingObjectSettings() = default;

    // Reads the record below its key; missing values keep their fields, except the
    // symbol type, which becomes 1 when missing or not 0 or 2.
    void load();
    void save() const;

    // 0, 1 or 2: every other value counts as 1 (a fixed outline).
    static int normaliseSymbolType(int type);

    // Every field, the key included.
    bool operator==(const MovingObjectSettings& other) const;
    bool operator!=(const MovingObjectSettings& other) const { return !(*this == other); }

    // Full registry key path of the record.
    std::string key;
    int symbolType = SymbolFixedOutline;
    // Metres; the antenna lies gpsXOffset ahead of and gpsYOffset to port of the hull centre.
    double gpsXOffset = 0.0;
    double gpsYOffset = 0.0;
    double freeboard = 1.0;
    double length = 25.0;
    double width = 10.0;
    double draftFore = 2.0;
    double draftAft = 2.0;
    double draftAtTransducer = 2.0;
    double transducerToKeel = 1.0;
    // The symbol's size in pixels.
    int minimumPixelSize = 32;
    // Colours with red in the lowest byte.
    COLORREF penColor = zelvo::platform::RGB(0, 255, 0);
    COLORREF brushColor = zelvo::platform::RGB(255, 0, 0);
    // Opacity of pen and brush, 0..100.
    int alphaPercent = 50;
    UserLineAttributes vectorAttributes;
    UserLineAttributes headinglineAttributes;
    // Lines to the destination markers 1..4 (index 0..3).
    std::array<UserLineAttributes, 4> destinationlineAttributes;
    bool showTrueWindVector = true;
    UserLineAttributes trueWindVectorLineAttributes;
    bool showRelativeWindVector = true;
    UserLineAttributes relativeWindVectorLineAttributes;
};

// The line attributes of a moving object's lines when nothing else is set: thin,
// solid, red with alpha 127.
UserLineAttributes defaultMovingObjectLineAttributes();
