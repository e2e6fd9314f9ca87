/*
 * Edits an expanding square search pattern through its own copies of the values. setSARPattern
 * loads the copies and updateControls shows them; apply checks the edits, stores them back and
 * passes them to the kernel. The Apply button is switched on by a change in an edit and off again
 * once the values are applied or reloaded. The dialog stays open after Apply, and closing it
 * informs the kernel before the object is deleted, so the kernel must outlive the dialog.
 */
#include "PointSettingsDialog/EditSARPatternDlg.h"

#include "GuiUtility/APIUtility.h"
#include "LanguageManager/LanguageManager.h"
#include "Sar/SARExpandingSquare.h"
#include "Vector2D/LatLonText.h"
#include "ZelvoDialog/CNumEdit.h"
#include "ZelvoDialog/DeferredDelete.h"
#include "ZelvoDialog/DlgItemHelpers.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "platform/MessageBox.h"

#include <QDialog>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace zelvo::platform;

const DialogResource& EditSARPatternDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Search Pattern";
        r.cx = 200;
        r.cy = 104;
        r.style = DialogStyle::ToolWindow;
        r.controls = {
            {1662, ControlKind::Static, 7, 9, 70, 8, "Datum:", 0},
            {IDC_LAT, ControlKind::Custom, 80, 7, 54, 12, "", 0},
            {IDC_LON, ControlKind::Custom, 137, 7, 57, 12, "", 0},
            {1663, ControlKind::Static, 7, 27, 70, 8, "Approach course:", 0},
            {IDC_COURSE, ControlKind::Custom, 80, 25, 50, 12, "", 0},
            {1664, ControlKind::Static, 7, 45, 70, 8, "Track spacing:", 0},
            {IDC_SPACING, ControlKind::Custom, 80, 43, 50, 12, "", 0},
            {1665, ControlKind::Static, 7, 63, 70, 8, "Loops:", 0},
            {IDC_LOOPS, ControlKind::Edit, 80, 61, 30, 12, "", 0},
            {IDC_APPLY, ControlKind::PushButton, 90, 83, 50, 14, "Apply", 0},
            {IDC_CLOSE, ControlKind::PushButton, 144, 83, 50, 14, "Close", 0},
        };
        return r;
    }();
    return resource;
}

EditSARPatternDlg::EditSARPatternDlg(QWidget* parent, SARPatternKernel& kernel)
    : ZelvoDialog(dialogTemplate(), parent), m_kernel(kernel) {
    for (const int id : {IDC_LAT, IDC_LON})
        setControlFactory(id, [this](QWidget* p, const ControlResource&) -> QWidget* { return new LatLonEdit(this, p); });
    for (const int id : {IDC_COURSE, IDC_SPACING})
        setControlFactory(id, [](QWidget* p, const ControlResource&) -> QWidget* { return new CNumEdit(p); });
    // Typing does no more than enable Apply; the values are read and checked when it is clicked.
    for (const int id : {IDC_LAT, IDC_LON, IDC_COURSE, IDC_SPACING, IDC_LOOPS})
        connectCommand(id, Notify::Change, [this] { enableItem(IDC_APPLY, true); });
    connectCommand(IDC_APPLY, Notify::Clicked, [this] { apply(); });
    connectCommand(IDC_CLOSE, Notify::Clicked, [this] { close(); });
}

// Copies the values and keeps no link to the pattern. It may be called before the window exists,
// as onInitDialog fills the controls later; with an open window, the new values replace what the
// edits show.
void EditSARPatternDlg::setSARPattern(const SARExpandingSquare& pattern) {
    m_datum = pattern.getDatum();
    m_approachCourse = pattern.getApproachCourse();
    m_trackSpacing = pattern.getTrackSpacing();
    m_loops = static_cast<int>(pattern.getLoops());
    if (hasWindow()) updateControls();
}

bool EditSARPatternDlg::onInitDialog() {
    ZelvoDialog::onInitDialog();
    setLanguageTexts(*this, "str_EDITSARPATTER_DLG_TITLE",
                     {{1662, "str_EDITSARPATTER_DLG_DATUM"},
                      {1663, "str_EDITSARPATTER_DLG_APPROACH_COURSE"},
                      {1664, "str_EDITSARPATTER_DLG_TRACK_SPACING"},
                      {1665, "str_EDITSARPATTER_DLG_LOOPS"},
                      {IDC_APPLY, "str_EDITSARPATTER_DLG_APPLY"},
                      {IDC_CLOSE, "str_EDITSARPATTER_DLG_CLOSE"}});
    updateControls();
    APIUtility::restoreWindowPlacement(window(), RegistryKey, true, false);
    return true;
}

