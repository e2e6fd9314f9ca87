// What every command does on the kernel double: the calls it makes and the
// settings it changes; refusal of disabled commands; the test-only question.
#include "KernelStates.h"

#include "DepthDB/DepthDB.h"
#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/ZelvoCException.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "RouteManager/RouteManager.h"
#include "ZelvoMenu/DispatchedCommands.h"
#include "ZelvoMenu/ZelvoMenuCommandManager.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ::testing::_;
using ::testing::NiceMock;
using zelvo::test::RecordingKernel;
using Calls = std::vector<std::string>;

// Reached through a function so that the singleton is looked up when a row's lambda runs, not
// while the tables below are being initialised. The settings outlive every kernel double in this
// program, so a value written by one command is still there for the next unless the setup or a
// row's `prepare` writes it again.
KernalSettings& settings() { return *KernalSettings::getInstance(); }

// A kernel operation, with its constant argument.
const std::map<std::string, Calls> KernelCallRows = {
        {"cmd_MANUEL_CENTER", {"cmManuelHome"}},
        {"cmd_HOME", {"cmHome"}},
        {"cmd_MANUEL_SCALE", {"cmManuelScale"}},
        {"cmd_ZOOM_IN", {"cmZoomIn"}},
        {"cmd_ZOOM_OUT", {"cmZoomOut"}},
        {"cmd_COPY_MAP", {"copyChartToClipboard"}},
        {"cmd_NORTH_UP", {"cmNorthUp"}},
        {"cmd_HEAD_UP", {"cmHeadUp"}},
        {"cmd_ACTIVATE_AUTOHOME", {"cmActivateAutoHome"}},
        {"cmd_CHANGE_AUTOHOME_FORE_OFFSET", {"cmChangeAutoHomeForeOffset"}},
        {"cmd_CHANGE_AUTOHOME_AFT_OFFSET", {"cmChangeAutoHomeAftOffset"}},
        {"cmd_SETUP_MAP_MOSEMAPPING", {"cmSetupMapMouseMapping"}},
        {"cmd_SHOW_GRID_LINES", {"cmShowGridLines"}},
        {"cmd_SETUP_GRIDLINE", {"cmSetupGridLine"}},
        {"cmd_SHOW_GRID_VALUES", {"cmShowGridValues"}},
        {"cmd_CHOOSE_GRID_VALUE_FONT", {"cmChooseGridValueFont"}},
        {"cmd_SAFETY_DEPTHS_SETTINGS", {"cmSafetyDepthsSettings"}},
        {"cmd_LIGHT_SECTOR_SETTINGS", {"cmLightSectorSettings"}},
        {"cmd_SELECT_CHART_BK_COLOR", {"cmChooseChartWindowBkColor"}},
        {"cmd_SHOW_CHART_BOUNDARIES", {"cmShowChartBoundaries"}},
        {"cmd_PRINT_CHART", {"cmPrintChart"}},
        {"cmd_MAPVIEW_TYPE_TERRAINBASE", {"cmOpenMapViewTypeGlobalTerrainBase"}},
        {"cmd_MAPVIEW_TYPE_SRTM_TERRAINBASE", {"cmOpenMapViewTypeLandBasedTerrainBase"}},
        {"cmd_MAPVIEW_TYPE_MERCATOR", {"cmOpenMapViewTypeMercator"}},
        {"cmd_MAPVIEW_TYPE_CM93E2", {"cmOpenMapViewTypeCM93e2"}},
        {"cmd_MAPVIEW_TYPE_CM93_NT_MAX", {"cmOpenMapViewTypeCMNTMax"}},
        {"cmd_OPEN_3D_WINDOW", {"cmOpen3DView"}},
        {"cmd_SHOW_2D3DSETUPDLG", {"cmShow2D3DDlg"}},
        {"cmd_CHOOSE_CONTOUR_COLORGRADES", {"cmChooseContourColorGrades"}},
        {"cmd_MAX_PRO_SUPPLEMENTARY_SECTIONS_DLG", {"cmShowMAXProSupplementarySectionsDlg"}},
        {"cmd_GRAP_PALETTE", {"cmGrabPalette"}},
        {"cmd_PALETTE_DAY", {"cmPaletteDay"}},
        {"cmd_PALETTE_DARK_DAY", {"cmPaletteDarkDay"}},
        {"cmd_PALETTE_NIGHT", {"cmPaletteNight"}},
        {"cmd_PALETTE_DARK_NIGHT", {"cmPaletteDarkNight"}},
        {"cmd_FULLSCREEN", {"cmFullScreen"}},
        {"cmd_SCREEN_DIMENSIONS", {"cmSetScreenDimensions"}},
        {"cmd_RESET_WINDOWS_LAYOUT", {"cmResetWindowsLayout"}},
        {"cmd_RESTORE_WINDOWS_LAYOUT", {"cmResetWindowsLayout"}},
        {"cmd_MAPCURSORIKON_SMALL", {"cmSelectSmallCursorIkon"}},
        {"cmd_MAPCURSORIKON_LARGE", {"cmSelectLargeCursorIkon"}},
        {"cmd_HIDE_MAPCURSORIKON", {"cmHideCursorIcon"}},
        {"cmd_MAPCURSORLINE_SETUP", {"cmSetupCursorCrossLine"}},
        {"cmd_MAPCURSORLINE_CROSS", {"cmSelectCursorLineTypeCross"}},
        {"cmd_HIDE_MAPCURSORLINE", {"cmHideCursorCrossLine"}},
        {"cmd_RUBBERRULER1_PENSETTINGS", {"cmSelectRubberRuler1PenSettings"}},
        {"cmd_RUBBERRULER2_PENSETTINGS", {"cmSelectRubberRuler2PenSettings"}},
        {"cmd_SET_USERPLOT_TRANSPARENCY", {"cmSetFastPlotTransparency"}},
        {"cmd_CHOOSE_TEXT_FONT", {"cmChooseTextFont"}},
        {"cmd_SHOW_SYMBOLOFFSET_SETUP", {"cmShowPointOffsetDialog"}},
        {"cmd_SHOW_USERMAP_PROGRESS", {"cmShowUserMapProgress"}},
        {"cmd_MANAGE_SYMBOLFILTER", {"cmManageSymbolFilter"}},
        {"cmd_CHOOSE_SYMBOL_FONT", {"cmChooseSymbolFont"}},
        {"cmd_USERMAP_SETUP", {"cmUserMapSetup"}},
        {"cmd_CHOOSE_FASTPLOT_BACKUPDIR", {"selectFastPlotBackupFolder"}},
        {"cmd_SHOW_DRAW_TOOLBOX", {"cmShowDrawToolbox"}},
        {"cmd_DRAW_NEW_LINE", {"cmStartDrawingNewLine"}},
        {"cmd_SHOW_CURRENT_DRAW_LINE_SETTINGS", {"cmShowLineSettingsDialog"}},
        {"cmd_SHOW_CURRENT_LINE_POINT_DETAILS", {"cmShowLinePointsDetailsDialog"}},
        {"cmd_DRAW_NEW_SYMBOL", {"cmStartDrawingSymbols"}},
        {"cmd_SHOW_CURRENT_DRAW_SYMBOL_SETTINGS", {"cmShowPointSettingsDialog"}},
        {"cmd_DRAW_NEW_BITMAP", {"cmStartDrawBitmap"}},
        {"cmd_BITMAP_SETTINGS", {"cmShowBitmapSettingsDialog"}},
        {"cmd_DRAW_SEND_TO_BACK", {"cmSendDrawObjectToBack"}},
        {"cmd_DRAW_SEND_BACK", {"cmSendDrawObjectBack"}},
        {"cmd_DRAW_SEND_FORWARD", {"cmSendDrawObjectForward"}},
        {"cmd_DRAW_SEND_FRONT", {"cmSendDrawObjectToFront"}},
        {"cmd_DRAW_DELETE_LINE", {"cmDeleteLine"}},
        {"cmd_DRAW_DELETE_LINE_POINT", {"cmDeleteLinePoint"}},
        {"cmd_DRAW_SPLIT_LINE_AND_KEEP_POINT", {"cmSplitAtLinePoint"}},
        {"cmd_DRAW_SPLIT_LINE_AT_POINT", {"cmSplitAtLinePoint"}},
        {"cmd_DRAW_SPLIT_LINE_AND_DELETE_POINT", {"cmSplitAndDeleteLinePoint"}},
        {"cmd_SMOOTHEN_LINE_NORMAL", {"cmSmoothenNormalCurrentLine"}},
        {"cmd_SMOOTHEN_LINE_EXTRA", {"cmSmoothenExtraCurrentLine"}},
        {"cmd_SELECT_LINE_SMOOTHING_DIST", {"cmSelectLineSmoothingDist"}},
        {"cmd_DRAW_DELETE_USERPOINT", {"cmDeleteUserPoint"}},
        {"cmd_DRAW_DELETE_BITMAP", {"cmDeleteBitmap"}},
        {"cmd_EVENTMARK_STEUP", {"cmEventMarkSetup"}},
        {"cmd_TRACK_COLOR_NORMAL", {"cmNormalTrackColor"}},
        {"cmd_TRACK_COLOR_BY_SPEED", {"cmTrackColorBySpeed"}},
        {"cmd_TRACK_COLOR_BY_SOUNDING", {"cmTrackColorByDepth"}},
        {"cmd_SETUP_TRACK_COLOR_BY_SPEED", {"cmSelectTrackSpeedColorGrade"}},
        {"cmd_SELECT_TRACK_SPEED_COLORGRADES", {"cmSelectTrackSpeedColorGrade"}},
        {"cmd_SELECT_TRACK_SOUNDING_COLORGRADES", {"cmSelectTrackSoundingColorGrade"}},
        {"cmd_ALLOW_TRACK_EDITING", {"cmAllowTrackPointMoving"}},
        {"cmd_ALLOW_TRACK_PT_MOVE", {"cmAllowTrackPointMoving"}},
        {"cmd_START_OWNSHIP_TRACK", {"cmStartOwnShipTrack"}},
        {"cmd_OWNSHIP_TRACK_SETUP", {"cmOwnShipTrackSetup"}},
        {"cmd_DEPTHDB_FILTER", {"cmDepthDBFilter"}},
        {"cmd_EXPORT_DEPTHS", {"cmExportDepthDBDepths"}},
        {"cmd_IMPORT_DEPTHS", {"cmImportDepthDBDepths"}},
        {"cmd_IMPORT_COMMON_DEPTH_DB", {"cmImportCommonDepthDBDepths"}},
        {"cmd_EXPORT_COMMON_DEPTH_DB", {"cmExportCommonDepthDBDepths"}},
        {"cmd_OWN_SHIP_SETUP", {"cmOwnShipSetup"}},
        {"cmd_ARPA_TARGET_SHIP_SETUP", {"cmArpaTargetShipSetup"}},
        {"cmd_CHOOSE_VECTOR_LENGTH", {"cmChooseVectorLength"}},
        {"cmd_ARPATARGETS_CPA_LIMITS_SETUP", {"cmCpaLimitsSetupDlg"}},
        {"cmd_ARPATARGETS_AIS_ALERTS", {"cmAisAlertsSetup"}},
        {"cmd_OPEN_EDITSARPATTERDLG", {"cmOpenEditSARPatterDialog"}},
        {"cmd_ACTIVATE_SAR", {"cmActivateSAR"}},
        {"cmd_CREATE_NEW_SAR", {"cmCreateNewSAR"}},
        {"cmd_ACTIVE_SAR_TO_ROUTE", {"cmConvertActiveSARToRoute"}},
        {"cmd_SHOW_ROUTESETUPDIALOG", {"cmShowRouteSetupDialog"}},
        {"cmd_SHOW_ROUTESETTINGSDIALOG", {"cmShowRouteSettingsDialog"}},
        {"cmd_SHOW_ROUTEINFODIALOG", {"cmShowRouteInfoDialog"}},
        {"cmd_EDIT_ROUTE_DETAILS", {"cmShowEditRouteDetailsDlg"}},
        {"cmd_SHOW_ROUTE_GRAPH", {"cmShowRouteGraph"}},
        {"cmd_DRAW_NEW_ROUTE", {"cmStartDrawingNewRoute"}},
        {"cmd_EDIT_ACTIVE_ROUTE_WP", {"cmStartEditActiveRouteWP"}},
        {"cmd_APPEND_ACTIVE_ROUTE_WP", {"cmStartAppendingActiveRouteWP"}},
        {"cmd_END_ROUTE_EDITING", {"cmStopEditActiveRoute"}},
        {"cmd_RESTART_ROUTESAILING", {"cmRestartRouteSailing"}},
        {"cmd_SELECT_NEXT_WP", {"cmSelectNextWP"}},
        {"cmd_SELECT_PREV_WP", {"cmSelectPrevWP"}},
        {"cmd_SAIL_BACKWARDS", {"cmSailBackwards"}},
        {"cmd_REVERSE_ROUTE", {"cmReverseRoute"}},
        {"cmd_CHOOSE_COMMPORT_ASSIGN", {"cmChooseCommportAssign"}},
        {"cmd_GPS_MANUELPOSITION", {"cmGpsManualPos"}},
        {"cmd_GPS_MANUELCOURSESPEED", {"cmGpsManualCourseSpeed"}},
        {"cmd_CHOOSE_PRIMARY_GPS_DATUM", {"cmChooseGPSDatum"}},
        {"cmd_CHOOSE_SECONDARY_GPS_DATUM", {"cmChooseGPSDatum"}},
        {"cmd_CHOOSE_SYSTEM_DATUM", {"cmChooseSystemDatum"}},
        {"cmd_POSITION_FILTER", {"cmPositionFilterSettings"}},
        {"cmd_POSITION_LOGGING_SETTINGS", {"editPositionLoggingSettings"}},
        {"cmd_TIDAL_GRID_SPARSE", {"cmTidalGridSparse"}},
        {"cmd_TIDAL_GRID_NORMAL", {"cmTidalGridNormal"}},
        {"cmd_TIDAL_GRID_DENSE", {"cmTidalGridDense"}},
        {"cmd_TIDAL_ARROWS_SHORT", {"cmTidalArrowLengthShort"}},
        {"cmd_TIDAL_ARROWS_NORMAL", {"cmTidalArrowLengthNormal"}},
        {"cmd_TIDAL_ARROWS_LONG", {"cmTidalArrowLengthLong"}},
        {"cmd_SHOW_TIDALINFO_VECTORS", {"cmShowPOLHydroTidalVector"}},
        {"cmd_SHOW_TIDALINFO_VECTORTEXT", {"cmShowPOLHydroTidalVectorText"}},
        {"cmd_SHOW_TIDAL_COVERAGE", {"cmShowPOLHydroTidalCoverage"}},
        {"cmd_SELECT_TIDAL_INFO_FONT", {"cmSelectPOLHydroFont"}},
        {"cmd_SELECT_POLHYDRO_FONT", {"cmSelectPOLHydroFont"}},
        {"cmd_SHOW_TIDESDIALOG", {"cmOpenTidesDialog"}},
        {"cmd_SHOW_CM93E2TIDALDIALOG", {"cmOpenCM93e2TideWaveDialog"}},
        {"cmd_CHOOSE_LANGUAGE", {"cmChooseLanguage"}},
        {"cmd_ABOUT", {"cmAbout"}},
        {"cmd_PLOTTER_ZELVO", {"cmZelvoOnWWW"}},
        {"cmd_FTP_UPLOAD_SETTINGS", {"cmFTPUploadSettings"}},
        {"cmd_ACTIVATE_LOGGING", {"cmActivateLogging"}},
        {"cmd_ACTIVATE_EXTRA_FTPUPLOAD_LOGGING", {"cmActivateExtraFTPUploadLogging"}},
        {"cmd_MANAGE_REGISTRY", {"cmManageRegistryFiles"}},
        {"cmd_QUIT_APPLICATION", {"cmQuitApplication"}},
        {"cmd_SHOW_ARPADIALOG", {"cmOpenArpaDialog"}},
        {"cmd_SHOW_CURSORDIALOG", {"cmOpenCursorDialog"}},
        {"cmd_SELECT_CURSOR_DIALOG_FONT", {"cmSelectCursorDialogFont"}},
        {"cmd_SELECT_CURSOR_DIALOG_BKCOLOR", {"cmSelectCursorDialogBkColor"}},
        {"cmd_SELECT_CURSOR_TRANSPARENCY", {"cmSelectCursorTransparency"}},
        {"cmd_SHOW_GPSDIALOG", {"cmOpenGpsDialog"}},
        {"cmd_SELECT_GPS_FONT", {"cmSelectGPSFont"}},
        {"cmd_SELECT_GPS_BKCOLOR", {"cmSelectGPSBkColor"}},
        {"cmd_SELECT_GPS_TRANSPARENCY", {"cmSelectGPSTransparency"}},
        {"cmd_SHOW_GYRODIALOG", {"cmOpenGyroDialog"}},
        {"cmd_SELECT_GYRO_FONT", {"cmSelectGyroFont"}},
        {"cmd_SELECT_GYRO_BKCOLOR", {"cmSelectGyroBkColor"}},
        {"cmd_SELECT_GYRO_TRANSPARENCY", {"cmSelectGyroTransparency"}},
        {"cmd_SHOW_ECHOSNDRDIALOG", {"cmShowEchoSounderDialog"}},
        {"cmd_SELECT_ECHOSNDR_FONT", {"cmSelectEchoSounderFont"}},
        {"cmd_SELECT_ECHOSNDR_BKCOLOR", {"cmSelectEchoSounderBkColor"}},
        {"cmd_SELECT_ECHOSNDR_TRANSPARENCY", {"cmSelectEchoSounderTransparency"}},
        {"cmd_SHOW_AUTOPILOTDIALOG", {"cmShowAutoPilotDialog"}},
        {"cmd_SELECT_AUTOPILOT_FONT", {"cmSelectAutoPilotFont"}},
        {"cmd_SELECT_AUTOPILOT_BKCOLOR", {"cmSelectAutoPilotBkColor"}},
        {"cmd_SELECT_AUTOPILOT_TRANSPARENCY", {"cmSelectAutoPilotTransparency"}},
        {"cmd_SHOW_WEATHERSTATIONDIALOG", {"cmShowWeatherStationDialog"}},
        {"cmd_SELECT_WEATHERSTATION_FONT", {"cmSelectWeatherStationFont"}},
        {"cmd_SELECT_WEATHERSTATION_BKCOLOR", {"cmSelectWeatherStationBkColor"}},
        {"cmd_SELECT_WEATHERSTATION_TRANSPARENCY", {"cmSelectWeatherStationTransparency"}},
        {"cmd_SHOW_PISENSORDIALOG", {"cmShowPISensorDialog"}},
        {"cmd_SELECT_PISENSOR_FONT", {"cmSelectPISensorFont"}},
        {"cmd_SELECT_PISENSOR_BKCOLOR", {"cmSelectPISensorBkColor"}},
        {"cmd_SELECT_PISENSOR_TRANSPARENCY", {"cmSelectPISensorTransparency"}},
        {"cmd_SHOW_RUVEKDIALOG", {"cmShowRuVekDialog"}},
        {"cmd_SELECT_RUVEK_FONT", {"cmSelectRuVekFont"}},
        {"cmd_SELECT_RUVEK_BKCOLOR", {"cmSelectRuVekBkColor"}},
        {"cmd_SELECT_RUVEK_TRANSPARENCY", {"cmSelectRuVekTransparency"}},
        {"cmd_SHOW_SCALEDIALOG", {"cmShowScaleDialog"}},
        {"cmd_SELECT_SCALE_FONT", {"cmSelectScaleFont"}},
        {"cmd_SELECT_SCALE_BKCOLOR", {"cmSelectScaleBkColor"}},
        {"cmd_SELECT_SCALE_TRANSPARENCY", {"cmSelectScaleTransparency"}},
        {"cmd_SHOW_TRACKTIMERDIALOG", {"cmShowTrackTimerDialog"}},
        {"cmd_SELECT_TRACKTIMER_FONT", {"cmSelectTrackTimerFont"}},
        {"cmd_SELECT_TRACKTIMER_BKCOLOR", {"cmSelectTrackTimerBkColor"}},
        {"cmd_SELECT_TRACKTIMER_TRANSPARENCY", {"cmSelectTrackTimerTransparency"}},
        {"cmd_SHOW_RUBBERRULER1DIALOG", {"cmOpenRubberRuler1Dialog"}},
        {"cmd_SELECT_RUBBERRULER1_DIALOG_FONT", {"cmSelectRubberRuler1DialogFont"}},
        {"cmd_SELECT_RUBBERRULER1_DIALOG_BKCOLOR", {"cmSelectRubberRuler1DialogBkColor"}},
        {"cmd_SELECT_RUBBERRULER1_TRANSPARENCY", {"cmSelectRubberRuler1Transparency"}},
        {"cmd_SHOW_RUBBERRULER2DIALOG", {"cmOpenRubberRuler2Dialog"}},
        {"cmd_SELECT_RUBBERRULER2_DIALOG_FONT", {"cmSelectRubberRuler2DialogFont"}},
        {"cmd_SELECT_RUBBERRULER2_DIALOG_BKCOLOR", {"cmSelectRubberRuler2DialogBkColor"}},
        {"cmd_SELECT_RUBBERRULER2_TRANSPARENCY", {"cmSelectRubberRuler2Transparency"}},
        {"cmd_SCALE_Z", {"setMapScale(20000000)"}},
        {"cmd_SCALE_A", {"setMapScale(3000000)"}},
        {"cmd_SCALE_B", {"setMapScale(1000000)"}},
        {"cmd_SCALE_C", {"setMapScale(200000)"}},
        {"cmd_SCALE_D", {"setMapScale(100000)"}},
        {"cmd_SCALE_E", {"setMapScale(50000)"}},
        {"cmd_SCALE_F", {"setMapScale(20000)"}},
        {"cmd_SCALE_G", {"setMapScale(7500)"}},
        {"cmd_SCALE_5000000", {"setMapScale(5000000)"}},
        {"cmd_SCALE_500000", {"setMapScale(500000)"}},
        {"cmd_SCALE_250000", {"setMapScale(250000)"}},
        {"cmd_SCALE_25000", {"setMapScale(25000)"}},
        {"cmd_SCALE_10000", {"setMapScale(10000)"}},
        {"cmd_SCALE_5000", {"setMapScale(5000)"}},
        {"cmd_SCALE_2500", {"setMapScale(2500)"}},
        {"cmd_SCALE_1000", {"setMapScale(1000)"}},
        {"cmd_SYMBOL_SIZE_LARGE", {"setSymbolSize(48)"}},
        {"cmd_SYMBOL_SIZE_NORMAL", {"setSymbolSize(36)"}},
        {"cmd_SYMBOL_SIZE_SMALL", {"setSymbolSize(12)"}},
        {"cmd_USERMAP_UPDATERATE_FAST", {"setMainFrameSingleStepTimerElapse(10)"}},
        {"cmd_USERMAP_UPDATERATE_MEDIUM", {"setMainFrameSingleStepTimerElapse(100)"}},
        {"cmd_USERMAP_UPDATERATE_SLOW", {"setMainFrameSingleStepTimerElapse(1000)"}},
        {"cmd_USERMAP_UPDATERATE_EXTRASLOW", {"setMainFrameSingleStepTimerElapse(5000)"}},
        {"cmd_DEPTHMODE_METERS", {"cmSetDepthDisplayUnit(0)"}},
        {"cmd_DEPTHMODE_FEET", {"cmSetDepthDisplayUnit(1)"}},
        {"cmd_DEPTHMODE_FATHOMS", {"cmSetDepthDisplayUnit(2)"}},
        {"cmd_ARPATARGETS_TRACK_SETUP", {"cmArpaTrackSetup(-1)"}},
        {"cmd_DEBUG_PORT_1", {"cmDebugCommPort(1)"}},
        {"cmd_SETUP_COMMPORT_1", {"cmSetupCommPort(1)"}},
        {"cmd_DEBUG_PORT_2", {"cmDebugCommPort(2)"}},
        {"cmd_SETUP_COMMPORT_2", {"cmSetupCommPort(2)"}},
        {"cmd_DEBUG_PORT_3", {"cmDebugCommPort(3)"}},
        {"cmd_SETUP_COMMPORT_3", {"cmSetupCommPort(3)"}},
        {"cmd_DEBUG_PORT_4", {"cmDebugCommPort(4)"}},
        {"cmd_SETUP_COMMPORT_4", {"cmSetupCommPort(4)"}},
        {"cmd_DEBUG_PORT_5", {"cmDebugCommPort(5)"}},
        {"cmd_SETUP_COMMPORT_5", {"cmSetupCommPort(5)"}},
        {"cmd_DEBUG_PORT_6", {"cmDebugCommPort(6)"}},
        {"cmd_SETUP_COMMPORT_6", {"cmSetupCommPort(6)"}},
        {"cmd_DEBUG_PORT_7", {"cmDebugCommPort(7)"}},
        {"cmd_SETUP_COMMPORT_7", {"cmSetupCommPort(7)"}},
        {"cmd_DEBUG_PORT_8", {"cmDebugCommPort(8)"}},
        {"cmd_SETUP_COMMPORT_8", {"cmSetupCommPort(8)"}},
        {"cmd_DEBUG_PORT_9", {"cmDebugCommPort(9)"}},
        {"cmd_SETUP_COMMPORT_9", {"cmSetupCommPort(9)"}},
        {"cmd_DEBUG_PORT_10", {"cmDebugCommPort(10)"}},
        {"cmd_SETUP_COMMPORT_10", {"cmSetupCommPort(10)"}},
        {"cmd_DEBUG_PORT_11", {"cmDebugCommPort(11)"}},
        {"cmd_SETUP_COMMPORT_11", {"cmSetupCommPort(11)"}},
        {"cmd_DEBUG_PORT_12", {"cmDebugCommPort(12)"}},
        {"cmd_SETUP_COMMPORT_12", {"cmSetupCommPort(12)"}},
        {"cmd_DEBUG_PORT_13", {"cmDebugCommPort(13)"}},
        {"cmd_SETUP_COMMPORT_13", {"cmSetupCommPort(13)"}},
        {"cmd_DEBUG_PORT_14", {"cmDebugCommPort(14)"}},
        {"cmd_SETUP_COMMPORT_14", {"cmSetupCommPort(14)"}},
        {"cmd_DEBUG_PORT_15", {"cmDebugCommPort(15)"}},
        {"cmd_SETUP_COMMPORT_15", {"cmSetupCommPort(15)"}},
        {"cmd_DEBUG_PORT_16", {"cmDebugCommPort(16)"}},
        {"cmd_SETUP_COMMPORT_16", {"cmSetupCommPort(16)"}},
        {"cmd_DEBUG_PORT_X", {"cmDebugCommPort(0)"}},
        {"cmd_SETUP_COMMPORT_X", {"cmSetupCommPort(0)"}},
        {"cmd_CLOSE_COMMPORT_1", {"cmCloseCommPort(1)"}},
        {"cmd_CLOSE_COMMPORT_2", {"cmCloseCommPort(2)"}},
        {"cmd_CLOSE_COMMPORT_3", {"cmCloseCommPort(3)"}},
        {"cmd_CLOSE_COMMPORT_4", {"cmCloseCommPort(4)"}},
        {"cmd_SHOW_DESTINATION_1_DIALOG", {"cmOpenDestinationDialog(1)"}},
        {"cmd_SELECT_DESTINATION_1_FONT", {"cmSelectDestinationDialogFont(1)"}},
        {"cmd_SELECT_DESTINATION_1_BKCOLOR", {"cmSelectDestinationDialogBkColor(1)"}},
        {"cmd_SELECT_DESTINATION_1_TRANSPARENCY", {"cmSelectDestinationTransparency(1)"}},
        {"cmd_OPEN_DESTINATION_1_SETUPDLG", {"cmOpenDestinationSetupDlg(1)"}},
        {"cmd_SHOW_DESTINATION_2_DIALOG", {"cmOpenDestinationDialog(2)"}},
        {"cmd_SELECT_DESTINATION_2_FONT", {"cmSelectDestinationDialogFont(2)"}},
        {"cmd_SELECT_DESTINATION_2_BKCOLOR", {"cmSelectDestinationDialogBkColor(2)"}},
        {"cmd_SELECT_DESTINATION_2_TRANSPARENCY", {"cmSelectDestinationTransparency(2)"}},
        {"cmd_OPEN_DESTINATION_2_SETUPDLG", {"cmOpenDestinationSetupDlg(2)"}},
        {"cmd_SHOW_DESTINATION_3_DIALOG", {"cmOpenDestinationDialog(3)"}},
        {"cmd_SELECT_DESTINATION_3_FONT", {"cmSelectDestinationDialogFont(3)"}},
        {"cmd_SELECT_DESTINATION_3_BKCOLOR", {"cmSelectDestinationDialogBkColor(3)"}},
        {"cmd_SELECT_DESTINATION_3_TRANSPARENCY", {"cmSelectDestinationTransparency(3)"}},
        {"cmd_OPEN_DESTINATION_3_SETUPDLG", {"cmOpenDestinationSetupDlg(3)"}},
        {"cmd_SHOW_DESTINATION_4_DIALOG", {"cmOpenDestinationDialog(4)"}},
        {"cmd_SELECT_DESTINATION_4_FONT", {"cmSelectDestinationDialogFont(4)"}},
        {"cmd_SELECT_DESTINATION_4_BKCOLOR", {"cmSelectDestinationDialogBkColor(4)"}},
        {"cmd_SELECT_DESTINATION_4_TRANSPARENCY", {"cmSelectDestinationTransparency(4)"}},
        {"cmd_OPEN_DESTINATION_4_SETUPDLG", {"cmOpenDestinationSetupDlg(4)"}},
};

