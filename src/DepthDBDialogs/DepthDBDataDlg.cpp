/*
 * Lets the user correct or delete one sounding that the caller has already looked up. The
 * constructor keeps a copy of the record and its file offset, and initialisation fills the fields
 * from the copy. Update and Delete both go to the depth database by offset alone, so the offset
 * must still name that record when the button is pressed. Both end with IDOK, which tells the
 * caller that the database was asked to change something.
 */
#include "DepthDBDialogs/DepthDBDataDlg.h"

#include "DepthDB/DepthDB.h"
#include "DepthDBDialogs/DepthDialogTexts.h"
#include "FastPlot/UserPlotSettings.h"
#include "Utility/StringUtility.h"
#include "Vector2D/Units.h"
#include "ZelvoDialog/CNumEdit.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"

using namespace zelvo::platform;
using namespace depthdialogs;

const DialogResource& DepthDBDataDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Depth";
        r.cx = 186;
        r.cy = 84;
        const unsigned readOnly = ControlStyle::Border | ControlStyle::ReadOnly | ControlStyle::AutoHScroll;
        const unsigned button = ControlStyle::TabStop;
        // The depth field is a Custom control that the constructor turns into a number edit.
        // Update starts disabled and waits for the first change.
        r.controls = {
            {IDC_DEPTH_LABEL, ControlKind::Static, 7, 9, 56, 8, "Depth:"},
            {IDC_DEPTH, ControlKind::Custom, 66, 7, 60, 12, "",
             ControlStyle::Border | ControlStyle::AutoHScroll | ControlStyle::TabStop},
            {IDC_UNIT, ControlKind::Static, 130, 9, 40, 8, "[m]"},
            {IDC_TYPE_LABEL, ControlKind::Static, 7, 25, 56, 8, "Type:"},
            {IDC_TYPE, ControlKind::Edit, 66, 23, 60, 12, "", readOnly},
            {IDC_POSITION_LABEL, ControlKind::Static, 7, 41, 56, 8, "Position:"},
            {IDC_LATITUDE, ControlKind::Edit, 66, 39, 55, 12, "", readOnly},
            {IDC_LONGITUDE, ControlKind::Edit, 124, 39, 55, 12, "", readOnly},
            {IDC_DELETE, ControlKind::PushButton, 7, 63, 50, 14, "Delete", button},
            {IDOK, ControlKind::DefPushButton, 75, 63, 50, 14, "Update", button | ControlStyle::Disabled},
            {IDCANCEL, ControlKind::PushButton, 129, 63, 50, 14, "Cancel", button},
        };
        return r;
    }();
    return resource;
}

DepthDBDataDlg::DepthDBDataDlg(QWidget* parent, const DepthRecord& sounding, std::int32_t fileOffset)
    : Dialog(dialogTemplate(), parent), record(sounding), offset(fileOffset) {
    // The control is replaced before the change handler is connected to its id.
    subclassControl<CNumEdit>(IDC_DEPTH);
    connectCommand(IDC_DEPTH, Notify::Change, [this] {
        // Filling the field in onInitDialog can report a change too; the flag keeps Update
        // disabled until the user makes one.
        if (!initialising) enableItem(IDOK, true);
    });
    connectCommand(IDC_DELETE, Notify::Clicked, [this] { deleteSounding(); });
}

bool DepthDBDataDlg::onInitDialog() {
    Dialog::onInitDialog();
    setCaption(text("str_DEPTHDATADLG_TITLE"));
    setItemText(IDC_DEPTH_LABEL, text("str_DEPTHDATADLG_DEPTH_STATIC"));
    // Kept exactly as shown, since onOK compares texts, not numbers.
    initialText = UserPlotSettings::formatDepthText(record.depth, false);
    setItemText(IDC_DEPTH, initialText);
    setItemText(IDC_UNIT, depthUnitName());
    setItemText(IDC_TYPE_LABEL, text("str_DEPTHDATADLG_DEPTHTYPE_STATIC"));
    setItemText(IDC_TYPE, depthSourceName(record.type));
    setItemText(IDC_POSITION_LABEL, text("str_DEPTHDATADLG_POSITION_STATIC"));
    setItemText(IDC_LATITUDE, latitudeText(record.latitude));
    setItemText(IDC_LONGITUDE, longitudeText(record.longitude));
    setItemText(IDC_DELETE, text("str_DEPTHDATADLG_DELETE_BUTTON"));
    setItemText(IDOK, text("str_DEPTHDATADLG_UPDATE_BUTTON"));
    setItemText(IDCANCEL, text("str_DEPTHDATADLG_CANCEL_BUTTON"));
    // Cleared only after the depth text has been set; from here on a change counts as the user's.
    initialising = false;
    return true;
}

void DepthDBDataDlg::onOK() {
    const std::string typed = itemText(IDC_DEPTH);
    // An edit that was undone ends as a cancel. This also keeps the formatted text from being
    // converted back and stored as a slightly different depth.
    if (typed == initialText) {
        endDialog(IDCANCEL);
        return;
    }
    // Typed in the display unit, stored in metres.
    double value = 0.0;
    const bool number = stringToDouble(typed, value);
    const double metres = distanceToMetres(value, UserPlotSettings::getDepthDisplayUnit());
    // The range is tested in metres, after the conversion, so it is the same for each display
    // unit. When the text is no number, the first test decides and the converted value is not
    // used.
    if (!number || !isDepthInRange(metres)) {
        // A number out of range is told its limits, in the unit it was typed in.
        const std::string limit = UserPlotSettings::formatDepthText(DeletedDepth, true);
        messageBox(number ? fillTextPlaceholders(text("str_DEPTHDATADLG_DEPTH_OUT_OF_RANGE"), {limit, limit})
                          : text("str_DEPTHDATADLG_INVALID_DEPTH"),
                   text("str_ERROR_MSG_TITLE"), MB_OK | MB_ICONERROR | MB_TASKMODAL);
        // The dialog stays open with the typed text, so that it can be corrected.
        return;
    }
    {
        // The block ends the wait cursor before the dialog closes.
        const WaitCursor wait;
        DepthDB::getInstance()->updateDepth(offset, metres);
    }
    endDialog(IDOK);
}

void DepthDBDataDlg::deleteSounding() {
    // The second button, No, is the default, so pressing Enter at once deletes nothing. No and
    // Cancel both return to the open dialog.
    const int answer = messageBox(text("str_DEPTHDATADLG_DELETE_WARNING"), text("str_WARNING_MSG_TITLE"),
                                  MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2 | MB_TASKMODAL);
    if (answer != IDYES) return;
    {
        const WaitCursor wait;
        // The call takes a list of offsets; here it holds the one sounding. Text typed in the
        // depth field plays no part.
        DepthDB::getInstance()->deleteDepths(std::vector<std::int32_t>{offset});
    }
    endDialog(IDOK);
}