void EditSARPatternDlg::updateControls() {
    if (auto* lat = itemAs<LatLonEdit>(IDC_LAT)) lat->setHemispheres(true);
    if (auto* lon = itemAs<LatLonEdit>(IDC_LON)) lon->setHemispheres(false);
    setItemText(IDC_LAT, formatLatitude(m_datum.getLat(), 8, 'N', 'S'));
    setItemText(IDC_LON, formatLongitude(m_datum.getLon(), 8, 'E', 'W'));
    char buffer[64];
    // The course is shown with one decimal and the spacing with two: a course of 45.26 appears as
    // 45.3.
    std::snprintf(buffer, sizeof buffer, "%.1f", m_approachCourse);
    setItemText(IDC_COURSE, buffer);
    std::snprintf(buffer, sizeof buffer, "%.2f", m_trackSpacing);
    setItemText(IDC_SPACING, buffer);
    setItemInt(IDC_LOOPS, m_loops);
    // Has to come last: if filling the edits reports a change, the handler from the constructor
    // switches Apply on.
    enableItem(IDC_APPLY, false);
}

// Nothing is stored and the kernel is not called until the position and the spacing have passed
// their checks, so a refusal leaves the running pattern alone and the typed text in place.
void EditSARPatternDlg::apply() {
    const auto* lat = itemAs<LatLonEdit>(IDC_LAT);
    const auto* lon = itemAs<LatLonEdit>(IDC_LON);
    // DBL_MAX stands for a missing edit and fails the range check like a position that is too
    // large.
    const double latitude = lat ? lat->getValue() : DBL_MAX;
    const double longitude = lon ? lon->getValue() : DBL_MAX;
    auto refuse = [](const char* key) {
        messageBox(LanguageManager::getStr(key), LanguageManager::getStr("str_ERROR_MSG_TITLE"),
                   MB_OK | MB_ICONERROR | MB_TASKMODAL);
    };
    if (std::fabs(latitude) > 90.0 || std::fabs(longitude) > 180.0) {
        refuse("str_BAD_POSITION_TEXT");
        return;
    }
    // Read into locals, so that a refused spacing does not leave a new course behind in the
    // members.
    double course = m_approachCourse;
    double spacing = m_trackSpacing;
    getWindowDouble(item(IDC_COURSE), course);
    getWindowDouble(item(IDC_SPACING), spacing);
    // A spacing of 0 or less is no search track: keep the pattern as it is.
    if (!(spacing > 0.0)) {
        // The negated comparison also brings a NaN here, which a test for spacing <= 0.0 would let
        // through.
        refuse("str_EDITSARPATTER_DLG_BAD_SPACING");
        return;
    }
    m_datum.setLat(latitude);
    m_datum.setLon(longitude);
    m_approachCourse = course;
    m_trackSpacing = spacing;
    // Text without a leading number counts as 0 and becomes 1 loop; 250 becomes 100.
    if (QWidget* loops = item(IDC_LOOPS)) m_loops = std::clamp(std::atoi(windowText(loops).c_str()), 1, 100);
    m_kernel.activateSARExpandingSquare(m_datum, m_approachCourse, m_trackSpacing, m_loops);
    enableItem(IDC_APPLY, false);
}

void EditSARPatternDlg::lastDigitEntered(LatLonEdit* edit) {
    // An edit other than the latitude leads to the latitude, so the focus swaps between the two.
    const int partner = edit == itemAs<LatLonEdit>(IDC_LAT) ? IDC_LON : IDC_LAT;
    if (auto* other = itemAs<LatLonEdit>(partner)) {
        other->setFocus();
        other->setCursorPosition(0);
    }
}

// Cancelling takes the same path as the Close button, so the kernel is told and the object is
// deleted either way.
void EditSARPatternDlg::onCancel() { close(); }

// The placement is saved while the window still exists, and the kernel hears of the closing while
// the pointer it gets is still valid. The deletion is deferred because this runs inside a handler
// of the dialog itself, which must return first.
void EditSARPatternDlg::close() {
    APIUtility::saveWindowPlacement(window(), RegistryKey);
    m_kernel.editSARPatternDlgCloses(this);
    deleteDialogLater(this);
}

void EditSARPatternDlg::onDestroy() {
    // Also covers a window that is destroyed without passing through close().
    APIUtility::saveWindowPlacement(window(), RegistryKey);
    ZelvoDialog::onDestroy();
}