// A command that changes a setting or an object: `prepare` gives the setting a
// value the command does not write, `probe` reads it afterwards.
struct SettingRow {
    // Runs after setUpActingState and before the command. The value it writes has to differ from
    // `after`, otherwise the row would pass even if the command did nothing: cmd_CURSOR_DIST_0
    // starts from 9 and must end at 0. It is a plain function pointer, so the lambda given here
    // cannot capture anything. It must not go through a recorded kernel operation either, because
    // `calls` is compared with everything recorded up to that point.
    void (*prepare)(RecordingKernel&);
    // Reads the setting back after the command has run. The result is a string so that switches
    // and numbers fit the same row type, and the kernel is passed in for rows that look at an
    // object it holds, such as the gyro or a destination marker.
    std::string (*probe)(RecordingKernel&);
    // The expected text of the probe: "1" or "0" for a switch, the decimal number for an int, for
    // example "-1" after cmd_CURSOR_DIST_AUTO. It is empty when the row uses nothingToProbe. The
    // probe returns a std::string, so the comparison is by content and not by pointer.
    const char* after;
    // The complete list of recorded kernel calls, in order. An empty list is a claim too: the
    // command must change its setting without calling any recorded operation. For cmd_EDIT_DEPTHDB
    // the order matters, with resetTriangleAPI before forceRepaintOfAllObjects.
    Calls calls;
};

