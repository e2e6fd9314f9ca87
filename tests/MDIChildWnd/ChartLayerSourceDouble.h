#pragma once
// The test double of the kernel's layer facet. Tests take it as NiceMock: the
// grid is off, the paint queue hidden, and there is no vessel, target list,
// cursor or search pattern until a test says otherwise.
#include "MDIChildWnd/ChartKernel.h"
#include "Vector2D/UserLineAttributes.h"

#include <gmock/gmock.h>

class MockChartLayerSource : public ChartLayerSource {
public:
    MOCK_METHOD(Vessel*, getVessel, (), (override));
    MOCK_METHOD(bool, getArpaTargets, (std::vector<ArpaTarget*> & targets), (override));
    MOCK_METHOD(ArpaCursor*, getArpaCursor, (), (override));
    MOCK_METHOD(SARPattern*, getActiveSARPattern, (), (override));
    MOCK_METHOD(void, paintActiveTracks, (QPainter & painter, const PresLib& library), (override));
    MOCK_METHOD(bool, getShowGridLines, (), (const, override));
    MOCK_METHOD(bool, getShowGridValues, (), (const, override));
    MOCK_METHOD(UserLineAttributes, getGridLineAttributes, (), (const, override));
    MOCK_METHOD(COLORREF, getGridValueColor, (), (const, override));
    MOCK_METHOD(LogFont, getGridValueFont, (), (const, override));
    MOCK_METHOD(bool, getShowUserMapProgress, (), (const, override));
};
