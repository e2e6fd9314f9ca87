/*
 * Stands in for the host interfaces a chart window calls, so that a test decides what the window
 * is told and can check what it asks for. The facets travel together as pointers in a ChartKernel
 * passed to the window's setKernal, so the doubles have to stay alive while the window may still
 * call them. ChartWindowDouble mixes plain overrides that read its public fields with gmock
 * methods, while the input and command doubles are gmock throughout. Fields and ON_CALL answers
 * may be changed between events, since they are read afresh at each call.
 */
#pragma once
// Test doubles of the kernel's chart-window facets. Tests take them as NiceMock
// and set what they look at; ChartWindowDouble answers the own vessel, the
// background colour and the floating panels from plain fields.
#include "MDIChildWnd/ChartKernel.h"

#include <gmock/gmock.h>

class ChartWindowDouble : public ChartWindowHost {
public:
    const MovingObject* getOwnVessel() const override { return vessel; }
    MOCK_METHOD(void, mapScaleChanged, (double scale), (override));
    // An empty std::function throws std::bad_function_call when called, so it is tested first;
    // until a test sets a predicate, no point counts as behind a window.
    bool isScreenPtBehindAWindow(const QPoint& p) const override { return behindWindow && behindWindow(p); }
    COLORREF getChartWindowBkColor() const override { return background; }
    MOCK_METHOD(int, getActiveGPSPosType, (), (const, override));
    MOCK_METHOD(void, setActiveGPSPosition, (const GeoPos& position), (override));
    // Without an ON_CALL, gmock answers pointer results with null, so there is no marker here and
    // no target below.
    MOCK_METHOD(DestinationMarker*, getDestinationMarker, (int number), (override));
    MOCK_METHOD(ArpaTarget*, findNearestArpaTarget, (const GeoPos& position), (override));

    // Borrowed, not owned: the test keeps the vessel alive. Null means there is no own vessel.
    const MovingObject* vessel = nullptr;
    // The three channels differ, so a mix-up of red and blue would show in a painted pixel.
    COLORREF background = RGB(200, 220, 240);
    std::function<bool(const QPoint&)> behindWindow;
};

class MockChartInputHost : public ChartInputHost {
public:
    MOCK_METHOD(void, updateCursorPos, (const GeoPos& position), (override));
    // The window comes by reference; an expectation on one particular window needs testing::Ref,
    // which compares addresses. Unset bool methods answer false.
    MOCK_METHOD(bool, mouseMovingAt, (const GeoPos& position, MCW& window), (override));
    MOCK_METHOD(bool, leftMouseButtonClickedAt, (const GeoPos& position, MCW& window), (override));
    MOCK_METHOD(bool, leftMouseButtonDraggedFrom, (const GeoPos& position, MCW& window), (override));
    MOCK_METHOD(bool, leftMouseButtonDraggingAt, (const GeoPos& position, MCW& window), (override));
    MOCK_METHOD(bool, leftMouseButtonDraggedTo, (const GeoPos& position, MCW& window), (override));
    MOCK_METHOD(bool, getDeleteObjectActive, (), (const, override));
    MOCK_METHOD(bool, readyToDeleteUserLine, (), (const, override));
    MOCK_METHOD(bool, readyToDeleteUserLinePoint, (), (const, override));
    MOCK_METHOD(bool, readyToDeleteUserPoint, (), (const, override));
    MOCK_METHOD(bool, readyToDeleteBitmap, (), (const, override));
    MOCK_METHOD(bool, trySelectingUserObjectNear, (const GeoPos& position, MCW& window), (override));
    MOCK_METHOD(void, drawToolboxButtonPressed, (int buttonId), (override));
    MOCK_METHOD(void, cmOpenArpaTargetDetails, (std::int32_t targetId), (override));
    MOCK_METHOD(bool, getShowCM93e2TidalWaveInfo, (), (const, override));
    MOCK_METHOD(bool, isCM93e2TidalWaveDlgOpen, (), (const, override));
    MOCK_METHOD(void, setCM93e2TidalWaveDlgPortIndex, (int port), (override));
    MOCK_METHOD(bool, editDepthDBData, (std::int32_t fileOffset), (override));
    MOCK_METHOD(void, setDepthAtCursor, (double depth), (override));
    MOCK_METHOD(int, getMCWCursorID, (const GeoPos& position), (override));
    MOCK_METHOD(bool, keyDown, (int key, int repeatCount, int flags), (override));
    MOCK_METHOD(bool, keyUp, (int key, int repeatCount, int flags), (override));
};

class MockChartCommandHost : public ChartCommandHost {
public:
    MOCK_METHOD(bool, doCommandById, (int commandId), (override));
    MOCK_METHOD(bool, doCommandByString, (const std::string& commandName), (override));
    MOCK_METHOD(void, editSelectedAreaObjects, (int objectTypes, bool withQuestion), (override));
    MOCK_METHOD(void, deleteSelectedAreaObjects, (int objectTypes, bool withQuestion), (override));
    MOCK_METHOD(void, copySelectedAreaObjects, (int objectTypes, bool withQuestion), (override));
    MOCK_METHOD(void, moveSelectedAreaObjects, (int objectTypes, bool withQuestion), (override));
    MOCK_METHOD(bool, editNearestDepthDBEntry, (const GeoPos& position), (override));
};