// PROBE picks between the two overloads by the getter's return type, so a bool getter gives "1" or
// "0". A getter that returned an unsigned or a long would not compile here, because its
// conversions to bool and to int rank equally.
std::string text(bool value) { return value ? "1" : "0"; }
// Keeps the sign, which the rows for negative values need: the automatic decimals setting of -1
// reads back as "-1".
std::string text(int value) { return std::to_string(value); }
// For rows where the state built by setUpActingState is the starting value, or where the effect
// shows only in the calls. cmd_GYRO_HEADINGTYPE_HDG, for example, starts from the heading type 2
// set there and must end at 3.
void nothingToPrepare(RecordingKernel&) {}
// Matches an `after` of "", so the comparison of probe and `after` holds trivially and such a row
// is decided by its calls and the return value alone.
std::string nothingToProbe(RecordingKernel&) { return ""; }

// Wraps an expression in a lambda that is evaluated only when the row is tested, well after the
// table was built. The parameter is named `k` so that the expression can use k.state; the cast to
// void keeps rows that don't use it free of unused-parameter warnings. A comma outside round
// parentheses in the argument would be taken as a second macro argument.
#define PROBE(expression) [](RecordingKernel & k) -> std::string { (void)k; return text(expression); }
// The counterpart of PROBE for `prepare`. The macro adds the semicolon, so the argument is written
// without one, and the result of the statement is dropped because the lambda returns nothing.
#define PREPARE(statement) [](RecordingKernel & k) { (void)k; statement; }

