/*
 * Decides whether a menu command name can be carried out. A name must pass two tests: the command
 * manager has an id for it, and it is absent from a fixed list of names with no action behind
 * them. Giving such a name an action therefore also means taking it off the list, and the array's
 * declared size has to follow: an extra name without it does not compile.
 */
#include "ZelvoMenu/DispatchedCommands.h"

#include "ZelvoMenu/ZelvoMenuCommandManager.h"

#include <algorithm>
#include <array>

namespace {

// Registered names that no action stands behind: the dispatcher refuses them and
// the menu loader reports them.
constexpr std::array<std::string_view, 56> NamesWithoutAction = {
    "cmd_SETUP_GPS_NMEA",
    "cmd_GPS_POSTYPE_DEADRECOGN",
    "cmd_COMPORT_SETUP",
    "cmd_SCALE_CURRENT_SCALE",
    "cmd_SELECT_RUBBERRULER1_FONT",
    "cmd_SELECT_RUBBERRULER1_BKCOLOR",
    "cmd_SELECT_RUBBERRULER2_FONT",
    "cmd_SELECT_RUBBERRULER2_BKCOLOR",
    "cmd_CM93E3_BASE_DISPLAY",
    "cmd_CM93E3_STANDARD_DISPLAY",
    "cmd_CM93E3_OTHER_DISPLAY",
    "cmd_SHOW_USERMAP_ROUTES",
    "cmd_USE_QUADTREE",
    "cmd_SHOW_QUADTREE_CELLS",
    "cmd_ARPA_COMMPORT_1",
    "cmd_ARPA_COMMPORT_2",
    "cmd_ARPA_COMMPORT_3",
    "cmd_ARPA_COMMPORT_4",
    "cmd_GPS_COMMPORT_1",
    "cmd_GPS_COMMPORT_2",
    "cmd_GPS_COMMPORT_3",
    "cmd_GPS_COMMPORT_4",
    "cmd_GPS_COMMPORT_5",
    "cmd_GPS_COMMPORT_6",
    "cmd_GPS_COMMPORT_7",
    "cmd_GPS_COMMPORT_8",
    "cmd_GYRO_COMMPORT_1",
    "cmd_GYRO_COMMPORT_2",
    "cmd_GYRO_COMMPORT_3",
    "cmd_GYRO_COMMPORT_4",
    "cmd_GYRO_COMMPORT_5",
    "cmd_GYRO_COMMPORT_6",
    "cmd_GYRO_COMMPORT_7",
    "cmd_GYRO_COMMPORT_8",
    "cmd_ECHOSOUNDER_COMMPORT_1",
    "cmd_ECHOSOUNDER_COMMPORT_2",
    "cmd_ECHOSOUNDER_COMMPORT_3",
    "cmd_ECHOSOUNDER_COMMPORT_4",
    "cmd_ECHOSOUNDER_COMMPORT_5",
    "cmd_ECHOSOUNDER_COMMPORT_6",
    "cmd_ECHOSOUNDER_COMMPORT_7",
    "cmd_ECHOSOUNDER_COMMPORT_8",
    "cmd_AUTOPILOT_COMMPORT_1",
    "cmd_AUTOPILOT_COMMPORT_2",
    "cmd_AUTOPILOT_COMMPORT_3",
    "cmd_AUTOPILOT_COMMPORT_4",
    "cmd_AUTOPILOT_COMMPORT_5",
    "cmd_AUTOPILOT_COMMPORT_6",
    "cmd_AUTOPILOT_COMMPORT_7",
    "cmd_AUTOPILOT_COMMPORT_8",
    "cmd_PRIMARY_GPS_COMMPORT_1",
    "cmd_PRIMARY_GPS_COMMPORT_3",
    "cmd_PRIMARY_GPS_COMMPORT_4",
    "cmd_SECONDARY_GPS_COMMPORT_1",
    "cmd_SECONDARY_GPS_COMMPORT_2",
    "cmd_PRIMARY_SECONDARY_GPS_COMMPORT_3",
};

} // namespace

bool isDispatchedCommand(std::string_view name) {
    // An unknown name has to be turned away first: a misspelt one is not on the list either, so
    // the search below alone would accept it.
    if (ZelvoMenuCommandManager::getInstance()->getCommandId(name) == -1) return false;
    // Reaching the end means the name is not listed, hence true; "cmd_USE_QUADTREE" is found and
    // gives false even when registered.
    return std::find(NamesWithoutAction.begin(), NamesWithoutAction.end(), name) == NamesWithoutAction.end();
}
