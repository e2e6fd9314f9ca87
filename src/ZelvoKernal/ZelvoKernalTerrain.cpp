// The colour grades of the speed- and depth-coloured tracks and of the depth
// contours: each edited in the colour-grade dialog, stored, and the chart
// redrawn with it.
#include "ZelvoKernal/ZelvoKernal.h"

#include "ChartViewDialogs/ColorGradeCreatorDlg.h"
#include "ColorGrades/ColorGradesManager.h"
#include "MDIChildWnd/MCW.h"

namespace {

using GradeGetter = ColorGradeParams (*)();
using GradeSetter = bool (*)(const ColorGradeParams&);

// On OK the grade is stored (its gradient rebuilt) and the chart redrawn.
void editColorGrade(GradeGetter get, GradeSetter set, MCW* chart) {
    ColorGradesManager::getInstance();
    ColorGradeCreatorDlg dialog(get(), nullptr);
    if (dialog.doModal() != IDOK) return;
    set(dialog.getParams());
    if (!chart) return;
    chart->forceRepaintOfAllObjects();
    chart->update();
}

} // namespace

void ZelvoKernal::cmSelectTrackSpeedColorGrade() {
    editColorGrade(&getTrackSpeedColorGrade, &setTrackSpeedColorGrade, activeMCW);
}

void ZelvoKernal::cmSelectTrackSoundingColorGrade() {
    editColorGrade(&getTrackSoundingColorGrade, &setTrackSoundingColorGrade, activeMCW);
}

void ZelvoKernal::cmChooseContourColorGrades() { editColorGrade(&getContoursColorGrade, &setContoursColorGrade, activeMCW); }
