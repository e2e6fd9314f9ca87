/*
 * Builds four settings dialogs from control tables written in code, fills their controls when they
 * open and takes the entries back on OK. The safety depths and transparency dialogs read and write
 * the settings singletons themselves. The vector and screen size dialogs work on their own public
 * members instead, which the caller sets before opening and reads after OK. The two groups treat a
 * bad number differently: the first leaves that one setting as it was and carries on, the second
 * leaves onOK before anything is stored. Ranges passed to setUpDown are repeated in the onOK
 * checks, so the two places have to change together.
 */
#include "SetupDialogs/DisplaySettingsDialogs.h"

#include "FastPlot/UserPlotSettings.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "Utility/StringUtility.h"
#include "ZelvoDialog/DlgItemHelpers.h"
#include "SetupDialogs/UpDownFields.h"
#include "ZelvoDialog/IntegerExchange.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "ZelvoDialog/PenSettingsSubDlg.h"
#include "platform/dialogs/Controls.h"
#include "platform/dialogs/UpDownControl.h"

#include <QDialog>
#include <memory>

using namespace zelvo::platform;

namespace {

// Styles shared by the control tables below. In Win32 terms AutoBuddy ties an up-down to the
// control created before it, so an up-down's row has to stay directly after the row of its edit.
// SetBuddyInt makes the up-down write its position into that edit.
const unsigned kEdit = ControlStyle::Border | ControlStyle::AutoHScroll | ControlStyle::TabStop;
const unsigned kSpin = ControlStyle::AutoBuddy | ControlStyle::SetBuddyInt;
const unsigned kCheck = ControlStyle::TabStop;


// The whole number of an up-down's edit when it lies in the range; a text that
// is not such a number leaves the setting.
bool upDownValue(const Dialog& dialog, int editId, int lower, int upper, int& value) {
    // Parsing goes into a local, so the caller's value changes only on success. The range is
    // tested only once the text has parsed: with 0 to 50, "50" is stored, while "51" returns false
    // and leaves value alone.
    int number = 0;
    if (!parseWholeNumber(dialog.itemText(editId), number) || number < lower || number > upper) return false;
    value = number;
    return true;
}

} // namespace

// --- SafetyDepthsDlg -------------------------------------------------------------