// Each row is tried once on a freshly built state, so an inverted switch shows a single flip:
// cmd_SHOW_USERMAP_TRACK starts with kind 0x001 shown, and the probe reads "0" afterwards with one
// repaint recorded. The autopilot rows number their sources from 0 for none and 1 for the active
// route, so destination n is source n + 1. Rows for the secondary GPS expect the type to stay as
// it was, since the GPS held is the primary. A name entered twice would silently keep just one of
// its rows.
const std::map<std::string, SettingRow> SettingRows = {
    // Switches inverted (the bare state has each one off unless said otherwise).
    {"cmd_IGNORE_ALL_ALARMS", {nothingToPrepare, PROBE(settings().getIgnoreAlarms()), "1", {}}},
    {"cmd_POSITION_LOGGING_ACTIVATE", {nothingToPrepare, nothingToProbe, "", {"setPositionLoggingStatus(true)"}}},
    {"cmd_SELECT_RUBBERRULER1_GCMODE", {nothingToPrepare, PROBE(settings().getRubberRuler1GCMode()), "1", {}}},
    {"cmd_SELECT_RUBBERRULER2_GCMODE", {nothingToPrepare, PROBE(settings().getRubberRuler2GCMode()), "1", {}}},
    {"cmd_CURSOR_TIME_TO_CURSOR", {nothingToPrepare, PROBE(settings().getMapCursorShowTime()), "1", {}}},
    {"cmd_CURSOR_ETA_TO_CURSOR", {nothingToPrepare, PROBE(settings().getMapCursorShowETA()), "1", {}}},
    {"cmd_CURSOR_DEPTH_AT_CURSOR", {nothingToPrepare, PROBE(settings().getMapCursorShowDepth()), "1", {}}},
    {"cmd_LARGE_TOOLBOX_ICONS", {nothingToPrepare, nothingToProbe, "", {"setLargeToolboxIcons(true)"}}},
    {"cmd_ACTIVATE_LOGGING_CONSOLE_WINDOW", {nothingToPrepare, PROBE(settings().getLogToConsoleEnabled()), "1", {}}},
    {"cmd_ACTIVATE_LOGGING_TRACING", {nothingToPrepare, PROBE(Logger::isTraceEnabled()), "1", {}}},
    {"cmd_RESET_TRACK_TIMER_ELAPSED_TIME_ON_STOP",
     {nothingToPrepare, PROBE(settings().getTrackTimerResetElapsedTimeOnStop()), "0", {}}},
    {"cmd_WEATHERSTATION_SHOW_TEMP_ATM_HUM",
     {nothingToPrepare, PROBE(settings().getWeatherStationShowTempAtmHum()), "0", {}}},
    {"cmd_SHOW_TIDAL_INFO",
     {nothingToPrepare, nothingToProbe, "", {"setShowCM93e2TidalWaveInfo(true)", "forceRepaintOfAllObjects"}}},
    {"cmd_SHOW_CM93E2_TIDAL_INFO",
     {nothingToPrepare, nothingToProbe, "", {"setShowCM93e2TidalWaveInfo(true)", "forceRepaintOfAllObjects"}}},
    {"cmd_SHOW_TEXT_BOX",
     {nothingToPrepare, PROBE(UserPlotSettings::getShowTextBackgroundBox()), "1", {"forceRepaintOfAllObjects"}}},
    // Every user-plot kind is shown in the bare state.
    {"cmd_SHOW_USERMAP_TRACK",
     {nothingToPrepare, PROBE(UserPlotSettings::isUserPlotTypeShown(0x001)), "0", {"forceRepaintOfAllObjects"}}},
    {"cmd_SHOW_USERMAP_ARPATRACK",
     {nothingToPrepare, PROBE(UserPlotSettings::isUserPlotTypeShown(0x002)), "0", {"forceRepaintOfAllObjects"}}},
    {"cmd_SHOW_USERMAP_SYMBOLS",
     {nothingToPrepare, PROBE(UserPlotSettings::isUserPlotTypeShown(0x004)), "0", {"forceRepaintOfAllObjects"}}},
    {"cmd_SHOW_USERMAP_LINES",
     {nothingToPrepare, PROBE(UserPlotSettings::isUserPlotTypeShown(0x008)), "0", {"forceRepaintOfAllObjects"}}},
    {"cmd_SHOW_USERMAP_TEXT",
     {nothingToPrepare, PROBE(UserPlotSettings::isUserPlotTypeShown(0x010)), "0", {"forceRepaintOfAllObjects"}}},
    {"cmd_SHOW_USERMAP_DEPTHS",
     {nothingToPrepare, PROBE(UserPlotSettings::isUserPlotTypeShown(0x020)), "0", {"forceRepaintOfAllObjects"}}},
    {"cmd_SHOW_USERMAP_INFOICON",
     {nothingToPrepare, PROBE(UserPlotSettings::isUserPlotTypeShown(0x080)), "0", {"forceRepaintOfAllObjects"}}},
    {"cmd_SHOW_USERMAP_DEPTHS_ON_TRACKS",
     {nothingToPrepare, PROBE(UserPlotSettings::isUserPlotTypeShown(0x100)), "0", {"forceRepaintOfAllObjects"}}},
    {"cmd_SHOW_USERMAP_AISTRACK",
     {nothingToPrepare, PROBE(UserPlotSettings::isUserPlotTypeShown(0x200)), "0", {"forceRepaintOfAllObjects"}}},
    {"cmd_SHOW_USERMAP_ALL_OBJECTS",
     {nothingToPrepare, PROBE(UserPlotSettings::isUserPlotTypeShown(0x008)), "0", {"forceRepaintOfAllObjects"}}},
    {"cmd_ACTIVATE_DEPTHDB", {nothingToPrepare, PROBE(DepthDB::getActive()), "1", {"resetTriangleAPI"}}},
    {"cmd_EDIT_DEPTHDB",
     {nothingToPrepare, PROBE(DepthDB::getEditDepthDB()), "1", {"resetTriangleAPI", "forceRepaintOfAllObjects"}}},
    {"cmd_SHOW_DEPTHDB_VALUES",
     {nothingToPrepare, PROBE(DepthDB::getShowDepthValues()), "1", {"forceRepaintOfAllObjects"}}},
    {"cmd_SHOW_DEPTHDB_CIRCLES",
     {nothingToPrepare, PROBE(DepthDB::getShowDepthCircles()), "1", {"forceRepaintOfAllObjects"}}},
    {"cmd_SHOW_DEPTHDB_MARKS",
     {nothingToPrepare, PROBE(DepthDB::getShowDepthMarks()), "1", {"forceRepaintOfAllObjects"}}},
    {"cmd_SHOW_DEPTHDB_COVERAGE",
     {nothingToPrepare, PROBE(DepthDB::getShowCoverage()), "1", {"forceRepaintOfAllObjects"}}},

    // Constants written.
    {"cmd_MAPCURSORLINE_EBLVRM_NORMAL",
     {PREPARE(settings().setEblVrmGreatCircleMode(true)), PROBE(settings().getEblVrmGreatCircleMode()), "0",
      {"cmSelectCursorLineTypeEBLVRM"}}},
    {"cmd_MAPCURSORLINE_EBLVRM_GC",
     {PREPARE(settings().setEblVrmGreatCircleMode(false)), PROBE(settings().getEblVrmGreatCircleMode()), "1",
      {"cmSelectCursorLineTypeEBLVRM"}}},
    {"cmd_CURSOR_OS2CSR",
     {PREPARE(settings().setMapCursorOwnshipToCursor(false)), PROBE(settings().getMapCursorOwnshipToCursor()), "1",
      {}}},
    {"cmd_CURSOR_CSR2OS",
     {PREPARE(settings().setMapCursorOwnshipToCursor(true)), PROBE(settings().getMapCursorOwnshipToCursor()), "0",
      {}}},
    {"cmd_SCALE_SHOW_SCALE",
     {PREPARE(settings().setScaleDialogShowScale(false)), PROBE(settings().getScaleDialogShowScale()), "1", {}}},
    {"cmd_SCALE_SHOW_LENGTH",
     {PREPARE(settings().setScaleDialogShowScale(true)), PROBE(settings().getScaleDialogShowScale()), "0", {}}},
    {"cmd_CURSOR_DIST_0",
     {PREPARE(settings().setMapCursorDistanceDecimals(9)), PROBE(settings().getMapCursorDistanceDecimals()), "0", {}}},
    {"cmd_CURSOR_DIST_1",
     {PREPARE(settings().setMapCursorDistanceDecimals(9)), PROBE(settings().getMapCursorDistanceDecimals()), "1", {}}},
    {"cmd_CURSOR_DIST_2",
     {PREPARE(settings().setMapCursorDistanceDecimals(9)), PROBE(settings().getMapCursorDistanceDecimals()), "2", {}}},
    {"cmd_CURSOR_DIST_3",
     {PREPARE(settings().setMapCursorDistanceDecimals(9)), PROBE(settings().getMapCursorDistanceDecimals()), "3", {}}},
    {"cmd_CURSOR_DIST_AUTO",
     {PREPARE(settings().setMapCursorDistanceDecimals(9)), PROBE(settings().getMapCursorDistanceDecimals()), "-1",
      {}}},
    {"cmd_CURSOR_DIST_UNIT_METER",
     {PREPARE(settings().setMapCursorDistanceUnit(9)), PROBE(settings().getMapCursorDistanceUnit()), "0", {}}},
    {"cmd_CURSOR_DIST_UNIT_FEET",
     {PREPARE(settings().setMapCursorDistanceUnit(9)), PROBE(settings().getMapCursorDistanceUnit()), "1", {}}},
    {"cmd_CURSOR_DIST_UNIT_FATHOM",
     {PREPARE(settings().setMapCursorDistanceUnit(9)), PROBE(settings().getMapCursorDistanceUnit()), "2", {}}},
    {"cmd_CURSOR_DIST_UNIT_KM",
     {PREPARE(settings().setMapCursorDistanceUnit(9)), PROBE(settings().getMapCursorDistanceUnit()), "3", {}}},
    {"cmd_CURSOR_DIST_UNIT_NM",
     {PREPARE(settings().setMapCursorDistanceUnit(9)), PROBE(settings().getMapCursorDistanceUnit()), "4", {}}},
    {"cmd_USERMAP_AUTOBACKUP_INTERVAL_DAILY",
     {PREPARE(settings().setAutoBackupInterval(9)), PROBE(settings().getAutoBackupInterval()), "0", {}}},
    {"cmd_USERMAP_AUTOBACKUP_INTERVAL_WEEKLY",
     {PREPARE(settings().setAutoBackupInterval(9)), PROBE(settings().getAutoBackupInterval()), "1", {}}},
    {"cmd_USERMAP_AUTOBACKUP_INTERVAL_MONTHLY",
     {PREPARE(settings().setAutoBackupInterval(9)), PROBE(settings().getAutoBackupInterval()), "2", {}}},
    {"cmd_SHOW_ROUTE_ETA",
     {PREPARE(RouteManager::getInstance()->setShowEta(false)), PROBE(RouteManager::getInstance()->getShowEta()), "1",
      {}}},
    {"cmd_SHOW_ROUTE_TIME_TO_GO",
     {PREPARE(RouteManager::getInstance()->setShowEta(true)), PROBE(RouteManager::getInstance()->getShowEta()), "0",
      {}}},
    {"cmd_AUTOPILOT_SOURCE_NONE",
     {PREPARE(RouteManager::getInstance()->setAutoPilotSource(5)),
      PROBE(RouteManager::getInstance()->getAutoPilotSource()), "0", {}}},
    {"cmd_AUTOPILOT_SOURCE_ACTIVE_ROUTE",
     {nothingToPrepare, PROBE(RouteManager::getInstance()->getAutoPilotSource()), "1", {}}},
    {"cmd_AUTOPILOT_SOURCE_DESTINATION_1",
     {nothingToPrepare, PROBE(RouteManager::getInstance()->getAutoPilotSource()), "2", {}}},
    {"cmd_AUTOPILOT_SOURCE_DESTINATION_2",
     {nothingToPrepare, PROBE(RouteManager::getInstance()->getAutoPilotSource()), "3", {}}},
    {"cmd_AUTOPILOT_SOURCE_DESTINATION_3",
     {nothingToPrepare, PROBE(RouteManager::getInstance()->getAutoPilotSource()), "4", {}}},
    {"cmd_AUTOPILOT_SOURCE_DESTINATION_4",
     {nothingToPrepare, PROBE(RouteManager::getInstance()->getAutoPilotSource()), "5", {}}},
    {"cmd_WEATHERSTATION_SPEED_UNIT_METER_S",
     {PREPARE(settings().setWeatherStationSpeedUnit(9)), PROBE(settings().getWeatherStationSpeedUnit()), "0",
      {"refreshWeatherStationWindCells"}}},
    {"cmd_WEATHERSTATION_SPEED_UNIT_KM_H",
     {PREPARE(settings().setWeatherStationSpeedUnit(9)), PROBE(settings().getWeatherStationSpeedUnit()), "1",
      {"refreshWeatherStationWindCells"}}},
    {"cmd_WEATHERSTATION_SPEED_UNIT_KNOT",
     {PREPARE(settings().setWeatherStationSpeedUnit(9)), PROBE(settings().getWeatherStationSpeedUnit()), "2",
      {"refreshWeatherStationWindCells"}}},
    {"cmd_WEATHERSTATION_SPEED_UNIT_MI_H",
     {PREPARE(settings().setWeatherStationSpeedUnit(9)), PROBE(settings().getWeatherStationSpeedUnit()), "3",
      {"refreshWeatherStationWindCells"}}},
    {"cmd_WEATHERSTATION_TEMPERATURE_UNIT_CELCIUS",
     {PREPARE(settings().setAirAndWaterTemperatureUnit(9)), PROBE(settings().getAirAndWaterTemperatureUnit()), "0",
      {"refreshWeatherStationMeteorologicalCells"}}},
    {"cmd_WEATHERSTATION_TEMPERATURE_UNIT_FARENHEIT",
     {PREPARE(settings().setAirAndWaterTemperatureUnit(9)), PROBE(settings().getAirAndWaterTemperatureUnit()), "1",
      {"refreshWeatherStationMeteorologicalCells"}}},
    {"cmd_WEATHERSTATION_TEMPERATURE_UNIT_KELVIN",
     {PREPARE(settings().setAirAndWaterTemperatureUnit(9)), PROBE(settings().getAirAndWaterTemperatureUnit()), "2",
      {"refreshWeatherStationMeteorologicalCells"}}},
    {"cmd_WEATHERSTATION_PRESSURE_UNIT_HPA",
     {PREPARE(settings().setAirPressureUnit(9)), PROBE(settings().getAirPressureUnit()), "0",
      {"refreshWeatherStationMeteorologicalCells"}}},
    {"cmd_WEATHERSTATION_PRESSURE_UNIT_ATM",
     {PREPARE(settings().setAirPressureUnit(9)), PROBE(settings().getAirPressureUnit()), "1",
      {"refreshWeatherStationMeteorologicalCells"}}},
    {"cmd_WEATHERSTATION_PRESSURE_UNIT_MMHG",
     {PREPARE(settings().setAirPressureUnit(9)), PROBE(settings().getAirPressureUnit()), "2",
      {"refreshWeatherStationMeteorologicalCells"}}},
    {"cmd_WEATHERSTATION_PRESSURE_UNIT_MB",
     {PREPARE(settings().setAirPressureUnit(9)), PROBE(settings().getAirPressureUnit()), "3",
      {"refreshWeatherStationMeteorologicalCells"}}},

    // Objects the kernel holds (the base state holds a primary GPS, a gyro, an
    // echo sounder, the 3D view, both rulers, every destination panel and marker).
    {"cmd_ECHOSNDR_NMEA_DBT",
     {PREPARE(k.state.echoSounder->setDepthType(3)), PROBE(k.state.echoSounder->getDepthType()), "0", {}}},
    {"cmd_ECHOSNDR_NMEA_DBS", {nothingToPrepare, PROBE(k.state.echoSounder->getDepthType()), "1", {}}},
    {"cmd_ECHOSNDR_NMEA_DBK", {nothingToPrepare, PROBE(k.state.echoSounder->getDepthType()), "2", {}}},
    {"cmd_ECHOSNDR_NMEA_DPT", {nothingToPrepare, PROBE(k.state.echoSounder->getDepthType()), "3", {}}},
    {"cmd_CHOOSE_OGL_LIGHTING", {nothingToPrepare, nothingToProbe, "", {"cmChooseOGLLighting"}}},
    {"cmd_CHOOSE_OGL_TRIANGLE_SURFACE_COLOR",
     {nothingToPrepare, nothingToProbe, "", {"cmChooseOGLTriangleSurfaceColor"}}},
    {"cmd_CHOOSE_OGL_TRIANGLE_MESH_COLOR", {nothingToPrepare, nothingToProbe, "", {"cmChooseOGLTriangleMeshColor"}}},
    {"cmd_CHOOSE_OGL_SEA_SURFACE_COLOR", {nothingToPrepare, nothingToProbe, "", {"cmChooseOGLSeaSurfaceColor"}}},
    {"cmd_SHOW_ALARM_WINDOW", {nothingToPrepare, nothingToProbe, "", {"openAlarmDialog"}}},
    {"cmd_GPS_PRIMARY",
     {nothingToPrepare, PROBE(k.state.gps->getGpsNo()), "0",
      {"createActiveGPS(0,false)", "attachInstrumentToCommPortFromRegistry(gps)"}}},
    {"cmd_GPS_SECONDARY",
     {nothingToPrepare, PROBE(k.state.gps->getGpsNo()), "1",
      {"createActiveGPS(1,false)", "attachInstrumentToCommPortFromRegistry(gps)"}}},
    {"cmd_PRIMARY_GPS_POSTYPE_GLL", {PREPARE(k.state.gps->setPosType(4)), PROBE(k.state.gps->getPosType()), "1", {}}},
    {"cmd_PRIMARY_GPS_POSTYPE_GGA", {nothingToPrepare, PROBE(k.state.gps->getPosType()), "2", {}}},
    {"cmd_PRIMARY_GPS_POSTYPE_RMC", {nothingToPrepare, PROBE(k.state.gps->getPosType()), "3", {}}},
    {"cmd_PRIMARY_GPS_POSTYPE_DEADRECOGN", {nothingToPrepare, PROBE(k.state.gps->getPosType()), "4", {}}},
    // The active GPS is the primary: the secondary's sentences change nothing.
    {"cmd_SECONDARY_GPS_POSTYPE_GLL", {nothingToPrepare, PROBE(k.state.gps->getPosType()), "2", {}}},
    {"cmd_SECONDARY_GPS_POSTYPE_GGA",
     {PREPARE(k.state.gps->setPosType(1)), PROBE(k.state.gps->getPosType()), "1", {}}},
    {"cmd_SECONDARY_GPS_POSTYPE_RMC", {nothingToPrepare, PROBE(k.state.gps->getPosType()), "2", {}}},
    {"cmd_SECONDARY_GPS_POSTYPE_DEADRECOGN", {nothingToPrepare, PROBE(k.state.gps->getPosType()), "2", {}}},
    {"cmd_GYRO_HEADINGTYPE_HDT", {PREPARE(k.state.gyro->setHeadingType(3)), PROBE(k.state.gyro->getHeadingType()), "1",
                                  {}}},
    {"cmd_GYRO_HEADINGTYPE_VHW", {nothingToPrepare, PROBE(k.state.gyro->getHeadingType()), "2", {}}},
    {"cmd_GYRO_HEADINGTYPE_HDG", {nothingToPrepare, PROBE(k.state.gyro->getHeadingType()), "3", {}}},
    {"cmd_MAP_DETAILLEVEL_BASE",
     {PREPARE(k.state.chart->library->applyDetailsLevel(2)), PROBE(k.state.chart->library->getDetailsLevel()), "0",
      {}}},
    {"cmd_MAP_DETAILLEVEL_STANDARD", {nothingToPrepare, PROBE(k.state.chart->library->getDetailsLevel()), "1", {}}},
    {"cmd_MAP_DETAILLEVEL_OTHER", {nothingToPrepare, PROBE(k.state.chart->library->getDetailsLevel()), "2", {}}},
    {"cmd_RUBBERRULER1_SWAPPOINTS", {nothingToPrepare, nothingToProbe, "", {"swapRubberRulerPoints(1)"}}},
    {"cmd_RUBBERRULER2_SWAPPOINTS", {nothingToPrepare, nothingToProbe, "", {"swapRubberRulerPoints(2)"}}},
    {"cmd_DESTINATION_1_SHOW_ETA", {nothingToPrepare, nothingToProbe, "", {"setDestinationPanelShowETA(1,true)"}}},
    {"cmd_DESTINATION_2_SHOW_ETA", {nothingToPrepare, nothingToProbe, "", {"setDestinationPanelShowETA(2,true)"}}},
    {"cmd_DESTINATION_3_SHOW_ETA", {nothingToPrepare, nothingToProbe, "", {"setDestinationPanelShowETA(3,true)"}}},
    {"cmd_DESTINATION_4_SHOW_ETA", {nothingToPrepare, nothingToProbe, "", {"setDestinationPanelShowETA(4,true)"}}},
    {"cmd_DESTINATION_1_SHOW_TIME_TO_ARRIVAL",
     {nothingToPrepare, nothingToProbe, "", {"setDestinationPanelShowETA(1,false)"}}},
    {"cmd_DESTINATION_2_SHOW_TIME_TO_ARRIVAL",
     {nothingToPrepare, nothingToProbe, "", {"setDestinationPanelShowETA(2,false)"}}},
    {"cmd_DESTINATION_3_SHOW_TIME_TO_ARRIVAL",
     {nothingToPrepare, nothingToProbe, "", {"setDestinationPanelShowETA(3,false)"}}},
    {"cmd_DESTINATION_4_SHOW_TIME_TO_ARRIVAL",
     {nothingToPrepare, nothingToProbe, "", {"setDestinationPanelShowETA(4,false)"}}},
    {"cmd_DESTINATION_1_FOLLOW_OWNSHIP",
     {nothingToPrepare, PROBE(k.state.destinationMarkers[0]->getFollowVessel()), "1", {}}},
    {"cmd_DESTINATION_2_FOLLOW_OWNSHIP",
     {PREPARE(k.state.destinationMarkers[1]->setFollowVessel(true)),
      PROBE(k.state.destinationMarkers[1]->getFollowVessel()), "0", {}}},
    {"cmd_DESTINATION_3_FOLLOW_OWNSHIP",
     {nothingToPrepare, PROBE(k.state.destinationMarkers[2]->getFollowVessel()), "1", {}}},
    {"cmd_DESTINATION_4_FOLLOW_OWNSHIP",
     {nothingToPrepare, PROBE(k.state.destinationMarkers[3]->getFollowVessel()), "1", {}}},
};

