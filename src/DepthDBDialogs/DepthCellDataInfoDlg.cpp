/*
 * Shows the statistics of one depth bin in read-only fields. The caller sets the bin first; when
 * the dialog is initialised, its count and average are turned into text once, so later changes to
 * the bin do not show.
 */
#include "DepthDBDialogs/DepthCellDataInfoDlg.h"

#include "DepthDBDialogs/DepthDialogTexts.h"
#include "FastPlot/UserPlotSettings.h"

using namespace zelvo::platform;
using namespace depthdialogs;

const DialogResource& DepthCellDataInfoDlg::dialogTemplate() {
    // Built at the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Depth Cell Data Info Dialog";
        r.cx = 186;
        r.cy = 100;
        const unsigned readOnly = ControlStyle::Border | ControlStyle::ReadOnly | ControlStyle::AutoHScroll;
        r.controls = {
            {IDC_STATIC, ControlKind::Static, 7, 9, 56, 8, "Depth value:"},
            {IDC_DEPTH, ControlKind::Edit, 66, 7, 60, 12, "", readOnly},
            {IDC_UNIT, ControlKind::Static, 130, 9, 40, 8, "[m]"},
            {IDC_STATIC, ControlKind::Static, 7, 25, 56, 8, "Depth type:"},
            {IDC_TYPE, ControlKind::Edit, 66, 23, 60, 12, "", readOnly},
            {IDC_STATIC, ControlKind::Static, 7, 41, 56, 8, "Depth samples:"},
            {IDC_SAMPLES, ControlKind::Edit, 66, 39, 60, 12, "", readOnly},
            {IDC_STATIC, ControlKind::Static, 7, 57, 56, 8, "Pos:"},
            {IDC_LATITUDE, ControlKind::Edit, 66, 55, 55, 12, "", readOnly},
            {IDC_LONGITUDE, ControlKind::Edit, 124, 55, 55, 12, "", readOnly},
            {IDOK, ControlKind::DefPushButton, 75, 79, 50, 14, "OK", ControlStyle::TabStop},
            {IDCANCEL, ControlKind::PushButton, 129, 79, 50, 14, "Cancel", ControlStyle::TabStop},
        };
        return r;
    }();
    return resource;
}

DepthCellDataInfoDlg::DepthCellDataInfoDlg(QWidget* parent) : Dialog(dialogTemplate(), parent) {}

// Replaces the template's "[m]" with the name of the display unit.
bool DepthCellDataInfoDlg::onInitDialog() {
    Dialog::onInitDialog();
    setItemText(IDC_UNIT, depthUnitName());
    // Set before the test for an empty bin, so that such a bin shows its count while the other
    // fields stay blank.
    setItemInt(IDC_SAMPLES, bin.count);
    // An empty bin has no average to show.
    if (bin.count <= 0) return true;
    // Depth, type and position are taken from this one averaged record, not from a single logged
    // sounding.
    const DepthRecord& average = bin.getAverage();
    setItemText(IDC_DEPTH, UserPlotSettings::formatDepthText(average.depth, false));
    setItemText(IDC_TYPE, depthSourceName(average.type));
    setItemText(IDC_LATITUDE, latitudeText(average.latitude));
    setItemText(IDC_LONGITUDE, longitudeText(average.longitude));
    return true;
}
