#pragma once
// The symbol of the ECDIS presentation, in fixed pixel size: two circles with a
// beam line for the own ship, a triangle for a target (a picture for aids to
// navigation), with the target's status marks and collision alarm.
#include "Vessel/MovingObjectSymbol.h"

class ECDISSymbol : public MovingObjectSymbol {
public:
    enum SymbolKind { OwnShip = 0, Target = 1 };

    ECDISSymbol(MovingObject* owner, const MovingObjectSettings& settings, int symbolKind, int size);

    void paint(QPainter& painter, const ChartView& view) override;

    int getSymbolKind() const { return symbolKind; }
    int getSize() const { return size; }

protected:
    void draw(const ChartView* view) override;

private:
    void paintOwnShip(QPainter& painter, const ChartView& view) const;
    void paintTarget(QPainter& painter, const ChartView& view) const;
    void paintOwnShipGL() const;
    void paintTargetGL() const;

    int symbolKind;
    int size;
};
