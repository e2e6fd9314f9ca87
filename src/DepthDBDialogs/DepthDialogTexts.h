#pragma once
// What the depth dialogs share: language texts, the depth display unit and
// the position texts of a sounding.
#include <string>

namespace depthdialogs {

std::string text(const char* key);
// The name of the unit depths are shown in ("m", "F", ...).
std::string depthUnitName();
// Latitude and longitude as the dialogs show them (degrees, minutes and
// thousandths of a minute).
std::string latitudeText(double latitude);
std::string longitudeText(double longitude);

} // namespace depthdialogs
