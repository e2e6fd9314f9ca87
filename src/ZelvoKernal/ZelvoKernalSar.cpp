// The search pattern: made from the chart view and the own ship, switched on and
// off, edited in its modeless dialog and by dragging its handles on the chart,
// and turned into the active route.
#include "ZelvoKernal/ZelvoKernal.h"

#include "Exceptions/ZelvoCException.h"
#include "MDIChildWnd/MCW.h"
#include "PointSettingsDialog/EditSARPatternDlg.h"
#include "PresLib/PresLib.h"
#include "Sar/SARExpandingSquare.h"
#include "Vessel/Vessel.h"

#include <QDialog>

#include <algorithm>
#include <memory>

namespace {

// The default track spacing in nautical miles per metre of the view's shorter
// side: about a sixth of what the navigator sees.
constexpr double SpacingPerViewMetre = 8.999999280000058e-05;
constexpr double DefaultTrackSpacing = 1.0;
constexpr std::uint32_t DefaultLoops = 2;

// The kernel as the pattern dialog sees it.
class SARPatternHost : public SARPatternKernel {
public:
    explicit SARPatternHost(ZelvoKernal& kernel) : kernel(kernel) {}
    void activateSARExpandingSquare(const GeoPos& datum, double approachCourse, double trackSpacing,
                                    int loops) override {
        kernel.activateSARExpandingSquare(datum, approachCourse, trackSpacing, loops);
    }
    void editSARPatternDlgCloses(EditSARPatternDlg* dialog) override { kernel.editSARPatternDlgCloses(dialog); }

private:
    ZelvoKernal& kernel;
};

// The pattern dialog carries its host, so it answers to the kernel exactly as
// long as it lives, whether the kernel or its own Close button ends it.
class KernelEditSARPatternDlg : private SARPatternHost, public EditSARPatternDlg {
public:
    KernelEditSARPatternDlg(QWidget* parent, ZelvoKernal& kernel)
        : SARPatternHost(kernel), EditSARPatternDlg(parent, static_cast<SARPatternHost&>(*this)) {}
};

} // namespace

SARExpandingSquare* ZelvoKernal::createNewSARExpandingSquare() const {
    GeoPos datum;
    double spacing = DefaultTrackSpacing;
    double course = 0.0;
    const PresLib* library = activeMCW ? activeMCW->getPresLib() : nullptr;
    if (library) {
        datum = library->getMapCentre();
        const RECT client = library->getClientRECT();
        const int shorterSide = std::min(client.right - client.left, client.bottom - client.top);
        spacing = shorterSide * library->getMetresPerPixel() * SpacingPerViewMetre;
    }
    if (vessel) {
        // A datum is where the ship is, never where its fix went stale.
        const std::optional<GeoPos> here = vessel->getOwnPosition().current();
        if (library && here && library->getViewPolygon().contains(*here)) datum = *here;
        course = vessel->getCourseMadeGood();
    }
    return new SARExpandingSquare(datum, spacing, DefaultLoops, course);
}

void ZelvoKernal::activateSARExpandingSquare(const GeoPos& datum, double approachCourse, double trackSpacing,
                                             int loops) {
    bool beingEdited = false;
    if (activeSARPattern) {
        beingEdited = activeSARPattern->isBeingEdited();
        delete activeSARPattern;
        activeSARPattern = nullptr;
    }
    activeSARPattern = new SARExpandingSquare(datum, trackSpacing, static_cast<std::uint32_t>(std::max(loops, 0)),
                                              approachCourse);
    activeSARPattern->setBeingEdited(beingEdited);
    updateViews();
}

void ZelvoKernal::cmOpenEditSARPatterDialog() {
    if (editSARPatternDialog) {
        if (activeSARPattern) activeSARPattern->setBeingEdited(false);
        editSARPatternDialog->destroyWindow();
        delete editSARPatternDialog;
        editSARPatternDialog = nullptr;
        updateViews();
        return;
    }
    // The pattern's drags must not also reach an editor.
    endObjectState(-1);
    if (!activeSARPattern && activeMCW && activeMCW->getPresLib())
        activeSARPattern = createNewSARExpandingSquare();
    auto dialog = std::make_unique<KernelEditSARPatternDlg>(mainWindow(), *this);
    if (activeSARPattern) dialog->setSARPattern(*activeSARPattern);
    if (!dialog->create(mainWindow()))
        throw ZelvoCException(__FILE__, "ZelvoKernal::cmOpenEditSARPatterDialog", __LINE__,
                              "could not create the search pattern dialog");
    if (activeSARPattern) activeSARPattern->setBeingEdited(true);
    dialog->window()->show();
    editSARPatternDialog = dialog.release();
    updateViews();
}

void ZelvoKernal::editSARPatternDlgCloses(EditSARPatternDlg* dialog) {
    if (dialog == editSARPatternDialog) editSARPatternDialog = nullptr;
    if (activeSARPattern) activeSARPattern->setBeingEdited(false);
    updateViews();
}

void ZelvoKernal::cmActivateSAR() {
    if (!activeSARPattern) {
        activeSARPattern = createNewSARExpandingSquare();
        activeSARPattern->readFromRegistry();
        updateViews();
        return;
    }
    activeSARPattern->writeToRegistry();
    delete activeSARPattern;
    activeSARPattern = nullptr;
    if (editSARPatternDialog) cmOpenEditSARPatterDialog();
    updateViews();
}

void ZelvoKernal::cmCreateNewSAR() {
    if (activeSARPattern) {
        activeSARPattern->writeToRegistry();
        delete activeSARPattern;
    }
    activeSARPattern = createNewSARExpandingSquare();
    // An open dialog keeps showing its values; the new pattern is editable on
    // the chart while the dialog is open, as every pattern is.
    activeSARPattern->setBeingEdited(editSARPatternDialog != nullptr);
    updateViews();
}

void ZelvoKernal::cmConvertActiveSARToRoute() {
    if (!activeSARPattern) return;
    activeSARPattern->makeActiveRoute();
    if (activeMCW) activeMCW->forceRepaintOfAllObjects();
    if (!routeInfoDialog && hasCommandHandler("cmd_SHOW_ROUTEINFODIALOG")) cmShowRouteInfoDialog();
    cmActivateSAR();
}

// --- the chart window's mouse road ----------------------------------------------------------

bool ZelvoKernal::offerSARPatternMouseMove(const GeoPos& position, MCW& window) {
    if (!activeSARPattern || !activeSARPattern->isBeingEdited()) return false;
    return activeSARPattern->mouseMovingAt(position, window.getPresLib());
}

bool ZelvoKernal::offerSARPatternDrag(SARDrag step, const GeoPos& position, MCW& window) {
    if (!activeSARPattern) return false;
    const PlotView* view = window.getPresLib();
    bool taken = false;
    switch (step) {
    case SARDrag::From: taken = activeSARPattern->leftMouseButtonDraggedFrom(position, view); break;
    case SARDrag::At: taken = activeSARPattern->leftMouseButtonDraggingAt(position, view); break;
    case SARDrag::To: taken = activeSARPattern->leftMouseButtonDraggedTo(position, view); break;
    }
    if (taken && editSARPatternDialog) editSARPatternDialog->setSARPattern(*activeSARPattern);
    return taken;
}
