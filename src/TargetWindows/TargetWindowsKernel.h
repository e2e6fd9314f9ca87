#pragma once
// What the target list, the target information windows and the alarm window
// need of the kernel that opens them. The kernel implements it; the windows hold
// a pointer to it and never own it.
#include <string>
#include <vector>

class ArpaTarget;
class ArpaTargetTracker;
class GeoPos;
class TargetInfoDlg;

class TargetWindowsKernel {
public:
    virtual ~TargetWindowsKernel() = default;

    // --- targets ---
    // Every target of the ARPA/AIS instrument; false without one.
    virtual bool getArpaTargets(std::vector<ArpaTarget*>& targets) = 0;
    virtual ArpaTarget* findArpaTarget(int id) = 0;
    // The recorder of the target's track; null when none records it.
    virtual ArpaTargetTracker* findArpaTargetTracker(int id) = 0;
    // reportErrors: a failure is shown to the user.
    virtual void cmStartArpaTargetTrack(int id, bool reportErrors) = 0;
    virtual void cmStopArpaTargetTrack(int id) = 0;
    // Opens the target's information window, or closes it when it is open.
    virtual void cmOpenArpaTargetDetails(int id) = 0;
    virtual void cmArpaTrackSetup(int id) = 0;
    virtual void cmModifyArpaTargetName(int id) = 0;
    // Queues an addressed text for the AIS transponder; false with the reason.
    virtual bool sendAISMessage(const std::string& text, int destinationMmsi, std::string& errorText) = 0;

    // --- chart ---
    virtual void pauseAutoHome() = 0;
    virtual void setMapCentre(const GeoPos& position) = 0;

    // --- windows that close themselves: the kernel forgets them (they delete themselves) ---
    virtual void arpaDialogCloses() = 0;
    virtual void targetInfoDlgCloses(TargetInfoDlg* dialog) = 0;
    virtual void alarmDialogCloses() = 0;
};