#undef PROBE
#undef PREPARE

// Known names whose action is empty.
const std::vector<std::string> EmptyActionRows = {
    "cmd_S57_SYMBOLIZATION",       "cmd_CMAP_SYMBOLIZATION", "cmd_MAPVIEW_TYPE_CM93E3",
    "cmd_CM93E3_WWW_GETUPDATES",   "cmd_CM93E3_UPDATES_INFO", "cmd_CM93E3_DATABASE_MANAGER",
    "cmd_GDBADMIN",                "cmd_USERMAP_UPDATERATE_USERDEFINED",
};

// Registered names the dispatcher has nothing for.
const std::vector<std::string> NamesWithoutRow = {
    "cmd_SETUP_GPS_NMEA", "cmd_GPS_POSTYPE_DEADRECOGN", "cmd_COMPORT_SETUP", "cmd_SCALE_CURRENT_SCALE",
    "cmd_SELECT_RUBBERRULER1_FONT", "cmd_SELECT_RUBBERRULER1_BKCOLOR", "cmd_SELECT_RUBBERRULER2_FONT",
    "cmd_SELECT_RUBBERRULER2_BKCOLOR", "cmd_CM93E3_BASE_DISPLAY", "cmd_CM93E3_STANDARD_DISPLAY",
    "cmd_CM93E3_OTHER_DISPLAY", "cmd_SHOW_USERMAP_ROUTES", "cmd_USE_QUADTREE", "cmd_SHOW_QUADTREE_CELLS",
    "cmd_ARPA_COMMPORT_1", "cmd_ARPA_COMMPORT_2", "cmd_ARPA_COMMPORT_3", "cmd_ARPA_COMMPORT_4",
    "cmd_GPS_COMMPORT_1", "cmd_GPS_COMMPORT_2", "cmd_GPS_COMMPORT_3", "cmd_GPS_COMMPORT_4",
    "cmd_GPS_COMMPORT_5", "cmd_GPS_COMMPORT_6", "cmd_GPS_COMMPORT_7", "cmd_GPS_COMMPORT_8",
    "cmd_GYRO_COMMPORT_1", "cmd_GYRO_COMMPORT_2", "cmd_GYRO_COMMPORT_3", "cmd_GYRO_COMMPORT_4",
    "cmd_GYRO_COMMPORT_5", "cmd_GYRO_COMMPORT_6", "cmd_GYRO_COMMPORT_7", "cmd_GYRO_COMMPORT_8",
    "cmd_ECHOSOUNDER_COMMPORT_1", "cmd_ECHOSOUNDER_COMMPORT_2", "cmd_ECHOSOUNDER_COMMPORT_3",
    "cmd_ECHOSOUNDER_COMMPORT_4", "cmd_ECHOSOUNDER_COMMPORT_5", "cmd_ECHOSOUNDER_COMMPORT_6",
    "cmd_ECHOSOUNDER_COMMPORT_7", "cmd_ECHOSOUNDER_COMMPORT_8", "cmd_AUTOPILOT_COMMPORT_1",
    "cmd_AUTOPILOT_COMMPORT_2", "cmd_AUTOPILOT_COMMPORT_3", "cmd_AUTOPILOT_COMMPORT_4",
    "cmd_AUTOPILOT_COMMPORT_5", "cmd_AUTOPILOT_COMMPORT_6", "cmd_AUTOPILOT_COMMPORT_7",
    "cmd_AUTOPILOT_COMMPORT_8", "cmd_PRIMARY_GPS_COMMPORT_1", "cmd_PRIMARY_GPS_COMMPORT_3",
    "cmd_PRIMARY_GPS_COMMPORT_4", "cmd_SECONDARY_GPS_COMMPORT_1", "cmd_SECONDARY_GPS_COMMPORT_2",
    "cmd_PRIMARY_SECONDARY_GPS_COMMPORT_3",
};

