/*
 * Thin wrappers that give the depth dialogs one way to look up texts and to format units and
 * positions.
 */
#include "DepthDBDialogs/DepthDialogTexts.h"

#include "FastPlot/UserPlotSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "Vector2D/LatLonText.h"
#include "Vector2D/Units.h"

namespace depthdialogs {

std::string text(const char* key) {
    // Asked for first because getStr is static and is handed no instance.
    LanguageManager::getInstance();
    return LanguageManager::getStr(key);
}

std::string depthUnitName() { return distanceUnitText(UserPlotSettings::getDepthDisplayUnit()); }

std::string latitudeText(double latitude) { return formatLatitude(latitude, 8, 'N', 'S'); }

std::string longitudeText(double longitude) { return formatLongitude(longitude, 8, 'E', 'W'); }

} // namespace depthdialogs
