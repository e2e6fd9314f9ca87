// The set-up and input dialogs of the view, display, destination and event-mark
// commands, and the tides dialog with what it asks of the kernel: the "Now"
// switch of the active chart window's library and that window's tidal-stream
// manager, reached through a small adapter.
#include "ZelvoKernal/ZelvoKernal.h"

#include "Exceptions/ZelvoCException.h"
#include "MDIChildWnd/MCW.h"
#include "PresLib/PresLib.h"
#include "SetupDialogs/DisplaySettingsDialogs.h"
#include "SetupDialogs/NavigationSetupDialogs.h"
#include "SetupDialogs/PositionDialogs.h"
#include "SetupDialogs/TidesDialog.h"
#include "TidalStreams/POLHydroManager.h"
#include "Vector2D/SystemDatum.h"
#include "ZelvoDialog/DeferredDelete.h"

#include <QDialog>

namespace {

// The tides dialog's view of one chart window's tidal-stream manager. It stands
// between the two in both directions: the dialog sets and reads the moment, the
// manager shows the dialog a moment it sets itself. The manager dies with its
// window, so nothing reaches it once the window is gone.
class ChartTidesDialogManager final : public TidesDialogManager, public TidesDialogView {
public:
    ChartTidesDialogManager(MCW& window, POLHydroManager& manager) : window(&window), manager(&manager) {}
    ~ChartTidesDialogManager() override { detachTidesDialog(); }
    ChartTidesDialogManager(const ChartTidesDialogManager&) = delete;
    ChartTidesDialogManager& operator=(const ChartTidesDialogManager&) = delete;

    void attachTidesDialog(TidesDateTimeDisplay* dialog) override {
        display = dialog;
        if (POLHydroManager* target = live()) target->attachTidesDialog(this);
    }
    void detachTidesDialog() override {
        display = nullptr;
        POLHydroManager* target = live();
        if (target && target->getTidesDialog() == this) target->detachTidesDialog();
    }
    void getDate(int& day, int& month, int& year) const override {
        if (const POLHydroManager* target = live()) target->getDate(day, month, year);
    }
    void getTime(int& hour, int& minute, int& second) const override {
        if (const POLHydroManager* target = live()) target->getTime(hour, minute, second);
    }
    void setDate(int day, int month, int year, bool refresh) override {
        if (POLHydroManager* target = live()) target->setDate(day, month, year, refresh);
    }
    void setTime(int hour, int minute, int second, bool refresh) override {
        if (POLHydroManager* target = live()) target->setTime(hour, minute, second, refresh);
    }

    // TidesDialogView: the manager set a moment of its own.
    void setDateTime(int year, int month, int day, int hour, int minute, int second, int flag) override {
        if (display) display->setDateTime(year, month, day, hour, minute, second, flag != 0);
    }

private:
    POLHydroManager* live() const { return window ? manager : nullptr; }

    QPointer<MCW> window;
    POLHydroManager* manager;
    TidesDateTimeDisplay* display = nullptr;
};

} // namespace

// --- view navigation --------------------------------------------------------------------------

void ZelvoKernal::cmManuelHome() {
    if (!activeMCW || !activeMCW->getPresLib()) return;
    // Positions are typed in the datum the program shows them in.
    PositionInputDialog dialog(nullptr);
    dialog.setPosition(SystemDatum::fromWGS84(activeMCW->getPresLib()->getMapCentre()));
    if (dialog.doModal() != IDOK || !activeMCW || !activeMCW->getPresLib()) return;
    pauseAutoHome();
    activeMCW->getPresLib()->setMapCentre(SystemDatum::toWGS84(dialog.getPosition()));
    forceRepaintOfAllObjects();
}

void ZelvoKernal::cmSetupMapMouseMapping() {
    if (!activeMCW) return;
    MouseMappingDialog dialog(nullptr);
    const MouseButtonMapping& current = activeMCW->getMouseButtonMapping();
    dialog.leftButton = current.left;
    dialog.middleButton = current.middle;
    dialog.rightButton = current.right;
    if (dialog.doModal() != IDOK || !activeMCW) return;
    MouseButtonMapping& mapping = activeMCW->getMouseButtonMapping();
    mapping.left = dialog.leftButton;
    mapping.middle = dialog.middleButton;
    mapping.right = dialog.rightButton;
}

// --- display settings ----------------------------------------------------------------------------

void ZelvoKernal::cmSafetyDepthsSettings() {
    SafetyDepthsDlg dialog(nullptr);
    if (dialog.doModal() != IDOK) return;
    if (activeMCW) activeMCW->updateSafetyDepthSettings();
}

void ZelvoKernal::cmSetFastPlotTransparency() {
    UserPlotTransparencyDialog dialog(nullptr);
    if (dialog.doModal() != IDOK) return;
    if (activeMCW) activeMCW->forceRepaintOfAllObjects();
}

// --- destinations and event marks: the dialogs store what they edit ---------------------------------

void ZelvoKernal::cmOpenDestinationSetupDlg(int number) {
    if (number < 1 || number > 4) return;
    DestinationSetupDialog dialog(number, nullptr);
    dialog.doModal();
}

void ZelvoKernal::cmEventMarkSetup() {
    EventMarkSetupDlg dialog(mainWindow());
    dialog.doModal();
}

// --- the tides dialog ---------------------------------------------------------------------------------

bool ZelvoKernal::getAutoTidalUpdate() const {
    const PresLib* library = activeMCW ? activeMCW->getPresLib() : nullptr;
    return library ? library->getAutoTidalUpdate() : true;
}

void ZelvoKernal::setAutoTidalUpdate(bool on) {
    if (PresLib* library = activeMCW ? activeMCW->getPresLib() : nullptr) library->setAutoTidalUpdate(on);
}

void ZelvoKernal::cmOpenTidesDialog() {
    if (tidesDialog) {
        closeTidesDialog();
        return;
    }
    // A library without the tidal-stream binding has no moment to set: the
    // dialog then offers only "Now" and the colour scale.
    tidesDialogManager.reset();
    PresLib* library = activeMCW ? activeMCW->getPresLib() : nullptr;
    if (auto* streams = library ? dynamic_cast<POLHydroManager*>(&library->getTidalStreamManager()) : nullptr)
        tidesDialogManager = std::make_unique<ChartTidesDialogManager>(*activeMCW, *streams);
    auto dialog = std::make_unique<TidesDialog>(nullptr, tidesDialogManager.get(), this);
    if (!dialog->create())
        throw ZelvoCException(__FILE__, "ZelvoKernal::cmOpenTidesDialog", __LINE__, "could not create the tides dialog");
    dialog->window()->show();
    tidesDialog = dialog.release();
}

void ZelvoKernal::closeTidesDialog() {
    if (TidesDialog* open = tidesDialog) {
        tidesDialog = nullptr;
        // The window goes now and leaves the manager; the object when the event loop runs next.
        deleteDialogLater(open);
    }
    tidesDialogManager.reset();
}
