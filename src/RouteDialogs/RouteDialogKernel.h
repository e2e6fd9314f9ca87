#pragma once
// What the route dialogs need of the kernel that opens them: the own vessel, for
// its speed over ground. The kernel implements it.
class Vessel;

class RouteDialogKernel {
public:
    virtual ~RouteDialogKernel() = default;
    // The own vessel; null when there is none.
    virtual const Vessel* getVessel() const = 0;
};