const DialogResource& SafetyDepthsDlg::dialogTemplate() {
    // Built once, on the first call, and kept until the program ends, so the reference handed to
    // the base constructor does not dangle. Later calls return the same object.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Safety Depths";
        r.cx = 334;
        r.cy = 203;
        // A row gives id, kind, position, size, text and styles. The unit labels share IDC_STATIC,
        // so they cannot be addressed one by one and are not in the translation list of
        // onInitDialog. The frame IDC_GUARD_ZONE_PEN is an empty place that the pen settings
        // sub-dialog fills later.
        r.controls = {
            {IDC_DEPTHS_GROUP, ControlKind::GroupBox, 6, 6, 158, 172, "Safety depths"},
            {IDC_SHALLOW_PATTERN, ControlKind::CheckBox, 12, 20, 146, 10, "Show shallow pattern", kCheck},
            {IDC_TWO_SHADES, ControlKind::CheckBox, 12, 34, 146, 10, "Two shades only", kCheck},
            {IDC_SAFETY_CONTOUR_STATIC, ControlKind::Static, 12, 52, 80, 8, "Safety contour:"},
            {IDC_SAFETY_CONTOUR, ControlKind::Edit, 94, 50, 40, 14, "", kEdit},
            {IDC_STATIC, ControlKind::Static, 138, 52, 20, 8, "[m]"},
            {IDC_SAFETY_DEPTH_STATIC, ControlKind::Static, 12, 70, 80, 8, "Safety depth:"},
            {IDC_SAFETY_DEPTH, ControlKind::Edit, 94, 68, 40, 14, "", kEdit},
            {IDC_STATIC, ControlKind::Static, 138, 70, 20, 8, "[m]"},
            {IDC_SHALLOW_CONTOUR_STATIC, ControlKind::Static, 12, 88, 80, 8, "Shallow contour:"},
            {IDC_SHALLOW_CONTOUR, ControlKind::Edit, 94, 86, 40, 14, "", kEdit},
            {IDC_STATIC, ControlKind::Static, 138, 88, 20, 8, "[m]"},
            {IDC_DEEP_CONTOUR_STATIC, ControlKind::Static, 12, 106, 80, 8, "Deep contour:"},
            {IDC_DEEP_CONTOUR, ControlKind::Edit, 94, 104, 40, 14, "", kEdit},
            {IDC_STATIC, ControlKind::Static, 138, 106, 20, 8, "[m]"},
            {IDC_DANGER_GROUP, ControlKind::GroupBox, 170, 6, 158, 172, "Danger objects"},
            {IDC_DANGER_OBJECTS, ControlKind::CheckBox, 176, 20, 146, 10, "Show danger objects", kCheck},
            {IDC_DANGER_SECTORS, ControlKind::CheckBox, 176, 34, 146, 10, "Show danger sectors", kCheck},
            {IDC_SECTOR_ANGLE_STATIC, ControlKind::Static, 176, 52, 70, 8, "Sector angle:"},
            {IDC_SECTOR_ANGLE, ControlKind::Edit, 250, 50, 40, 14, "", kEdit},
            {IDC_SECTOR_ANGLE_SPIN, ControlKind::UpDown, 290, 50, 10, 14, "", kSpin},
            {IDC_FIXED_RANGE_CHECK, ControlKind::CheckBox, 176, 70, 72, 10, "Fixed range", kCheck},
            {IDC_FIXED_RANGE, ControlKind::Edit, 250, 68, 40, 14, "", kEdit},
            {IDC_STATIC, ControlKind::Static, 302, 70, 20, 8, "[nm]"},
            {IDC_PREDICTION_TIME_STATIC, ControlKind::Static, 176, 88, 70, 8, "Prediction time:"},
            {IDC_PREDICTION_TIME, ControlKind::Edit, 250, 86, 40, 14, "", kEdit},
            {IDC_PREDICTION_TIME_SPIN, ControlKind::UpDown, 290, 86, 10, 14, "", kSpin},
            {IDC_STATIC, ControlKind::Static, 302, 88, 22, 8, "[min]"},
            {IDC_GUARD_ZONE, ControlKind::CheckBox, 176, 106, 146, 10, "Show guard zone", kCheck},
            {IDC_GUARD_ZONE_PEN, ControlKind::Frame, 176, 120, 146, 52, ""},
            {IDOK, ControlKind::DefPushButton, 224, 183, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 278, 183, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

// dialogTemplate is static, so it can be called here before the base object exists.
SafetyDepthsDlg::SafetyDepthsDlg(QWidget* parent) : ZelvoDialog(dialogTemplate(), parent) {}

// Copies the current settings into the controls, sets up the two up-downs, translates the texts
// and embeds the pen settings. Enabled states are not set here, except for the pen's check boxes;
// onKickIdle derives them from the check boxes of this dialog.
bool SafetyDepthsDlg::onInitDialog() {
    ZelvoDialog::onInitDialog();
    const KernalSettings* settings = KernalSettings::getInstance();
    setButtonCheck(IDC_SHALLOW_PATTERN, settings->getSafetyDepthShowShallowPattern());
    setButtonCheck(IDC_TWO_SHADES, settings->getSafetyDepthTwoShadesOnly());
    setItemText(IDC_SAFETY_CONTOUR, formatDouble(settings->getSafetyContour(), 2, 0, ' '));
    setItemText(IDC_SAFETY_DEPTH, formatDouble(settings->getSafetyDepth(), 2, 0, ' '));
    setItemText(IDC_SHALLOW_CONTOUR, formatDouble(settings->getShallowContour(), 2, 0, ' '));
    setItemText(IDC_DEEP_CONTOUR, formatDouble(settings->getDeepContour(), 2, 0, ' '));
    setButtonCheck(IDC_DANGER_OBJECTS, settings->getSafetyDepthShowDangerObjects());
    setButtonCheck(IDC_DANGER_SECTORS, settings->getSafetyDepthShowDangerSectors());
    setItemText(IDC_SECTOR_ANGLE, formatDouble(settings->getSafetyDepthSectorAngle(), 0, 0, ' '));
    setButtonCheck(IDC_FIXED_RANGE_CHECK, settings->getSafetyDepthUseFixedRange());
    setItemText(IDC_FIXED_RANGE, formatDouble(settings->getSafetyDepthFixedRange(), 2, 0, ' '));
    setItemText(IDC_PREDICTION_TIME, formatDouble(settings->getSafetyDepthPredictionTime(), 0, 0, ' '));
    setButtonCheck(IDC_GUARD_ZONE, settings->getSafetyDepthShowGuardZone());
    // A null result skips the set-up, and the edit can still be used without its arrows.
    if (auto* spin = itemAs<UpDownControl>(IDC_SECTOR_ANGLE_SPIN)) {
        spin->setBuddy(item(IDC_SECTOR_ANGLE));
        spin->setRange(0, 360);
        // The up-down holds whole numbers, so the cast drops a fraction: 22.5 becomes position 22.
        spin->setPos(static_cast<int>(settings->getSafetyDepthSectorAngle()));
    }
    if (auto* spin = itemAs<UpDownControl>(IDC_PREDICTION_TIME_SPIN)) {
        spin->setBuddy(item(IDC_PREDICTION_TIME));
        // In minutes, as the label beside the field says; 1440 minutes are 24 hours.
        spin->setRange(0, 1440);
        spin->setPos(static_cast<int>(settings->getSafetyDepthPredictionTime()));
    }
    // The first key is for the caption, the pairs are for the controls. A new control with a
    // visible text needs a pair here as well as its row in the table, or it keeps the English text
    // from there.
    setLanguageTexts(*this, "str_SAFETY_DEPTHS_DLG_CAPTION",
                     {{IDC_DEPTHS_GROUP, "str_SAFETY_DEPTHS_DLG_SAFETY_DEPTHS_GROUPBOX"},
                      {IDC_SHALLOW_PATTERN, "str_SAFETY_DEPTHS_SHOW_SHALLOW_PATTERN"},
                      {IDC_TWO_SHADES, "str_SAFETY_DEPTHS_TWO_SHADES_ONLY"},
                      {IDC_SAFETY_CONTOUR_STATIC, "str_SAFETY_DEPTHS_DLG_SAFETY_CONTOUR"},
                      {IDC_SAFETY_DEPTH_STATIC, "str_SAFETY_DEPTHS_DLG_SAFETY_DEPTH"},
                      {IDC_SHALLOW_CONTOUR_STATIC, "str_SAFETY_DEPTHS_DLG_SHALLOW_CONTOUR"},
                      {IDC_DEEP_CONTOUR_STATIC, "str_SAFETY_DEPTHS_DLG_DEEP_CONTOUR"},
                      {IDC_DANGER_GROUP, "str_SAFETY_DEPTHS_DLG_DANGER_OBJECTS_GROUPBOX"},
                      {IDC_DANGER_OBJECTS, "str_SAFETY_DEPTHS_DLG_CB_SHOW_DANGER_OBJECTS"},
                      {IDC_DANGER_SECTORS, "str_SAFETY_DEPTHS_DLG_CB_SHOW_DANGER_SECTORS"},
                      {IDC_SECTOR_ANGLE_STATIC, "str_SAFETY_DEPTHS_DLG_STATIC_SECTOR_ANGLE"},
                      {IDC_FIXED_RANGE_CHECK, "str_SAFETY_DEPTHS_DLG_CB_FIXED_RANGE"},
                      {IDC_PREDICTION_TIME_STATIC, "str_SAFETY_DEPTHS_DLG_STATIC_PREDICTION_TIME"},
                      {IDC_GUARD_ZONE, "str_SAFETY_DEPTHS_DLG_SHOW_GUARDZONE"}});
    // embedSubDialog takes the unique_ptr of the base type itself, so the pointer to the derived
    // class is fetched beforehand; sub may no longer hold the object after the call. The pointer
    // is used only when embedding succeeded. Later methods look the sub-dialog up again through
    // the id of its frame.
    std::unique_ptr<ZelvoSubDialog> sub = std::make_unique<PenSettingsSubDlg>();
    auto* pen = static_cast<PenSettingsSubDlg*>(sub.get());
    if (embedSubDialog(sub, IDC_GUARD_ZONE_PEN)) {
        // Greys the three check boxes of the pen settings, so the user cannot switch width, style
        // or color on or off here.
        for (const int check : {PenSettingsSubDlg::IDC_WIDTH_CHECK, PenSettingsSubDlg::IDC_STYLE_CHECK,
                                PenSettingsSubDlg::IDC_COLOR_CHECK})
            pen->enableItem(check, false);
        pen->window()->show();
        pen->setLineAttributes(settings->getSafetyDepthGuardZoneLineSettings());
    }
    return true;
}

// Works out again on each call which controls can be used, from the check boxes alone. That is why
// this dialog connects no click handlers, and why a new dependency between controls belongs here.
void SafetyDepthsDlg::onKickIdle() {
    // Only the value 1 counts as ticked, here and in onOK.
    const bool objects = buttonCheck(IDC_DANGER_OBJECTS) == 1;
    const bool sectors = buttonCheck(IDC_DANGER_SECTORS) == 1;
    const bool fixed = buttonCheck(IDC_FIXED_RANGE_CHECK) == 1;
    const bool guardZone = buttonCheck(IDC_GUARD_ZONE) == 1;
    enableItem(IDC_SECTOR_ANGLE, sectors);
    enableItem(IDC_SECTOR_ANGLE_SPIN, sectors);
    // Fixed range and prediction time exclude each other. With danger objects ticked, sectors off
    // and fixed range off, the prediction time is open while the sector angle and the range are
    // grey; ticking fixed range opens the range and greys the prediction time.
    enableItem(IDC_FIXED_RANGE_CHECK, objects || sectors);
    enableItem(IDC_FIXED_RANGE, fixed);
    enableItem(IDC_PREDICTION_TIME, (objects || sectors) && !fixed);
    enableItem(IDC_PREDICTION_TIME_SPIN, (objects || sectors) && !fixed);
    // The lookup finds nothing when embedding failed in onInitDialog, so both the sub-dialog and
    // its window are checked first.
    if (ZelvoSubDialog* pen = findSubDialog(IDC_GUARD_ZONE_PEN); pen && pen->window()) pen->window()->setEnabled(guardZone);
}

// Stores the entries straight into the settings singleton, field by field. A number that cannot be
// read does not stop the others from being stored, nor does it keep the base onOK from running.
void SafetyDepthsDlg::onOK() {
    KernalSettings* settings = KernalSettings::getInstance();
    // Pairs an edit with the setter for its value. A further number field needs only a row here,
    // provided that its setter takes a double and returns nothing.
    const struct {
        int id;
        void (KernalSettings::*set)(double);
    } numbers[] = {
        {IDC_SAFETY_CONTOUR, &KernalSettings::setSafetyContour},
        {IDC_SAFETY_DEPTH, &KernalSettings::setSafetyDepth},
        {IDC_SHALLOW_CONTOUR, &KernalSettings::setShallowContour},
        {IDC_DEEP_CONTOUR, &KernalSettings::setDeepContour},
        {IDC_SECTOR_ANGLE, &KernalSettings::setSafetyDepthSectorAngle},
        {IDC_FIXED_RANGE, &KernalSettings::setSafetyDepthFixedRange},
        {IDC_PREDICTION_TIME, &KernalSettings::setSafetyDepthPredictionTime},
    };
    for (const auto& number : numbers) {
        double value = 0.0;
        // The setter is called only for a number that was read, so the 0.0 above never reaches a
        // setting through a failed read. The parentheses around the member pointer expression are
        // required, because a call binds more tightly than ->*.
        if (getDlgItemDouble(this, number.id, value)) (settings->*number.set)(value);
    }
    settings->setSafetyDepthShowShallowPattern(buttonCheck(IDC_SHALLOW_PATTERN) == 1);
    settings->setSafetyDepthTwoShadesOnly(buttonCheck(IDC_TWO_SHADES) == 1);
    settings->setSafetyDepthShowDangerObjects(buttonCheck(IDC_DANGER_OBJECTS) == 1);
    settings->setSafetyDepthShowDangerSectors(buttonCheck(IDC_DANGER_SECTORS) == 1);
    settings->setSafetyDepthUseFixedRange(buttonCheck(IDC_FIXED_RANGE_CHECK) == 1);
    settings->setSafetyDepthShowGuardZone(buttonCheck(IDC_GUARD_ZONE) == 1);
    // Without an embedded sub-dialog the stored line settings stay as they are.
    if (auto* pen = findSubDialogAs<PenSettingsSubDlg>(IDC_GUARD_ZONE_PEN))
        settings->setSafetyDepthGuardZoneLineSettings(pen->attributes);
    // The base call comes last, after the controls have been read.
    ZelvoDialog::onOK();
}

// --- UserPlotTransparencyDialog ----------------------------------------------------

const DialogResource& UserPlotTransparencyDialog::dialogTemplate() {
    // Built on the first call and reused, as in the safety depths dialog.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Transparency";
        r.cx = 143;
        r.cy = 49;
        // The Number style keeps typing to digits but sets no upper limit, so onOK still has to
        // check the range.
        r.controls = {
            {IDC_PERCENT_STATIC, ControlKind::Static, 6, 8, 70, 8, "Transparency:"},
            {IDC_PERCENT, ControlKind::Edit, 78, 6, 36, 14, "", kEdit | ControlStyle::Number},
            {IDC_PERCENT_SPIN, ControlKind::UpDown, 114, 6, 10, 14, "", kSpin},
            {IDC_STATIC, ControlKind::Static, 128, 8, 10, 8, "%"},
            {IDOK, ControlKind::DefPushButton, 33, 29, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 87, 29, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

UserPlotTransparencyDialog::UserPlotTransparencyDialog(QWidget* parent) : Dialog(dialogTemplate(), parent) {}

bool UserPlotTransparencyDialog::onInitDialog() {
    Dialog::onInitDialog();
    // Read once and used for both the up-down and the edit, so the two start out equal.
    const int percent = UserPlotSettings::getInstance()->getTransparencyPercent();
    // The limits 0 and 50 are the ones onOK accepts. If only this range were widened, the arrows
    // could reach a percentage that onOK then ignores.
    setUpDown(*this, IDC_PERCENT_SPIN, IDC_PERCENT, 0, 50, percent);
    setItemInt(IDC_PERCENT, percent);
    setLanguageTexts(*this, "str_USERPLOTTRANSPARENCYDLG_TITLE",
                     {{IDC_PERCENT_STATIC, "str_USERPLOTTRANSPARENCYDLG_TRANSPARENCY"}});
    return true;
}

// A text outside 0 to 50 leaves the stored percentage alone, and the base onOK runs all the same:
// after typing 70 over a stored 30, the setting is still 30.
void UserPlotTransparencyDialog::onOK() {
    int percent = 0;
    if (upDownValue(*this, IDC_PERCENT, 0, 50, percent)) UserPlotSettings::getInstance()->setTransparencyPercent(percent);
    Dialog::onOK();
}

// --- VectorLengthDialog ---------------------------------------------------------------

const DialogResource& VectorLengthDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Vectors";
        r.cx = 196;
        r.cy = 177;
        // Each of the three number edits is followed by its up-down, the order that AutoBuddy
        // relies on. The lengths are in minutes; the points are a plain count.
        r.controls = {
            {IDC_VECTOR_GROUP, ControlKind::GroupBox, 6, 6, 184, 66, "Vectors"},
            {IDC_SHOW_VECTORS, ControlKind::CheckBox, 12, 18, 172, 10, "Show vectors", kCheck},
            {IDC_RELATIVE_VECTORS, ControlKind::CheckBox, 12, 30, 172, 10, "Relative vectors", kCheck},
            {IDC_VECTOR_LENGTH_STATIC, ControlKind::Static, 12, 44, 80, 8, "Vector length:"},
            {IDC_VECTOR_LENGTH, ControlKind::Edit, 96, 42, 36, 14, "", kEdit | ControlStyle::Number},
            {IDC_VECTOR_LENGTH_SPIN, ControlKind::UpDown, 132, 42, 10, 14, "", kSpin},
            {IDC_STATIC, ControlKind::Static, 146, 44, 24, 8, "[min]"},
            {IDC_INFINITE, ControlKind::CheckBox, 12, 58, 172, 10, "Infinite vector", kCheck},
            {IDC_HISTORY_GROUP, ControlKind::GroupBox, 6, 76, 184, 76, "Past track"},
            {IDC_HISTORY_OS, ControlKind::CheckBox, 12, 88, 172, 10, "Own ship", kCheck},
            {IDC_HISTORY_ARPA, ControlKind::CheckBox, 12, 100, 172, 10, "ARPA targets", kCheck},
            {IDC_HISTORY_AIS, ControlKind::CheckBox, 12, 112, 172, 10, "AIS targets", kCheck},
            {IDC_HISTORY_LENGTH_STATIC, ControlKind::Static, 12, 128, 80, 8, "Length:"},
            {IDC_HISTORY_LENGTH, ControlKind::Edit, 96, 126, 36, 14, "", kEdit | ControlStyle::Number},
            {IDC_HISTORY_LENGTH_SPIN, ControlKind::UpDown, 132, 126, 10, 14, "", kSpin},
            {IDC_STATIC, ControlKind::Static, 146, 128, 24, 8, "[min]"},
            {IDC_HISTORY_COUNT_STATIC, ControlKind::Static, 12, 140, 80, 8, "Points:"},
            {IDC_HISTORY_COUNT, ControlKind::Edit, 96, 138, 36, 12, "", kEdit | ControlStyle::Number},
            {IDC_HISTORY_COUNT_SPIN, ControlKind::UpDown, 132, 138, 10, 12, "", kSpin},
            {IDOK, ControlKind::DefPushButton, 86, 158, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 140, 158, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

// Only the infinite vector box needs a handler, because it changes what else can be used. The
// other boxes are simply read in onOK.
VectorLengthDialog::VectorLengthDialog(QWidget* parent) : Dialog(dialogTemplate(), parent) {
    connectCommand(IDC_INFINITE, Notify::Clicked, [this] { OnInfinite(); });
}

// Shows the public members, so the caller has to set them before the dialog opens; later changes
// to them would not reach the controls.
bool VectorLengthDialog::onInitDialog() {
    Dialog::onInitDialog();
    setButtonCheck(IDC_SHOW_VECTORS, showVectors);
    setButtonCheck(IDC_RELATIVE_VECTORS, relativeVectors);
    setItemInt(IDC_VECTOR_LENGTH, vectorLength);
    setButtonCheck(IDC_HISTORY_OS, showOwnShipHistory);
    setButtonCheck(IDC_HISTORY_ARPA, showArpaHistory);
    setButtonCheck(IDC_HISTORY_AIS, showAisHistory);
    setItemInt(IDC_HISTORY_LENGTH, historyLength);
    setItemInt(IDC_HISTORY_COUNT, historyCount);
    // These ranges are repeated in onOK. A past track needs at least one point, whereas both
    // lengths may be 0.
    setUpDown(*this, IDC_VECTOR_LENGTH_SPIN, IDC_VECTOR_LENGTH, 0, 60, vectorLength);
    setUpDown(*this, IDC_HISTORY_LENGTH_SPIN, IDC_HISTORY_LENGTH, 0, 60, historyLength);
    setUpDown(*this, IDC_HISTORY_COUNT_SPIN, IDC_HISTORY_COUNT, 1, 25, historyCount);
    // Sets the box and the state of the length field together, so the start does not depend on a
    // click notification. OnInfinite applies the same rule afterwards.
    setButtonCheck(IDC_INFINITE, infiniteVector);
    enableItem(IDC_VECTOR_LENGTH, !infiniteVector);
    enableItem(IDC_VECTOR_LENGTH_SPIN, !infiniteVector);
    // Uses the same key under which onDestroy saves the placement.
    APIUtility::restoreWindowPlacement(window(), PlacementKey, true, false);
    setLanguageTexts(*this, "str_VECTORLENGTHDLG_TITLE",
                     {{IDC_SHOW_VECTORS, "str_VECTORLENGTHDLG_SHOW_VECTORS"},
                      {IDC_RELATIVE_VECTORS, "str_VECTORLENGTHDLG_RELATIVE_VECTORS"},
                      {IDC_VECTOR_LENGTH_STATIC, "str_VECTORLENGTHDLG_VECTOR_LENGTH"},
                      {IDC_INFINITE, "str_VECTORLENGTHDLG_INFINITE_VECTOR"},
                      {IDC_HISTORY_OS, "str_VECTORLENGTHDLG_SHOW_HISTORY_OS"},
                      {IDC_HISTORY_ARPA, "str_VECTORLENGTHDLG_SHOW_HISTORY_ARPA"},
                      {IDC_HISTORY_AIS, "str_VECTORLENGTHDLG_SHOW_HISTORY_AIS"},
                      {IDC_HISTORY_LENGTH_STATIC, "str_VECTORLENGTHDLG_HISTORY_LENGTH"},
                      {IDC_HISTORY_COUNT_STATIC, "str_VECTORLENGTHDLG_HISTORY_COUNT"},
                      {IDC_VECTOR_GROUP, "str_VECTORLENGTHDLG_VECTOR_GRP"},
                      {IDC_HISTORY_GROUP, "str_VECTORLENGTHDLG_HISTORY_GRP"}});
    return true;
}

// Changes infiniteVector on the click itself, while the other members wait for onOK. The caller
// should therefore take over the members only after the dialog was closed with OK.
void VectorLengthDialog::OnInfinite() {
    infiniteVector = buttonCheck(IDC_INFINITE) == 1;
    enableItem(IDC_VECTOR_LENGTH, !infiniteVector);
    enableItem(IDC_VECTOR_LENGTH_SPIN, !infiniteVector);
}

// Accepts all three numbers or none. They are read into locals first, so with a length of 10, a
// history of 10 and 30 points the third check fails and vectorLength and historyLength keep their
// old values.
void VectorLengthDialog::onOK() {
    int length = vectorLength;
    int history = historyLength;
    int count = historyCount;
    // The checks stop at the first field that fails. The vector length is checked even while the
    // infinite vector is ticked and its edit is grey. Returning here leaves out the base onOK.
    if (!exchangeInt(*this, IDC_VECTOR_LENGTH, 0, 60, length) || !exchangeInt(*this, IDC_HISTORY_LENGTH, 0, 60, history) ||
        !exchangeInt(*this, IDC_HISTORY_COUNT, 1, 25, count))
        return;
    vectorLength = length;
    historyLength = history;
    historyCount = count;
    showVectors = buttonCheck(IDC_SHOW_VECTORS) == 1;
    relativeVectors = buttonCheck(IDC_RELATIVE_VECTORS) == 1;
    infiniteVector = buttonCheck(IDC_INFINITE) == 1;
    showOwnShipHistory = buttonCheck(IDC_HISTORY_OS) == 1;
    showArpaHistory = buttonCheck(IDC_HISTORY_ARPA) == 1;
    showAisHistory = buttonCheck(IDC_HISTORY_AIS) == 1;
    Dialog::onOK();
}

// Saving here instead of in onOK makes the stored placement independent of whether the entries
// were accepted. Without a window there is nothing to save.
void VectorLengthDialog::onDestroy() {
    if (window()) APIUtility::saveWindowPlacement(window(), PlacementKey);
}

// --- ScreenDimensionsDialog -----------------------------------------------------------

namespace {
// Screen diagonals in inches. A row's index in the drop-down is also the index in this array, so
// the rows are added in this order and the list must stay unsorted. The loop and the bounds check
// follow the array's size, so a further value needs no other change.
const int kDiagonals[] = {12, 15, 17, 19, 21, 24};
}

const DialogResource& ScreenDimensionsDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Screen Dimensions";
        r.cx = 142;
        r.cy = 89;
        // The height of 80 for the drop-down covers its opened list, as Win32 templates count it;
        // the closed field is lower.
        r.controls = {
            {IDC_WIDTH_STATIC, ControlKind::Static, 6, 8, 54, 8, "Width:"},
            {IDC_WIDTH, ControlKind::Edit, 62, 6, 44, 14, "", kEdit | ControlStyle::Number},
            {IDC_STATIC, ControlKind::Static, 110, 8, 26, 8, "[mm]"},
            {IDC_HEIGHT_STATIC, ControlKind::Static, 6, 26, 54, 8, "Height:"},
            {IDC_HEIGHT, ControlKind::Edit, 62, 24, 44, 14, "", kEdit | ControlStyle::Number},
            {IDC_STATIC, ControlKind::Static, 110, 26, 26, 8, "[mm]"},
            {IDC_DIAGONAL_STATIC, ControlKind::Static, 6, 44, 54, 8, "Diagonal:"},
            {IDC_DIAGONAL, ControlKind::DropDownList, 62, 42, 44, 80, "", ControlStyle::TabStop},
            {IDC_STATIC, ControlKind::Static, 110, 44, 26, 8, "[inch]"},
            {IDOK, ControlKind::DefPushButton, 32, 69, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 86, 69, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

// Links the diagonal and the two sizes in both directions: choosing a diagonal fills in width and
// height, and editing either of them clears the diagonal.
ScreenDimensionsDialog::ScreenDimensionsDialog(QWidget* parent) : Dialog(dialogTemplate(), parent) {
    connectCommand(IDC_DIAGONAL, Notify::SelChange, [this] { OnDiagonalChosen(); });
    for (const int id : {IDC_WIDTH, IDC_HEIGHT})
        connectCommand(id, Notify::Change, [this] {
            // A size typed by hand need not belong to a listed diagonal, so the selection is
            // removed (-1). While the code itself fills the edits, the flag holds this back;
            // otherwise choosing 19 would clear the 19 again at once.
            if (!m_settingSize) lists::setCurSel(item(IDC_DIAGONAL), -1);
        });
}

bool ScreenDimensionsDialog::onInitDialog() {
    Dialog::onInitDialog();
    centerWindow();
    setLanguageTexts(*this, "str_SCREENDIMENSIONSDLG_TITLE",
                     {{IDC_WIDTH_STATIC, "str_SCREENDIMENSIONSDLG_WIDTH"},
                      {IDC_HEIGHT_STATIC, "str_SCREENDIMENSIONSDLG_HEIGHT"},
                      {IDC_DIAGONAL_STATIC, "str_SCREENDIMENSIONSDLG_DIAGONAL"}});
    // No diagonal is selected at the start, since the members hold only width and height.
    for (const int diagonal : kDiagonals) lists::addString(item(IDC_DIAGONAL), std::to_string(diagonal));
    // The flag has to be set around both calls, because setting the text can raise the same change
    // notification as typing.
    m_settingSize = true;
    setItemInt(IDC_WIDTH, width);
    setItemInt(IDC_HEIGHT, height);
    m_settingSize = false;
    return true;
}

// Turns the chosen diagonal into width and height in millimetres. Nothing reaches the members
// until onOK.
void ScreenDimensionsDialog::OnDiagonalChosen() {
    const int index = lists::curSel(item(IDC_DIAGONAL));
    // Covers an empty selection, whose index is negative, and keeps the array access within
    // bounds.
    if (index < 0 || index >= static_cast<int>(std::size(kDiagonals))) return;
    const double inches = kDiagonals[index];
    m_settingSize = true;
    // Assumes a 4:3 screen, whose sides are 0.8 and 0.6 of the diagonal (0.64 + 0.36 = 1). 15
    // inches are 381 mm, giving 304.8 and 228.6, which the casts cut to 304 and 228.
    setItemInt(IDC_WIDTH, static_cast<int>(inches * 25.4 * 0.8));
    setItemInt(IDC_HEIGHT, static_cast<int>(inches * 25.4 * 0.6));
    m_settingSize = false;
}

void ScreenDimensionsDialog::onOK() {
    int newWidth = width;
    int newHeight = height;
    // Both sizes must lie between 10 and 10000 mm before either member changes. The default of 0
    // is outside that range, so it cannot be confirmed unchanged. The diagonal is not stored.
    if (!exchangeInt(*this, IDC_WIDTH, 10, 10000, newWidth) || !exchangeInt(*this, IDC_HEIGHT, 10, 10000, newHeight)) return;
    width = newWidth;
    height = newHeight;
    Dialog::onOK();
}