// An exact, case-sensitive match by linear search, which is enough for lists of this size. The
// parameter is a std::string, so the const char* names of the vocabulary are converted and
// compared by content.
bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The bare state with a chart window and its Mercator library, the weather-station panel,
// the 3D view, both rulers and every destination panel and marker, a primary GPS
// on GGA, a gyro on VHW and an echo sounder on DBS.
void setUpActingState(RecordingKernel& kernel) {
    // Comes first because the lines below replace or extend what it sets. It also has to put back
    // the settings held outside the kernel: the rows for cmd_SHOW_USERMAP_LINES and
    // cmd_SHOW_USERMAP_ALL_OBJECTS both expect kind 0x008 to go from shown to hidden, which works
    // for the second one only if the kind is shown again in between.
    zelvo::test::setUpBareState(kernel);
    auto& s = kernel.state;
    s.chartWindow = true;
    // The details-level rows go through chart->library without a null check, so the fixture has to
    // be in place before any of them prepares or probes.
    s.chart = std::make_unique<preslibtest::MercatorFixture>();
    // Open panels decide whether some commands call the kernel at all. With WeatherStation closed
    // the speed-unit command makes no refresh call, and with Destination1 closed
    // cmd_DESTINATION_1_SHOW_ETA makes none, so the rows that list those calls need the panels
    // here.
    s.openPanels = {KernelPanel::WeatherStation, KernelPanel::Destination1, KernelPanel::Destination2,
                    KernelPanel::Destination3, KernelPanel::Destination4};
    // Alarms is left out on purpose of the row for cmd_SHOW_ALARM_WINDOW, which expects
    // openAlarmDialog. With that dialog in the set the same command makes the call
    // closeAlarmDialog instead. View3D is needed by the four cmd_CHOOSE_OGL rows, which make no
    // call without it.
    s.openDialogs = {KernelDialog::View3D};
    // Both numbers are needed: swapping the points of a ruler that is not in the set records
    // nothing, and the rows expect swapRubberRulerPoints(1) and swapRubberRulerPoints(2).
    s.rubberRulers = {1, 2};
    // The follow rows index destinationMarkers from 0 to 3 for destinations 1 to 4 and dereference
    // the entry directly, so all four markers must exist. A missing marker would also make the
    // command itself answer false.
    zelvo::test::holdDestinationMarkers(s);
    // In the numbering the rows use: GPS number 0 is the primary, position type 2 is GGA, heading
    // type 2 is VHW and depth type 1 is DBS. Rows that use nothingToPrepare on these instruments
    // count on exactly these starting values, for instance cmd_SECONDARY_GPS_POSTYPE_GLL, which
    // expects the type still to be 2.
    zelvo::test::holdInstruments(s, 0, 2, 2, 1);
}

