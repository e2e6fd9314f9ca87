/*
 * Implements four small modal dialogs that share one pattern: a template built once, an init step
 * that fills the controls, and an OK step that checks or collects them before calling the base
 * class. They differ in where the result goes. The destination and event-mark dialogs write to the
 * settings stores, course and speed stay in public members for the caller, and the mouse dialog
 * does both: buttons in members, wheel options in members and store. Values reach a store only in
 * the OK steps.
 */
#include "SetupDialogs/NavigationSetupDialogs.h"

#include "FastPlot/UserPlotSettings.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "PointSettingsDialog/PointOffsetDialog.h"
#include "Utility/StringUtility.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "ZelvoDialog/PenSettingsSubDlg.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/Controls.h"

#include <QDialog>
#include <memory>

using namespace zelvo::platform;

// --- DestinationSetupDialog -----------------------------------------------------------

const DialogResource& DestinationSetupDialog::dialogTemplate() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The IDC_PEN frame is only a placeholder: onInitDialog embeds the pen settings there.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Destination";
        r.cx = 192;
        r.cy = 97;
        r.fontName = "MS Shell Dlg";
        r.controls = {
            {IDC_GROUP, ControlKind::GroupBox, 6, 6, 180, 66, "Settings"},
            {IDC_SHOW_LINE, ControlKind::CheckBox, 12, 18, 168, 10, "Show line", ControlStyle::TabStop},
            {IDC_PEN, ControlKind::Frame, 12, 30, 168, 38, ""},
            {IDOK, ControlKind::DefPushButton, 82, 77, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 136, 77, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

// The number is not checked here. Outside 1..4, onInitDialog shows the pen of the first line and
// onOK leaves the pens as they are, but the number still goes unchanged to the show-line getter
// and setter.
DestinationSetupDialog::DestinationSetupDialog(int number, QWidget* parent)
    : ZelvoDialog(dialogTemplate(), parent), m_number(number) {}

bool DestinationSetupDialog::onInitDialog() {
    ZelvoDialog::onInitDialog();
    StaticMovingObjectSettings* settings = StaticMovingObjectSettings::getInstance();
    setButtonCheck(IDC_SHOW_LINE, settings->getShowDestinationLine(m_number) ? 1 : 0);
    // Destinations count from 1, the attribute array from 0: destination 3 uses entry 2.
    // Destination 1 and any number out of range end at entry 0.
    const int line = (m_number >= 2 && m_number <= 4) ? m_number - 1 : 0;
    std::unique_ptr<ZelvoSubDialog> sub = std::make_unique<PenSettingsSubDlg>();
    // Taken before the owner is handed to embedSubDialog, so the sub-dialog can be reached
    // afterwards whichever object then holds it. It is used only if the embedding succeeded.
    auto* pen = static_cast<PenSettingsSubDlg*>(sub.get());
    if (embedSubDialog(sub, IDC_PEN)) {
        pen->window()->show();
        pen->setLineAttributes(settings->getOwnShipSettings().destinationlineAttributes[static_cast<std::size_t>(line)]);
    }
    // The title carries the destination number, so it is set here and setLanguageTexts gets a null
    // title key.
    setCaption(languageTextWithNumber("str_DESTINATIONSETUPDLG_TITLE", m_number));
    setLanguageTexts(*this, nullptr,
                     {{IDC_GROUP, "str_DESTINATIONSETUPDLG_SETTINGS"}, {IDC_SHOW_LINE, "str_DESTINATIONSETUPDLG_SHOWLINE"}});
    return true;
}

void DestinationSetupDialog::onOK() {
    StaticMovingObjectSettings* settings = StaticMovingObjectSettings::getInstance();
    settings->setShowDestinationLine(m_number, buttonCheck(IDC_SHOW_LINE) == 1);
    // Works on a copy of the whole own-ship settings and changes one pen in it, so writing it back
    // keeps the other lines and all remaining values.
    MovingObjectSettings ownShip = settings->getOwnShipSettings();
    // The sub-dialog is missing if the embedding failed; the old pen is then written back
    // unchanged. The range test guards the array index: destination 4 is entry 3, the last one
    // used.
    if (auto* pen = findSubDialogAs<PenSettingsSubDlg>(IDC_PEN); pen && m_number >= 1 && m_number <= 4)
        ownShip.destinationlineAttributes[static_cast<std::size_t>(m_number - 1)] = pen->attributes;
    settings->setOwnShipSettings(ownShip);
    ZelvoDialog::onOK();
}

// --- EventMarkSetupDlg ------------------------------------------------------------------

const DialogResource& EventMarkSetupDlg::dialogTemplate() {
    // The symbol and colour buttons are owner-drawn and have no caption; what they show comes from
    // onDrawItem.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Event Mark";
        r.cx = 124;
        r.cy = 90;
        r.fontName = "MS Shell Dlg";
        r.controls = {
            {IDC_SYMBOL, ControlKind::PushButton, 37, 4, 50, 48, "", ControlStyle::OwnerDraw | ControlStyle::TabStop},
            {IDC_COLOR, ControlKind::PushButton, 37, 54, 50, 14, "", ControlStyle::OwnerDraw | ControlStyle::TabStop},
            {IDC_STATIC, ControlKind::HorizontalLine, 6, 71, 112, 1, ""},
            {IDOK, ControlKind::DefPushButton, 14, 74, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 68, 74, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

EventMarkSetupDlg::EventMarkSetupDlg(QWidget* parent) : Dialog(dialogTemplate(), parent) {
    connectCommand(IDC_SYMBOL, Notify::Clicked, [this] { OnSymbol(); });
    connectCommand(IDC_COLOR, Notify::Clicked, [this] { OnColor(); });
}

// Replaces the members' initial values with the stored ones, so anything a caller put into symbol
// or color before the run is lost. From here on the members are the working copy that the buttons
// paint and the choosers change.
bool EventMarkSetupDlg::onInitDialog() {
    Dialog::onInitDialog();
    symbol = UserPlotSettings::getEventMarkSymbol();
    color = UserPlotSettings::getEventMarkColor();
    setLanguageTexts(*this, "str_EVENTMARKSETUPDLG_TITLE", {});
    return true;
}

// The symbol button is painted in the current colour too, which is why OnColor has to refresh both
// buttons.
void EventMarkSetupDlg::onDrawItem(DrawItemInfo& info) {
    if (info.controlId == IDC_SYMBOL) drawSymbolColorButton(info, symbol, color);
    else if (info.controlId == IDC_COLOR) drawColorButton(info, color);
}

void EventMarkSetupDlg::OnSymbol() {
    ColorRGBA preset;
    preset.setColorRef(color);
    // A COLORREF has no alpha part, so full opacity is set separately for the chooser's preset.
    preset.alpha = 255;
    PointOffsetDialog chooser(true, window());
    chooser.setSymbol(symbol, preset);
    // Any other way out of the chooser keeps the previous symbol.
    if (chooser.doModal() == IDOK) symbol = chooser.getSelectedSymbol();
    if (QWidget* button = item(IDC_SYMBOL)) button->update();
}

void EventMarkSetupDlg::OnColor() {
    // The colour dialog works on a copy, so color changes only after a confirmed choice.
    COLORREF chosen = color;
    if (!chooseColor(window(), chosen)) return;
    color = chosen;
    if (window()) window()->update();
    for (const int id : {IDC_SYMBOL, IDC_COLOR})
        if (QWidget* button = item(id)) button->update();
}

// The one place where the working copy reaches the settings; leaving the dialog without OK keeps
// the stored symbol and colour.
void EventMarkSetupDlg::onOK() {
    UserPlotSettings::setEventMarkSymbol(symbol);
    UserPlotSettings::setEventMarkColor(color);
    Dialog::onOK();
}

// --- CourseSpeedInputDialog ----------------------------------------------------------------

const DialogResource& CourseSpeedInputDialog::dialogTemplate() {
    // Both edits share one style set. They accept any characters, so the number check is left to
    // onOK.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Course / Speed";
        r.cx = 184;
        r.cy = 42;
        const unsigned edit = ControlStyle::Border | ControlStyle::AutoHScroll | ControlStyle::TabStop;
        r.controls = {
            {IDC_COURSE_STATIC, ControlKind::Static, 6, 8, 60, 8, "Course:"},
            {IDC_COURSE, ControlKind::Edit, 68, 6, 56, 12, "", edit},
            {IDC_SPEED_STATIC, ControlKind::Static, 6, 24, 60, 8, "Speed:"},
            {IDC_SPEED, ControlKind::Edit, 68, 22, 56, 12, "", edit},
            {IDOK, ControlKind::DefPushButton, 128, 6, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 128, 22, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

CourseSpeedInputDialog::CourseSpeedInputDialog(QWidget* parent) : Dialog(dialogTemplate(), parent) {}

bool CourseSpeedInputDialog::onInitDialog() {
    Dialog::onInitDialog();
    // The fields start from the members, so the caller has to set course and speed before running
    // the dialog.
    setItemText(IDC_COURSE, formatDouble(course, 1, 0, ' '));
    setItemText(IDC_SPEED, formatDouble(speed, 1, 0, ' '));
    setLanguageTexts(*this, "str_COURSESPEEDINPUTDLG_TITLE",
                     {{IDC_COURSE_STATIC, "str_COURSESPEEDINPUTDLG_COURSE"}, {IDC_SPEED_STATIC, "str_COURSESPEEDINPUTDLG_SPEED"}});
    APIUtility::restoreWindowPlacement(window(), PlacementKey, true, true);
    return true;
}

void CourseSpeedInputDialog::onOK() {
    // Parsed into locals first: if either entry is refused, neither member changes, even when the
    // other entry was good.
    double newCourse = 0.0;
    double newSpeed = 0.0;
    // Both ends are allowed and nothing is wrapped: 360 is stored as 360, not as 0, while 360.5
    // and -1 are refused.
    const bool courseOk = textToDouble(itemText(IDC_COURSE).c_str(), newCourse) && newCourse >= 0.0 && newCourse <= 360.0;
    const bool speedOk = textToDouble(itemText(IDC_SPEED).c_str(), newSpeed) && newSpeed >= 0.0;
    if (!courseOk || !speedOk) {
        showErrorBox(window(), "str_COURSESPEEDINPUTDLG_INVALID");
        // With both entries wrong the focus goes to the course first. Returning without the base
        // call leaves the dialog open for a correction.
        setFocusTo(courseOk ? IDC_SPEED : IDC_COURSE);
        return;
    }
    course = newCourse;
    speed = newSpeed;
    Dialog::onOK();
}

// Uses the same key as the restore in onInitDialog; the two must stay in step or the position is
// no longer found.
void CourseSpeedInputDialog::onDestroy() {
    if (window()) APIUtility::saveWindowPlacement(window(), PlacementKey);
}

// --- MouseMappingDialog ---------------------------------------------------------------------

const DialogResource& MouseMappingDialog::dialogTemplate() {
    // The lists are 60 high although their group ends at 48: as in Windows templates, the height
    // of a drop-down list includes its opened part.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Mouse Buttons";
        r.cx = 178;
        r.cy = 108;
        const unsigned list = ControlStyle::TabStop;
        r.controls = {
            {IDC_BUTTON_GROUP, ControlKind::GroupBox, 6, 4, 166, 44, "Buttons"},
            {IDC_LEFT_STATIC, ControlKind::Static, 12, 16, 48, 8, "Left:"},
            {IDC_MIDDLE_STATIC, ControlKind::Static, 64, 16, 48, 8, "Middle:"},
            {IDC_RIGHT_STATIC, ControlKind::Static, 116, 16, 48, 8, "Right:"},
            {IDC_LEFT, ControlKind::DropDownList, 12, 28, 48, 60, "", list},
            {IDC_MIDDLE, ControlKind::DropDownList, 64, 28, 48, 60, "", list},
            {IDC_RIGHT, ControlKind::DropDownList, 116, 28, 48, 60, "", list},
            {IDC_WHEEL_GROUP, ControlKind::GroupBox, 6, 52, 166, 34, "Wheel"},
            {IDC_ZOOM_AT_MOUSE, ControlKind::CheckBox, 12, 62, 154, 10, "Zoom about the mouse", ControlStyle::TabStop},
            {IDC_INVERSE_ZOOM, ControlKind::CheckBox, 12, 74, 154, 10, "Inverse zoom", ControlStyle::TabStop},
            {IDOK, ControlKind::DefPushButton, 68, 90, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 122, 90, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

// The wheel options come from the store at construction, so they are valid before the dialog runs.
// The three button members keep their defaults, and the caller may overwrite them before the run.
MouseMappingDialog::MouseMappingDialog(QWidget* parent)
    : Dialog(dialogTemplate(), parent), wheelZoomAtMouse(KernalSettings::getInstance()->getMouseWheelGoogleZoom()),
      wheelInverseZoom(KernalSettings::getInstance()->getMouseWheelInverseZoom()) {}

bool MouseMappingDialog::onInitDialog() {
    Dialog::onInitDialog();
    // The two arrays run in parallel: entry i of members is shown in the list with entry i of ids.
    const int members[] = {leftButton, middleButton, rightButton};
    const int ids[] = {IDC_LEFT, IDC_MIDDLE, IDC_RIGHT};
    for (int i = 0; i < 3; ++i) {
        QWidget* list = item(ids[i]);
        // The order of these texts is the encoding: position 0 is left, 1 middle, 2 right, and
        // onOK stores the selected position directly. Reordering them would change what a saved
        // choice means.
        for (const char* key : {"str_MOUSEMAPPINGDLG_LEFT", "str_MOUSEMAPPINGDLG_MIDDLE", "str_MOUSEMAPPINGDLG_RIGHT"})
            lists::addString(list, languageText(key));
        // A value other than 1 or 2 selects left. With the defaults the middle button's list shows
        // the third entry and the right button's list the second.
        lists::setCurSel(list, (members[i] == 1 || members[i] == 2) ? members[i] : 0);
    }
    setButtonCheck(IDC_ZOOM_AT_MOUSE, wheelZoomAtMouse ? 1 : 0);
    setButtonCheck(IDC_INVERSE_ZOOM, wheelInverseZoom ? 1 : 0);
    APIUtility::restoreWindowPlacement(window(), PlacementKey, true, false);
    setLanguageTexts(*this, "str_MOUSEMAPPINGDLG_TITLE",
                     {{IDC_BUTTON_GROUP, "str_MOUSEMAPPINGDLG_BUT_GB"},
                      {IDC_LEFT_STATIC, "str_MOUSEMAPPINGDLG_LBUT"},
                      {IDC_MIDDLE_STATIC, "str_MOUSEMAPPINGDLG_MBUT"},
                      {IDC_RIGHT_STATIC, "str_MOUSEMAPPINGDLG_RBUT"},
                      {IDC_WHEEL_GROUP, "str_MOUSEMAPPINGDLG_WHEEL_GB"},
                      {IDC_ZOOM_AT_MOUSE, "str_MOUSEMAPPINGDLG_GOOGLE_ZOOM"},
                      {IDC_INVERSE_ZOOM, "str_MOUSEMAPPINGDLG_INVERSE_ZOOM"}});
    return true;
}

void MouseMappingDialog::onOK() {
    const int left = lists::curSel(item(IDC_LEFT));
    const int middle = lists::curSel(item(IDC_MIDDLE));
    const int right = lists::curSel(item(IDC_RIGHT));
    // Two physical buttons may not act as the same logical one, since another logical button would
    // then be out of reach. Left 0, middle 2, right 2 is refused; 0, 2, 1 passes. The members are
    // still unchanged at this point.
    if (left == middle || left == right || middle == right) {
        showErrorBox(window(), "str_MOUSEMAPPINGDLG_ERROR");
        return;
    }
    leftButton = left;
    middleButton = middle;
    rightButton = right;
    wheelZoomAtMouse = buttonCheck(IDC_ZOOM_AT_MOUSE) == 1;
    wheelInverseZoom = buttonCheck(IDC_INVERSE_ZOOM) == 1;
    // Only the wheel options are stored here; the caller reads the button mapping from the members
    // after the run.
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setMouseWheelGoogleZoom(wheelZoomAtMouse);
    settings->setMouseWheelInverseZoom(wheelInverseZoom);
    Dialog::onOK();
}

void MouseMappingDialog::onDestroy() {
    if (window()) APIUtility::saveWindowPlacement(window(), PlacementKey);
}
