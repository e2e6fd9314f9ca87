#pragma once
// The kernel as the chart window sees it. The kernel implements the three
// facets and hands them to MCW::setKernal; a window without a facet skips what
// needs it. Positions are WGS 84; client points are pixels of the window.
//
//   ChartWindowHost  - the view's needs: own vessel, scale changes, floating
//                      panels, background colour, active GPS, destination
//                      markers, nearest target.
//   ChartInputHost   - mouse and key input handed on: cursor position, clicks
//                      and drags for the editors, delete mode, selection,
//                      double-click actions, cursor choice, the key map.
//   ChartCommandHost - what the popup menus run: commands by id or name, the
//                      area operations, depth-database editing.
//   ChartLayerSource - what the layers draw of the kernel: own vessel, targets,
//                      ARPA cursor, search pattern, tracks, grid look, the
//                      switch of the user-map paint queue.
#include "PresLib/PresLibHost.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class ArpaCursor;
class ArpaTarget;
class DestinationMarker;
class GeoPos;
class MCW;
class PresLib;
class QPainter;
class SARPattern;
class UserLineAttributes;
class Vessel;

class ChartWindowHost : public PresLibHost {
public:
    // The chart window's background (also the 3D texture's).
    virtual COLORREF getChartWindowBkColor() const = 0;
    // The active GPS's position type: 1 GLL, 2 GGA, 3 RMC, 4 dead reckoning; 0 without one.
    virtual int getActiveGPSPosType() const = 0;
    // Makes the position the active GPS's (a manual position).
    virtual void setActiveGPSPosition(const GeoPos& position) = 0;
    // Destination marker 1..4; null when it does not exist.
    virtual DestinationMarker* getDestinationMarker(int number) = 0;
    // The radar or AIS target nearest the position; null without targets.
    virtual ArpaTarget* findNearestArpaTarget(const GeoPos& position) = 0;
};

class ChartInputHost {
public:
    virtual ~ChartInputHost() = default;

    // The position under the pointer, for the cursor panel and the 3D view's cursor.
    virtual void updateCursorPos(const GeoPos& position) = 0;
    // A move with no button held.
    virtual bool mouseMovingAt(const GeoPos& position, MCW& window) = 0;
    // Logical left button: true when an editor or the search pattern took it.
    virtual bool leftMouseButtonClickedAt(const GeoPos& position, MCW& window) = 0;
    virtual bool leftMouseButtonDraggedFrom(const GeoPos& position, MCW& window) = 0;
    virtual bool leftMouseButtonDraggingAt(const GeoPos& position, MCW& window) = 0;
    virtual bool leftMouseButtonDraggedTo(const GeoPos& position, MCW& window) = 0;

    // The edit manager's delete-object mode and what it could delete.
    virtual bool getDeleteObjectActive() const = 0;
    virtual bool readyToDeleteUserLine() const = 0;
    virtual bool readyToDeleteUserLinePoint() const = 0;
    virtual bool readyToDeleteUserPoint() const = 0;
    virtual bool readyToDeleteBitmap() const = 0;

    // Double-click actions.
    virtual bool trySelectingUserObjectNear(const GeoPos& position, MCW& window) = 0;
    virtual void drawToolboxButtonPressed(int buttonId) = 0;
    virtual void cmOpenArpaTargetDetails(std::int32_t targetId) = 0;
    virtual bool getShowCM93e2TidalWaveInfo() const = 0;
    virtual bool isCM93e2TidalWaveDlgOpen() const = 0;
    virtual void setCM93e2TidalWaveDlgPortIndex(int port) = 0;
    // Shows the depth-database sounding at the file offset for editing; true on OK.
    virtual bool editDepthDBData(std::int32_t fileOffset) = 0;
    // Metres, for the cursor panel.
    virtual void setDepthAtCursor(double depth) = 0;

    // The number of the chart cursor to show at the position.
    virtual int getMCWCursorID(const GeoPos& position) = 0;

    // The kernel's key map (virtual-key codes): true when it used the key.
    virtual bool keyDown(int key, int repeatCount, int flags) = 0;
    virtual bool keyUp(int key, int repeatCount, int flags) = 0;
};

class ChartCommandHost {
public:
    virtual ~ChartCommandHost() = default;

    // True when the command ran.
    virtual bool doCommandById(int commandId) = 0;
    virtual bool doCommandByString(const std::string& commandName) = 0;

    // The user objects of the types in the mask (1 tracks, 2 lines, 4 symbols,
    // 8 event marks, 16 texts, 32 depths, 64 ARPA tracks, 256 AIS tracks; -1
    // all) inside the selected area.
    virtual void editSelectedAreaObjects(int objectTypes, bool withQuestion) = 0;
    virtual void deleteSelectedAreaObjects(int objectTypes, bool withQuestion) = 0;
    virtual void copySelectedAreaObjects(int objectTypes, bool withQuestion) = 0;
    virtual void moveSelectedAreaObjects(int objectTypes, bool withQuestion) = 0;

    // Edits the depth-database bin nearest the position; true on OK.
    virtual bool editNearestDepthDBEntry(const GeoPos& position) = 0;
};

class ChartLayerSource {
public:
    virtual ~ChartLayerSource() = default;

    // The own vessel; null before the kernel made it.
    virtual Vessel* getVessel() = 0;
    // Fills the list with the radar and AIS targets; false, leaving the list
    // untouched, without the ARPA/AIS instrument.
    virtual bool getArpaTargets(std::vector<ArpaTarget*>& targets) = 0;
    // The radar's cursor; null when there is none.
    virtual ArpaCursor* getArpaCursor() = 0;
    // The active search-and-rescue pattern; null when there is none.
    virtual SARPattern* getActiveSARPattern() = 0;
    // Draws the track of the own-ship tracker and of every target tracker.
    virtual void paintActiveTracks(QPainter& painter, const PresLib& library) = 0;

    // The chart grid: lines, labels, the lines' look, the labels' colour and font.
    virtual bool getShowGridLines() const = 0;
    virtual bool getShowGridValues() const = 0;
    virtual UserLineAttributes getGridLineAttributes() const = 0;
    virtual COLORREF getGridValueColor() const = 0;
    virtual LogFont getGridValueFont() const = 0;

    // Whether the names of the user maps still to be painted are shown.
    virtual bool getShowUserMapProgress() const = 0;
};

struct ChartKernel {
    ChartWindowHost* window = nullptr;
    ChartInputHost* input = nullptr;
    ChartCommandHost* commands = nullptr;
    ChartLayerSource* layerSource = nullptr;
};