// Every command is enabled, so that its action runs whatever the state.
void enableEverything(NiceMock<RecordingKernel>& kernel) {
    // ON_CALL replaces the default answer without setting any expectation, so the flags may be
    // asked for any number of times or not at all. It affects just the kernel passed in; tests of
    // refusal must not call this, because there the double's own answer is what matters.
    ON_CALL(kernel, getCommandCheckAndEnableFlags(_, _, _, _))
        .WillByDefault([](const std::string&, bool& checked, bool& enabled, bool& hasCheckBox) {
            // The flags are returned through references, so all three are assigned here and none
            // is left at whatever value the caller started with.
            checked = hasCheckBox = false;
            enabled = true;
        });
}

// Walks the whole vocabulary and looks each name up in the four tables, which between them must
// account for every name. The table that holds the name decides what is checked: calls alone,
// calls and a setting, a command that succeeds without doing anything, or a name that is not
// dispatched. Adding a command to the vocabulary therefore means adding it to one table and
// raising the count at the end.
TEST(CommandDispatch, EveryCommandDoesWhatItsRowSays) {
    const auto vocabulary = ZelvoMenuCommandManager::vocabulary();
    std::size_t covered = 0;
    for (const char* cname : vocabulary) {
        // Made a std::string once, since the maps are keyed by std::string and the messages and
        // lookups below all use it.
        const std::string name = cname;
        // A new double for each name starts with no recorded calls and no objects left from the
        // previous command, so the expected lists can be compared whole. State kept outside the
        // kernel, such as the settings singleton and the static user-plot flags, is not renewed by
        // this and depends on the setup call below.
        NiceMock<RecordingKernel> kernel;
        enableEverything(kernel);
        setUpActingState(kernel);

        // The tables are tried in this order and the first hit wins, so a name listed in two of
        // them would be checked only against the earlier one. The iterator is declared in the
        // condition and, by the rules of if with an initialiser, stays visible in the else
        // branches, which is why the second lookup uses another name.
        if (const auto call = KernelCallRows.find(name); call != KernelCallRows.end()) {
            EXPECT_TRUE(kernel.run(name)) << name;
            // Compares the whole sequence, so an extra call, a missing one, a changed argument or
            // a different order each fail. Arguments are part of the recorded text: cmd_SCALE_G
            // must give exactly "setMapScale(7500)".
            EXPECT_EQ(kernel.calls, call->second) << name;
        } else if (const auto row = SettingRows.find(name); row != SettingRows.end()) {
            // Has to come before the command, as it sets the value the command is expected to
            // overwrite.
            row->second.prepare(kernel);
            EXPECT_TRUE(kernel.run(name)) << name;
            // Checked before the probe runs, so that nothing the probe does can add to the list
            // being compared.
            EXPECT_EQ(kernel.calls, row->second.calls) << name;
            EXPECT_EQ(row->second.probe(kernel), row->second.after) << name;
        } else if (contains(EmptyActionRows, name)) {
            // An empty action still answers true. That answer is the difference between these
            // names and the ones in NamesWithoutRow, because neither group records a call.
            EXPECT_TRUE(kernel.run(name)) << name;
            EXPECT_EQ(kernel.calls, Calls{}) << name;
        } else if (contains(NamesWithoutRow, name)) {
            // Every command was enabled above, so false here cannot come from the refusal of a
            // disabled command; it means that the dispatcher found nothing to run for the name.
            EXPECT_FALSE(kernel.run(name)) << name;
            EXPECT_EQ(kernel.calls, Calls{}) << name;
        } else {
            // Records a failure but does not stop the test, so one run names every command that
            // lacks an expectation. The `continue` keeps such a name out of `covered`, which makes
            // the total below fail as well.
            ADD_FAILURE() << "no expectation for " << name;
            continue;
        }
        ++covered;
    }
    // Guards the loop itself. Without a fixed total, a vocabulary that had lost names, or was
    // empty, would pass simply because there was less to check.
    EXPECT_EQ(covered, 451u);
    // The loop never visits a listed name that is absent from the vocabulary, so the size of the
    // list is pinned separately. 451 names less these 56 leaves 395, the number the next test
    // counts as known.
    EXPECT_EQ(NamesWithoutRow.size(), 56u);
}

// With true as the third argument doCommand_ExceptionSafe becomes a question: it answers whether
// the name can be dispatched and leaves the kernel alone. The answer depends on the name only, not
// on whether the command is enabled at the moment.
TEST(CommandDispatch, TestOnlyAnswersWhetherANameHasARowAndRunsNothing) {
    std::size_t known = 0;
    for (const char* name : ZelvoMenuCommandManager::vocabulary()) {
        // The null kernel is part of the check: the answer has to be reached without touching one.
        // A new handler is made for each name, so no answer can depend on the names asked before
        // it.
        const bool answer = ZelvoMenuHandler().doCommand_ExceptionSafe(name, nullptr, true);
        // The answer is held against two independent sources, the isDispatchedCommand function
        // here and the hand-written list on the next line. If a command gains or loses its action,
        // both have to be brought into agreement with the dispatcher.
        EXPECT_EQ(answer, isDispatchedCommand(name)) << name;
        EXPECT_EQ(answer, !contains(NamesWithoutRow, name)) << name;
        if (answer) ++known;
    }
    // The 451 names of the vocabulary less the 56 without a row. Counting the true answers also
    // rules out that both comparisons above agreed merely because everything was answered false.
    EXPECT_EQ(known, 395u);
    // Near misses show that a name must match exactly: wrong case, a trailing blank, an
    // unregistered name and the empty string are all unknown. The last one is an error text
    // standing where a command name would, and it has to be turned down in the same way.
    for (const char* name : {"cmd_home", "cmd_HOME ", "cmd_NO_SUCH", "", "-error- command not found, id = 1024"})
        EXPECT_FALSE(ZelvoMenuHandler().doCommand_ExceptionSafe(name, nullptr, true)) << '"' << name << '"';

    // A command disabled at this moment is still known, and nothing is asked or run.
    NiceMock<RecordingKernel> kernel;
    // In the bare state the GPS panel is not open, which leaves cmd_SELECT_GPS_FONT disabled; the
    // first CommandRefusal test shows the same command being refused in this state.
    zelvo::test::setUpBareState(kernel);
    // Set after the setup, so that only what the question itself does is counted, and before the
    // call it watches, as gmock requires. A single query for the flags would fail the test at
    // once.
    EXPECT_CALL(kernel, getCommandCheckAndEnableFlags(_, _, _, _)).Times(0);
    // A real kernel is passed this time, so the handler could ask or run something; that it
    // doesn't is what this call and the empty list after it show.
    EXPECT_TRUE(ZelvoMenuHandler().doCommand_ExceptionSafe("cmd_SELECT_GPS_FONT", &kernel, true));
    EXPECT_EQ(kernel.calls, Calls{});
}

// Shared ground for the tests of refusal: a kernel in the bare state and a captured log. The flags
// are not overridden here, so whether a command is enabled follows from the state each test puts
// in the double. A refusal is recognised by three things together: the answer false, no recorded
// call and one warning in the log.
class CommandRefusal : public ::testing::Test {
protected:
    void SetUp() override {
        zelvo::test::setUpBareState(kernel);
        // refusals() compares against the complete list of messages since the capture began, so
        // each test needs a new capture. A test that tries several commands has to start another
        // one for each.
        zelvo::test::startLogCapture();
    }
    // gtest runs this even when an assertion in the test body has failed. Logging is shared by the
    // whole program, so without the reset a captured log would carry over into tests that expect
    // ordinary logging.
    void TearDown() override { zelvo::test::resetLogging(); }

    // Reads the captured log anew on each call and keeps only the messages logged under the
    // handler's own function, in the order they were written. Lines from other code may appear in
    // the log without upsetting the exact comparisons. The result covers everything since the last
    // startLogCapture, not just the latest command.
    std::vector<std::string> refusals() const {
        std::vector<std::string> messages;
        for (const auto& line : zelvo::test::readLogLines())
            if (line.function == "ZelvoMenuHandler::doCommand_ExceptionSafe") messages.push_back(line.message);
        return messages;
    }

    // A member, so gtest gives each test its own, built before SetUp and destroyed after TearDown.
    // NiceMock keeps quiet about calls for which no expectation was set.
    NiceMock<RecordingKernel> kernel;
};

TEST_F(CommandRefusal, ADisabledCommandIsLoggedRefusedAndNotRun) {
    EXPECT_FALSE(kernel.run("cmd_SELECT_GPS_FONT"));
    EXPECT_EQ(kernel.calls, Calls{});
    // Exactly one message, with the command name at its end: a refusal that was logged twice would
    // fail here too.
    EXPECT_EQ(refusals(),
              std::vector<std::string>{"warning, disabled command can not be executed. command = cmd_SELECT_GPS_FONT"});

    // Opening the panel is the only change between the two attempts, so the command becoming
    // available is due to that alone and to no override of the flags. The list of calls was still
    // empty at this point, so the single entry expected below belongs to the second attempt.
    kernel.state.openPanels.insert(KernelPanel::Gps);
    EXPECT_TRUE(kernel.run("cmd_SELECT_GPS_FONT"));
    EXPECT_EQ(kernel.calls, Calls{"cmSelectGPSFont"});
}

// Adds only what the details-level commands look at, a chart window and its library, and leaves
// the rest of the state bare. Unlike setUpActingState it goes with the double's own flags, so that
// the library's refusal of the levels can show. It is a named function because three cases share
// it.
void withChartLibrary(RecordingKernel& k) {
    k.state.chartWindow = true;
    k.state.chart = std::make_unique<preslibtest::MercatorFixture>();
}

TEST_F(CommandRefusal, CommandsThatAreDisabledInTheirState) {
    // `state` makes the one change to the bare state that the case needs. A function pointer is
    // enough because the lambdas capture nothing; an empty lambda means that the bare state itself
    // already disables the command.
    struct Case {
        const char* name;
        void (*state)(RecordingKernel&);
    };
    // Each case shows a different reason to be disabled. GPS(1) is the secondary, so a sentence
    // type for the primary is not available. Destination 3 has no marker in the bare state.
    // cmd_NORTH_UP gets a chart window but no chart library to go with it, and cmd_HOME is
    // switched off by being named in unbuiltCommands.
    const Case cases[] = {
        // The library declines every details level; nothing can be reordered.
        {"cmd_MAP_DETAILLEVEL_BASE", withChartLibrary},
        {"cmd_MAP_DETAILLEVEL_STANDARD", withChartLibrary},
        {"cmd_MAP_DETAILLEVEL_OTHER", withChartLibrary},
        {"cmd_DRAW_SEND_TO_BACK", [](RecordingKernel&) {}},
        {"cmd_DRAW_SEND_FRONT", [](RecordingKernel&) {}},
        {"cmd_PRIMARY_GPS_POSTYPE_RMC", [](RecordingKernel& k) { k.state.gps = std::make_unique<GPS>(1); }},
        {"cmd_DESTINATION_3_FOLLOW_OWNSHIP", [](RecordingKernel&) {}},
        {"cmd_NORTH_UP", [](RecordingKernel& k) { k.state.chartWindow = true; }},
        {"cmd_HOME", [](RecordingKernel& k) { k.state.unbuiltCommands = {"cmd_HOME"}; }},
    };
    for (const Case& c : cases) {
        // The cases share the fixture's kernel, so the state is rebuilt for each one. Otherwise
        // the library given to the first three would still be there for the drawing commands, and
        // a case could be disabled, or enabled, for the wrong reason.
        zelvo::test::setUpBareState(kernel);
        // Applied after the bare state, which would otherwise undo it.
        c.state(kernel);
        // Restarted for each case because the comparison below expects a single message. With one
        // capture for the whole loop the second case would find two.
        zelvo::test::startLogCapture();
        EXPECT_FALSE(kernel.run(c.name)) << c.name;
        EXPECT_EQ(kernel.calls, Calls{}) << c.name;
        // The prefix is made a std::string first, since two C strings cannot be joined with +.
        // Having the name in the message ties the warning to this case.
        EXPECT_EQ(refusals(),
                  std::vector<std::string>{std::string("warning, disabled command can not be executed. command = ") +
                                           c.name});
    }
}

// Both kinds of failure answer false, and the log is what tells them apart: a disabled command
// leaves a warning, an unknown name leaves none. The unknown name passes the enable check and then
// simply finds no action, so a caller who needs to know the reason cannot get it from the return
// value.
TEST_F(CommandRefusal, AnUnknownNameIsEnabledAnswersFalseAndLogsNothing) {
    EXPECT_FALSE(kernel.run("cmd_home"));
    EXPECT_FALSE(kernel.run("-error- command not found, id = 1476"));
    EXPECT_EQ(kernel.calls, Calls{});
    EXPECT_EQ(refusals(), std::vector<std::string>{});
}

// Covers commands whose object is absent. Most of them count as done when there is nothing to act
// on and answer true, while following a missing destination marker answers false. One kernel is
// used from start to finish, so the calls add up across the steps.
TEST(CommandDispatchCases, ObjectsThatAreMissingOrInAnotherState) {
    NiceMock<RecordingKernel> kernel;
    zelvo::test::setUpBareState(kernel);

    // Enabled without an echo sounder: nothing to change, and still done.
    EXPECT_EQ(kernel.flagsOf("cmd_ECHOSNDR_NMEA_DBS"), "-eb");
    EXPECT_TRUE(kernel.run("cmd_ECHOSNDR_NMEA_DBS"));

    // From here on the enable check lets everything through, so the actions themselves have to
    // cope with what is missing. Several of these commands would otherwise be refused before their
    // action was reached.
    enableEverything(kernel);
    EXPECT_FALSE(kernel.run("cmd_DESTINATION_3_FOLLOW_OWNSHIP")) << "no destination marker 3";
    EXPECT_TRUE(kernel.run("cmd_CHOOSE_OGL_LIGHTING")) << "no 3D view";
    EXPECT_TRUE(kernel.run("cmd_RUBBERRULER2_SWAPPOINTS")) << "no ruler 2";
    EXPECT_TRUE(kernel.run("cmd_MAP_DETAILLEVEL_BASE")) << "no chart window";
    EXPECT_TRUE(kernel.run("cmd_DESTINATION_1_SHOW_ETA")) << "destination panel 1 closed";
    // With the panel open this command also records refreshWeatherStationWindCells, as its row in
    // SettingRows says. The closed panel takes away the refresh but not the success.
    EXPECT_TRUE(kernel.run("cmd_WEATHERSTATION_SPEED_UNIT_KNOT")) << "weather panel closed";
    EXPECT_TRUE(kernel.run("cmd_SHOW_DEPTHDB_MARKS")) << "no chart window";
    // With a chart window this command records both resetTriangleAPI and forceRepaintOfAllObjects;
    // without one neither may appear.
    EXPECT_TRUE(kernel.run("cmd_EDIT_DEPTHDB")) << "no chart window";
    // One comparison covers all the commands run so far, because the list is never emptied in
    // between. A call made by any of them would show here, and its text tells which one it was.
    EXPECT_EQ(kernel.calls, Calls{});

    // The command works as a toggle on the dialog's state: closed, it records openAlarmDialog, as
    // in SettingRows; open, it records closeAlarmDialog. The list was empty just before, so the
    // close call must be the only entry.
    kernel.state.openDialogs.insert(KernelDialog::Alarms);
    EXPECT_TRUE(kernel.run("cmd_SHOW_ALARM_WINDOW"));
    EXPECT_EQ(kernel.calls, Calls{"closeAlarmDialog"});
}

// Two identical commands in a row must give two entries. One entry would mean that the repeat was
// swallowed, and more than two that a single command started the drawing more than once.
TEST(CommandDispatchCases, TheRouteDrawingCommandRunsOncePerCall) {
    NiceMock<RecordingKernel> kernel;
    zelvo::test::setUpBareState(kernel);
    EXPECT_TRUE(kernel.run("cmd_DRAW_NEW_ROUTE"));
    EXPECT_TRUE(kernel.run("cmd_DRAW_NEW_ROUTE"));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(kernel.calls, (Calls{"cmStartDrawingNewRoute", "cmStartDrawingNewRoute"}));
}

// The command does not invert each kind separately. Starting from a mix it switches everything on,
// and only when everything is on does it switch everything off. Inverting bit by bit would turn
// the two kinds shown at the start off on the first run.
TEST(CommandDispatchCases, AllUserPlotObjectsSwitchOnUnlessAllAreOnThenOff) {
    NiceMock<RecordingKernel> kernel;
    zelvo::test::setUpBareState(kernel);
    // Clears all 32 bits first, so that the mix depends only on the next line and not on the bare
    // state, in which every kind is shown. The flags are static and stay changed after this test,
    // so later tests rely on their own setup to show the kinds again.
    UserPlotSettings::setUserPlotTypeShown(0xFFFFFFFF, false);
    // The mix is 0x204: two kinds on and the others off, so neither "all on" nor "all off"
    // describes the start.
    UserPlotSettings::setUserPlotTypeShown(0x004 | 0x200, true);

    EXPECT_TRUE(kernel.run("cmd_SHOW_USERMAP_ALL_OBJECTS"));
    EXPECT_TRUE(UserPlotSettings::isUserPlotTypeShown(0xFFFFFFFF));
    // Starts from everything shown, the state the first run left behind, and so takes the other
    // branch.
    EXPECT_TRUE(kernel.run("cmd_SHOW_USERMAP_ALL_OBJECTS"));
    // A sample from both halves of the mix: 0x004 and 0x200 were on at the start, 0x001 and 0x020
    // were off. All four must now be hidden, whichever way they began.
    for (const std::uint32_t kind : {0x001u, 0x004u, 0x020u, 0x200u})
        EXPECT_FALSE(UserPlotSettings::isUserPlotTypeShown(kind)) << kind;
}

// kernel.run goes through doCommand_ExceptionSafe, the function that refusals are logged under,
// and despite that name an exception from an action reaches the caller. Code that dispatches a
// command has to be ready to catch both the program's own exceptions and standard ones.
TEST(CommandDispatchCases, WhatAnActionThrowsPassesThroughUnchanged) {
    NiceMock<RecordingKernel> kernel;
    zelvo::test::setUpBareState(kernel);
    // Takes the place of the double's usual recording for this one operation. WillOnce also
    // demands that the call happens, so the test cannot pass by the command being refused first.
    EXPECT_CALL(kernel, cmHome()).WillOnce([] {
        throw ZelvoCException("Kernel.cpp", "ZelvoKernal::cmHome", 7, "no chart");
    });
    // Written as try and catch, since EXPECT_THROW checks the type but gives no access to the
    // exception's contents.
    try {
        kernel.run("cmd_HOME");
        // Reached only if run returns normally, which without this line would let the test pass
        // with nothing thrown.
        ADD_FAILURE() << "nothing thrown";
    } catch (const ZelvoCException& e) {
        // The function name and message are those given at the throw. If the handler caught the
        // exception and threw a new one in its own name, the function recorded here would be
        // different.
        EXPECT_EQ(e.getFunction(), "ZelvoKernal::cmHome");
        EXPECT_EQ(e.getMessage(), "no chart");
    }
    // A standard exception has to come through as well, without being swallowed or turned into a
    // ZelvoCException on the way.
    EXPECT_CALL(kernel, cmZoomIn()).WillOnce([] { throw std::runtime_error("zoom"); });
    EXPECT_THROW(kernel.run("cmd_ZOOM_IN"), std::runtime_error);
}

} // namespace
