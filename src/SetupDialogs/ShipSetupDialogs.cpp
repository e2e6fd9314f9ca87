/*
 * Runs two setup dialogs, one for the own ship's symbol, dimensions and lines, one for the
 * symbols, tracking and labels of ARPA and AIS targets. In both, setSettings copies a record into
 * m_record before the dialog opens, onInitDialog fills the controls from it, onOK reads the
 * controls back, and getSettings then builds a new record. Radio buttons, colours, fonts and some
 * check boxes change the members at the click, the other fields at OK. Blinking, tracking
 * switches, time-outs, cursor and distance limit bypass the record and live in the KernalSettings
 * and StaticMovingObjectSettings singletons.
 */
#include "SetupDialogs/ShipSetupDialogs.h"

#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "platform/dialogs/FontDialog.h"
#include "Utility/StringUtility.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "ZelvoDialog/CNumEdit.h"
#include "ZelvoDialog/CNumSpinCtrl.h"
#include "SetupDialogs/UpDownFields.h"
#include "ZelvoDialog/IntegerExchange.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "ZelvoDialog/PenSettingsSubDlg.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/Controls.h"
#include "platform/dialogs/UpDownControl.h"

#include <QDialog>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace zelvo::platform;

namespace {

// Shared by the edits of both dialogs. The Number style is added per field and not here, because
// it would keep out the decimal point and the minus sign that the metre fields need.
const unsigned kShipEdit = ControlStyle::Border | ControlStyle::AutoHScroll | ControlStyle::TabStop;
// For whole numbers only. As with Win32 up-down controls, AutoBuddy joins the arrows to the
// control created just before them, so in each template the edit must come directly ahead of its
// arrows. SetBuddyInt lets the arrows write their position into that edit.
const unsigned kShipSpin = ControlStyle::AutoBuddy | ControlStyle::SetBuddyInt;
const unsigned kShipCheck = ControlStyle::TabStop;

// A label, an edit and its up-down arrows in one row.
void addField(std::vector<ControlResource>& controls, int labelId, int editId, int spinId, int x, int y,
              const char* label, bool wholeNumber = false) {
    // The label sits 2 units lower than the edit so that its text lines up with the text inside
    // the border. A row is 138 units wide: with x = 196 the label starts at 196, the edit at 284
    // and the arrows at 324, ending at 334.
    controls.push_back({labelId, ControlKind::Static, x, y + 2, 86, 8, label});
    controls.push_back({editId, ControlKind::Edit, x + 88, y, 40, 12, "", kShipEdit | (wholeNumber ? ControlStyle::Number : 0u)});
    // Whole numbers step in the arrows themselves; the others in their numeric edit.
    controls.push_back({spinId, ControlKind::UpDown, x + 128, y, 10, 12, "", wholeNumber ? kShipSpin : 0u});
}

// Puts a pen editor where the placeholder frame is and loads it with the given line attributes.
// The returned pointer is not an owning one; it is null when embedding fails. The dialogs here
// ignore the result, since penAttributes looks the editor up again by the same placeholder id.
PenSettingsSubDlg* embedPen(ZelvoDialog& dialog, int placeholder, const UserLineAttributes& attributes) {
    std::unique_ptr<ZelvoSubDialog> sub = std::make_unique<PenSettingsSubDlg>();
    // Taken before the call below, which gets the unique_ptr itself and may empty it; afterwards
    // sub can no longer be relied on to reach the editor.
    auto* pen = static_cast<PenSettingsSubDlg*>(sub.get());
    if (!dialog.embedSubDialog(sub, placeholder)) return nullptr;
    pen->window()->show();
    pen->setLineAttributes(attributes);
    return pen;
}

// The counterpart of embedPen for OK. If no pen editor is found at the placeholder, the fallback
// comes back, and as the callers pass the present value, the setting then stays as it was.
UserLineAttributes penAttributes(const ZelvoDialog& dialog, int placeholder, const UserLineAttributes& fallback) {
    const auto* pen = dialog.findSubDialogAs<PenSettingsSubDlg>(placeholder);
    return pen ? pen->attributes : fallback;
}

// A numeric field with its arrows: value, range and step.
void setNumber(Dialog& dialog, int editId, int spinId, double value, float lower, float upper, float step) {
    // Works only on arrows that the constructor subclassed as CNumSpinCtrl; for others the field
    // is left alone. The edit is attached and the limits are set before the number goes in, so the
    // value arrives at a complete control. The number is narrowed to float, which keeps about
    // seven significant digits.
    auto* spin = dialog.itemAs<CNumSpinCtrl>(spinId);
    if (!spin) return;
    spin->setBuddyEdit(dialog.item(editId));
    spin->setLimits(lower, upper);
    spin->setStep(step);
    spin->setNumber(static_cast<float>(value));
}

// The fallback stands in for a control that is absent or not a CNumEdit. It does not judge the
// text: what an existing edit returns is taken as it is.
double numberOf(const Dialog& dialog, int editId, double fallback) {
    const auto* edit = dialog.itemAs<CNumEdit>(editId);
    return edit ? edit->getNumber() : fallback;
}


// Works on a copy, so a cancelled colour box leaves the caller's colour untouched and returns
// false. The repaint is requested after the new colour is stored, because the owner-drawn buttons
// take their colour from the record when they are painted.
bool pickColor(Dialog& dialog, COLORREF& colour) {
    COLORREF chosen = colour;
    if (!chooseColor(dialog.window(), chosen)) return false;
    colour = chosen;
    if (dialog.window()) dialog.window()->update();
    return true;
}

} // namespace

// --- OwnShipSetupDialog ----------------------------------------------------------------

namespace {
// The numeric fields: edit, arrows, range and step, and the record field.
struct NumberField {
    int edit;
    int spin;
    float lower;
    float upper;
    float step;
    // A pointer to a member of the record. It lets one loop fill, read or copy every row of the
    // table, so a further decimal field needs a row here and its controls in the template, but no
    // code of its own in those loops.
    double MovingObjectSettings::*field;
};

// The antenna fields are bound to the offsets their labels name: X to "gps x
// offset", Y to "gps y offset".
const NumberField kOwnShipNumbers[] = {
    {OwnShipSetupDialog::IDC_FREEBOARD, OwnShipSetupDialog::IDC_FREEBOARD_SPIN, 0.1f, 50.0f, 0.1f, &MovingObjectSettings::freeboard},
    {OwnShipSetupDialog::IDC_LENGTH, OwnShipSetupDialog::IDC_LENGTH_SPIN, 5.0f, 500.0f, 0.1f, &MovingObjectSettings::length},
    {OwnShipSetupDialog::IDC_WIDTH, OwnShipSetupDialog::IDC_WIDTH_SPIN, 2.0f, 100.0f, 0.1f, &MovingObjectSettings::width},
    {OwnShipSetupDialog::IDC_DRAFT_AFT, OwnShipSetupDialog::IDC_DRAFT_AFT_SPIN, 0.0f, 50.0f, 0.01f, &MovingObjectSettings::draftAft},
    {OwnShipSetupDialog::IDC_DRAFT_FORE, OwnShipSetupDialog::IDC_DRAFT_FORE_SPIN, 0.0f, 50.0f, 0.01f, &MovingObjectSettings::draftFore},
    {OwnShipSetupDialog::IDC_GPS_X, OwnShipSetupDialog::IDC_GPS_X_SPIN, -500.0f, 500.0f, 0.1f, &MovingObjectSettings::gpsXOffset},
    {OwnShipSetupDialog::IDC_GPS_Y, OwnShipSetupDialog::IDC_GPS_Y_SPIN, -500.0f, 500.0f, 0.1f, &MovingObjectSettings::gpsYOffset},
    {OwnShipSetupDialog::IDC_TD_KEEL, OwnShipSetupDialog::IDC_TD_KEEL_SPIN, 0.0f, 50.0f, 0.01f, &MovingObjectSettings::transducerToKeel},
    {OwnShipSetupDialog::IDC_DRAFT_TD, OwnShipSetupDialog::IDC_DRAFT_TD_SPIN, 0.0f, 50.0f, 0.01f, &MovingObjectSettings::draftAtTransducer},
};
} // namespace

// The template is built by the lambda on the first call and kept in a static, so later calls
// return the same object and the reference stays valid for the rest of the program.
const DialogResource& OwnShipSetupDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Own Ship";
        r.cx = 556;
        r.cy = 234;
        auto& c = r.controls;
        // Symbol.
        c.push_back({IDC_SYMBOL_GROUP, ControlKind::GroupBox, 6, 4, 178, 136, "Symbol"});
        c.push_back({IDC_BLINK, ControlKind::CheckBox, 12, 16, 160, 10, "Blink", kShipCheck});
        c.push_back({IDC_MINSZ_STATIC, ControlKind::Static, 12, 32, 70, 8, "Minimum size:"});
        // This pair is written out instead of using addField because the label is narrower and a
        // unit text follows. The order edit, then arrows still has to hold for the automatic
        // buddy.
        c.push_back({IDC_SIZE, ControlKind::Edit, 86, 30, 40, 12, "", kShipEdit | ControlStyle::Number});
        c.push_back({IDC_SIZE_SPIN, ControlKind::UpDown, 126, 30, 10, 12, "", kShipSpin});
        c.push_back({IDC_PXL_STATIC, ControlKind::Static, 140, 32, 40, 8, "pixels"});
        // The Group style on the first radio button opens the group; the two after it belong to
        // it. Their ids must be consecutive in the order ECDIS, fixed, scalable, since the code
        // selects a button by adding the symbol type 0, 1 or 2 to IDC_ECDIS.
        c.push_back({IDC_ECDIS, ControlKind::RadioButton, 12, 48, 160, 10, "ECDIS symbol", ControlStyle::Group | kShipCheck});
        c.push_back({IDC_FIXED, ControlKind::RadioButton, 12, 60, 160, 10, "Fixed symbol"});
        c.push_back({IDC_SCALABLE, ControlKind::RadioButton, 12, 72, 160, 10, "Scalable symbol"});
        c.push_back({IDC_BRUSH_STATIC, ControlKind::Static, 12, 90, 70, 8, "Fill colour:"});
        // Owner-drawn, so the button has no caption and shows the colour itself, painted in
        // onDrawItem.
        c.push_back({IDC_BRUSH, ControlKind::PushButton, 86, 88, 40, 12, "", ControlStyle::OwnerDraw | kShipCheck});
        c.push_back({IDC_PEN_STATIC, ControlKind::Static, 12, 106, 70, 8, "Outline colour:"});
        c.push_back({IDC_PEN, ControlKind::PushButton, 86, 104, 40, 12, "", ControlStyle::OwnerDraw | kShipCheck});
        c.push_back({IDC_TRANSPARENCY_STATIC, ControlKind::Static, 12, 122, 70, 8, "Transparency:"});
        c.push_back({IDC_TRANSPARENCY, ControlKind::Edit, 86, 120, 40, 12, "", kShipEdit | ControlStyle::Number});
        c.push_back({IDC_TRANSPARENCY_SPIN, ControlKind::UpDown, 126, 120, 10, 12, "", kShipSpin});
        // Dimensions, antenna, echo sounder.
        c.push_back({IDC_DIM_GROUP, ControlKind::GroupBox, 190, 4, 178, 84, "Dimensions"});
        // The rows from here to the echo sounder take decimals: without the whole-number flag the
        // arrows get no buddy style and are joined to their edit later, in setNumber.
        addField(c, IDC_FREEBOARD_STATIC, IDC_FREEBOARD, IDC_FREEBOARD_SPIN, 196, 16, "Freeboard [m]:");
        addField(c, IDC_LENGTH_STATIC, IDC_LENGTH, IDC_LENGTH_SPIN, 196, 30, "Length [m]:");
        addField(c, IDC_WIDTH_STATIC, IDC_WIDTH, IDC_WIDTH_SPIN, 196, 44, "Width [m]:");
        addField(c, IDC_DRAFT_AFT_STATIC, IDC_DRAFT_AFT, IDC_DRAFT_AFT_SPIN, 196, 58, "Draught aft [m]:");
        addField(c, IDC_DRAFT_FORE_STATIC, IDC_DRAFT_FORE, IDC_DRAFT_FORE_SPIN, 196, 72, "Draught fore [m]:");
        c.push_back({IDC_GPS_GROUP, ControlKind::GroupBox, 190, 92, 178, 62, "GPS antenna"});
        addField(c, IDC_GPS_X_STATIC, IDC_GPS_X, IDC_GPS_X_SPIN, 196, 104, "X [m]:");
        addField(c, IDC_GPS_Y_STATIC, IDC_GPS_Y, IDC_GPS_Y_SPIN, 196, 118, "Y [m]:");
        c.push_back({IDC_HINT, ControlKind::Static, 196, 134, 166, 16, "X ahead of, Y to port of the hull centre."});
        c.push_back({IDC_ECHO_GROUP, ControlKind::GroupBox, 190, 158, 178, 48, "Echo sounder"});
        addField(c, IDC_TD_KEEL_STATIC, IDC_TD_KEEL, IDC_TD_KEEL_SPIN, 196, 170, "Transducer to keel [m]:");
        addField(c, IDC_DRAFT_TD_STATIC, IDC_DRAFT_TD, IDC_DRAFT_TD_SPIN, 196, 186, "Draught at transducer [m]:");
        // Lines.
        c.push_back({IDC_VECTOR_GROUP, ControlKind::GroupBox, 374, 4, 176, 60, "Course vector"});
        c.push_back({IDC_SHOW_VECTORS, ControlKind::CheckBox, 380, 14, 160, 10, "Show vectors", kShipCheck});
        // An empty frame that only marks the place and size for a pen editor. onInitDialog embeds
        // the editor under this id and onOK finds it by the same id, as for the other three pen
        // frames.
        c.push_back({IDC_VECTOR_PEN, ControlKind::Frame, 380, 26, 164, 34, ""});
        c.push_back({IDC_HL_GROUP, ControlKind::GroupBox, 374, 66, 176, 60, "Heading line"});
        c.push_back({IDC_SHOW_HEADINGLINE, ControlKind::CheckBox, 380, 76, 160, 10, "Show heading line", kShipCheck});
        c.push_back({IDC_HL_PEN, ControlKind::Frame, 380, 88, 164, 34, ""});
        c.push_back({IDC_WIND_GROUP, ControlKind::GroupBox, 374, 128, 176, 84, "Wind vectors"});
        c.push_back({IDC_TRUE_WIND, ControlKind::CheckBox, 380, 138, 160, 10, "True wind", kShipCheck});
        c.push_back({IDC_TRUE_WIND_PEN, ControlKind::Frame, 380, 150, 164, 20, ""});
        c.push_back({IDC_RELATIVE_WIND, ControlKind::CheckBox, 380, 174, 160, 10, "Relative wind", kShipCheck});
        c.push_back({IDC_RELATIVE_WIND_PEN, ControlKind::Frame, 380, 186, 164, 22, ""});
        c.push_back({IDOK, ControlKind::DefPushButton, 446, 216, 50, 14, "OK"});
        c.push_back({IDCANCEL, ControlKind::PushButton, 500, 216, 50, 14, "Cancel"});
        return r;
    }();
    return resource;
}

// Wires up the controls before the dialog is shown. The values come later, through setSettings and
// onInitDialog.
OwnShipSetupDialog::OwnShipSetupDialog(QWidget* parent) : ZelvoDialog(dialogTemplate(), parent) {
    for (const NumberField& number : kOwnShipNumbers) {
        // setNumber and numberOf look for exactly these two control types. Without this step the
        // first would fill in nothing and the second would return the old value on each OK.
        subclassControl<CNumEdit>(number.edit);
        subclassControl<CNumSpinCtrl>(number.spin);
    }
    // The position in this array is the symbol type that gets stored: 0 for ECDIS, 1 for fixed, 2
    // for scalable. It must agree with the order of the ids.
    const int radios[] = {IDC_ECDIS, IDC_FIXED, IDC_SCALABLE};
    for (int type = 0; type < 3; ++type)
        connectCommand(radios[type], Notify::Clicked, [this, type] {
            // The type is captured by value, because the loop variable is gone by the time a click
            // arrives.
            m_record.symbolType = type;
            checkRadioButton(IDC_ECDIS, IDC_SCALABLE, IDC_ECDIS + type);
        });
    connectCommand(IDC_BRUSH, Notify::Clicked, [this] { OnColor(IDC_BRUSH); });
    connectCommand(IDC_PEN, Notify::Clicked, [this] { OnColor(IDC_PEN); });
    // This switch and the heading line switch below are members of the dialog and not of the
    // record. They follow the click at once and getSettings does not carry them, so they must be
    // set before the dialog opens and read separately after OK.
    connectCommand(IDC_SHOW_VECTORS, Notify::Clicked, [this] { showVectors = buttonCheck(IDC_SHOW_VECTORS) == 1; });
    connectCommand(IDC_SHOW_HEADINGLINE, Notify::Clicked,
                   [this] { showHeadingLine = buttonCheck(IDC_SHOW_HEADINGLINE) == 1; });
}

// Must run before the dialog opens, because onInitDialog shows what is stored here.
void OwnShipSetupDialog::setSettings(const MovingObjectSettings& record) {
    m_record = record;
    // The record holds opacity, the dialog shows transparency, both in percent: an alphaPercent of
    // 70 is shown as 30. getSettings turns it back.
    m_transparency = 100 - record.alphaPercent;
}

// Starts from a default record and copies over what this dialog handles, so a record field that is
// not listed here comes back with its default value. A new setting therefore needs a line here as
// well as in onOK.
MovingObjectSettings OwnShipSetupDialog::getSettings() const {
    MovingObjectSettings out;
    out.key = m_record.key;
    out.symbolType = m_record.symbolType;
    for (const NumberField& number : kOwnShipNumbers) out.*number.field = m_record.*number.field;
    out.minimumPixelSize = m_record.minimumPixelSize;
    out.penColor = m_record.penColor;
    out.brushColor = m_record.brushColor;
    // The way back from transparency to opacity. As onOK holds transparency to 0 to 90, an
    // accepted dialog gives an alphaPercent between 10 and 100.
    out.alphaPercent = 100 - m_transparency;
    out.vectorAttributes = m_record.vectorAttributes;
    out.headinglineAttributes = m_record.headinglineAttributes;
    out.showTrueWindVector = m_record.showTrueWindVector;
    out.trueWindVectorLineAttributes = m_record.trueWindVectorLineAttributes;
    out.showRelativeWindVector = m_record.showRelativeWindVector;
    out.relativeWindVectorLineAttributes = m_record.relativeWindVectorLineAttributes;
    // The destination lines belong to the destination setup.
    out.destinationlineAttributes = StaticMovingObjectSettings::getInstance()->getOwnShipSettings().destinationlineAttributes;
    // The destination line was fetched from the store just now and not from m_record, so a change
    // made there since setSettings is not overwritten by an older copy.
    return out;
}

// The base class runs first; after it the controls are filled from the members.
bool OwnShipSetupDialog::onInitDialog() {
    ZelvoDialog::onInitDialog();
    // The limits here and on the size below are repeated as numbers in onOK. Change both places
    // together, or the arrows and the typed values will follow different ranges.
    setUpDown(*this, IDC_TRANSPARENCY_SPIN, IDC_TRANSPARENCY, 0, 90, m_transparency);
    setUpDown(*this, IDC_SIZE_SPIN, IDC_SIZE, 5, 1000, m_record.minimumPixelSize);
    for (const NumberField& number : kOwnShipNumbers)
        setNumber(*this, number.edit, number.spin, m_record.*number.field, number.lower, number.upper, number.step);
    embedPen(*this, IDC_VECTOR_PEN, m_record.vectorAttributes);
    embedPen(*this, IDC_HL_PEN, m_record.headinglineAttributes);
    setButtonCheck(IDC_SHOW_VECTORS, showVectors ? 1 : 0);
    setButtonCheck(IDC_SHOW_HEADINGLINE, showHeadingLine ? 1 : 0);
    // Blinking is not part of the record: it is read from the kernel settings here and written
    // back there in onOK.
    setButtonCheck(IDC_BLINK, KernalSettings::getInstance()->getOwnShipBlinkStatus() ? 1 : 0);
    setButtonCheck(IDC_TRUE_WIND, m_record.showTrueWindVector ? 1 : 0);
    embedPen(*this, IDC_TRUE_WIND_PEN, m_record.trueWindVectorLineAttributes);
    setButtonCheck(IDC_RELATIVE_WIND, m_record.showRelativeWindVector ? 1 : 0);
    embedPen(*this, IDC_RELATIVE_WIND_PEN, m_record.relativeWindVectorLineAttributes);
    // Adding to IDC_ECDIS is right only for a type from 0 to 2, hence the normalising first. It
    // affects only which button is checked; m_record keeps its own value until a radio button is
    // clicked.
    checkRadioButton(IDC_ECDIS, IDC_SCALABLE, IDC_ECDIS + MovingObjectSettings::normaliseSymbolType(m_record.symbolType));
    centerWindow();
    // Pairs each control with the key of its text. A new control with a caption needs an entry
    // here besides its template line. OK and Cancel are not in the list.
    setLanguageTexts(*this, "str_OWNSHIPSETUPDLG_TITLE",
                     {{IDC_SYMBOL_GROUP, "str_OWNSHIPSETUPDLG_SYMBOL"},
                      {IDC_BLINK, "str_OWNSHIPSETUPDLG_SYMBOL_BLINK"},
                      {IDC_MINSZ_STATIC, "str_OWNSHIPSETUPDLG_MINSZ"},
                      {IDC_PXL_STATIC, "str_OWNSHIPSETUPDLG_PXLUNITS"},
                      {IDC_ECDIS, "str_OWNSHIPSETUPDLG_ECDISSYMBOL"},
                      {IDC_FIXED, "str_OWNSHIPSETUPDLG_ZELVOSYMBOL"},
                      {IDC_SCALABLE, "str_OWNSHIPSETUPDLG_SCALABLESYMBOL"},
                      {IDC_BRUSH_STATIC, "str_OWNSHIPSETUPDLG_BRUSHCOLOR"},
                      {IDC_PEN_STATIC, "str_OWNSHIPSETUPDLGPENCOLOR"},
                      {IDC_TRANSPARENCY_STATIC, "str_OWNSHIPSETUPDLG_TRANSPARENCY"},
                      {IDC_DIM_GROUP, "str_OWNSHIPSETUPDLG_DIM"},
                      {IDC_FREEBOARD_STATIC, "str_OWNSHIPSETUPDLG_FREEBOARD"},
                      {IDC_LENGTH_STATIC, "str_OWNSHIPSETUPDLG_LENGTH"},
                      {IDC_WIDTH_STATIC, "str_OWNSHIPSETUPDLG_WIDTH"},
                      {IDC_DRAFT_AFT_STATIC, "str_OWNSHIPSETUPDLG_DRAFTAFT"},
                      {IDC_DRAFT_FORE_STATIC, "str_OWNSHIPSETUPDLG_DRAFTFOR"},
                      {IDC_GPS_GROUP, "str_OWNSHIPSETUPDLG_GPSANTENNA"},
                      {IDC_GPS_X_STATIC, "str_OWNSHIPSETUPDLG_GPSX"},
                      {IDC_GPS_Y_STATIC, "str_OWNSHIPSETUPDLG_GPSY"},
                      {IDC_HINT, "str_OWNSHIPSETUPDLG_HINT"},
                      {IDC_ECHO_GROUP, "str_OWNSHIPSETUPDLG_ECHOSOUNDER"},
                      {IDC_TD_KEEL_STATIC, "str_OWNSHIPSETUPDLG_TDTOKEEL"},
                      {IDC_DRAFT_TD_STATIC, "str_OWNSHIPSETUPDLG_DRAFTATTD"},
                      {IDC_VECTOR_GROUP, "str_OWNSHIPSETUPDLG_VECTOR"},
                      {IDC_SHOW_VECTORS, "str_OWNSHIPSETUPDLG_SHOWVECTORS"},
                      {IDC_HL_GROUP, "str_OWNSHIPSETUPDLG_HL"},
                      {IDC_SHOW_HEADINGLINE, "str_OWNSHIPSETUPDLG_SHOWHEADINGLINE"},
                      {IDC_WIND_GROUP, "str_OWNSHIPSETUPDLG_WIND_VECTOR_SETTINGS"},
                      {IDC_TRUE_WIND, "str_OWNSHIPSETUPDLG_SHOW_TRUE_WIND_VECTOR"},
                      {IDC_RELATIVE_WIND, "str_OWNSHIPSETUPDLG_SHOW_RELATIVE_WIND_VECTOR"}});
    return true;
}

// Any id other than the fill button selects the outline colour. The choice goes into m_record at
// once, so after Cancel the dialog's record may differ from the one passed in.
void OwnShipSetupDialog::OnColor(int buttonId) {
    pickColor(*this, buttonId == IDC_BRUSH ? m_record.brushColor : m_record.penColor);
}

// Paints from m_record, so a colour picked in OnColor appears at the next repaint without another
// copy to keep in step. Other controls are ignored.
void OwnShipSetupDialog::onDrawItem(DrawItemInfo& info) {
    if (info.controlId == IDC_BRUSH) drawColorButton(info, m_record.brushColor);
    else if (info.controlId == IDC_PEN) drawColorButton(info, m_record.penColor);
}

// Moves the controls' contents into the members. The base class's onOK comes last, since it ends
// the dialog and the controls have to be read before that.
void OwnShipSetupDialog::onOK() {
    m_record.vectorAttributes = penAttributes(*this, IDC_VECTOR_PEN, m_record.vectorAttributes);
    m_record.headinglineAttributes = penAttributes(*this, IDC_HL_PEN, m_record.headinglineAttributes);
    // Typed values are held to the arrows' ranges.
    m_transparency = std::clamp(std::atoi(itemText(IDC_TRANSPARENCY).c_str()), 0, 90);
    // atoi gives 0 for empty text, which the clamp raises to 5, while 2000 is lowered to 1000.
    // Unlike the target dialog, this one corrects such input silently and does not refuse it.
    m_record.minimumPixelSize = std::clamp(std::atoi(itemText(IDC_SIZE).c_str()), 5, 1000);
    for (const NumberField& number : kOwnShipNumbers)
        m_record.*number.field = numberOf(*this, number.edit, m_record.*number.field);
    // Unlike the vector and heading line switches, the two wind switches have no click handler.
    // They are read from their boxes here and travel in the record.
    m_record.showTrueWindVector = buttonCheck(IDC_TRUE_WIND) == 1;
    m_record.trueWindVectorLineAttributes = penAttributes(*this, IDC_TRUE_WIND_PEN, m_record.trueWindVectorLineAttributes);
    m_record.showRelativeWindVector = buttonCheck(IDC_RELATIVE_WIND) == 1;
    m_record.relativeWindVectorLineAttributes =
        penAttributes(*this, IDC_RELATIVE_WIND_PEN, m_record.relativeWindVectorLineAttributes);
    // Takes effect in the kernel settings right here, before anyone calls getSettings.
    KernalSettings::getInstance()->setOwnShipBlinkStatus(buttonCheck(IDC_BLINK) == 1);
    ZelvoDialog::onOK();
}

// --- ArpaTargetShipSetupDialog --------------------------------------------------------------

namespace {
// Pairs each check box with its placement bit. The order matters too: the template lays the boxes
// out by index and takes their captions from a list in the same order.
const int kPlacementBoxes[8][2] = {
    {ArpaTargetShipSetupDialog::IDC_ABOVE, ArpaTargetShipSetupDialog::Above},
    {ArpaTargetShipSetupDialog::IDC_UNDER, ArpaTargetShipSetupDialog::Under},
    {ArpaTargetShipSetupDialog::IDC_RIGHT, ArpaTargetShipSetupDialog::Right},
    {ArpaTargetShipSetupDialog::IDC_LEFT, ArpaTargetShipSetupDialog::Left},
    {ArpaTargetShipSetupDialog::IDC_FORE, ArpaTargetShipSetupDialog::Fore},
    {ArpaTargetShipSetupDialog::IDC_AFT, ArpaTargetShipSetupDialog::Aft},
    {ArpaTargetShipSetupDialog::IDC_STARBOARD, ArpaTargetShipSetupDialog::Starboard},
    {ArpaTargetShipSetupDialog::IDC_PORT, ArpaTargetShipSetupDialog::Port},
};
} // namespace

// Returns the placement after a click on one box. Screen directions (above, under, right, left)
// and ship directions (fore, aft, starboard, port) exclude each other, and so do opposites within
// a family. From a valid value the result thus has at most two bits, one per axis. Under with
// Right, then a click on Above, gives Above with Right; a click on Fore after that leaves Fore
// alone.
int ArpaTargetShipSetupDialog::togglePlacement(int placement, int bit) {
    // A click on a box that is already set just takes it away. Nothing replaces it, so the
    // placement can become 0, with no box checked.
    if (placement & bit) return placement & ~bit;
    const int screen = Above | Under | Right | Left;
    const int ship = Fore | Aft | Starboard | Port;
    int clears = 0;
    switch (bit) {
    case Above: clears = Under | ship; break;
    case Under: clears = Above | ship; break;
    case Right: clears = Left | ship; break;
    case Left: clears = Right | ship; break;
    case Fore: clears = screen | Aft; break;
    case Aft: clears = screen | Fore; break;
    case Starboard: clears = screen | Port; break;
    case Port: clears = screen | Starboard; break;
    // A value that is none of the eight single bits changes nothing.
    default: return placement;
    }
    // Clearing comes before setting, so the new bit wins over its opposite and over the other
    // family, while a bit on the other axis of the same family survives.
    return (placement & ~clears) | bit;
}

// Built once on first use and then shared, as in the own-ship dialog.
const DialogResource& ArpaTargetShipSetupDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Targets";
        r.cx = 352;
        r.cy = 276;
        auto& c = r.controls;
        c.push_back({IDC_SYMBOL_GROUP, ControlKind::GroupBox, 6, 4, 166, 120, "Symbol"});
        c.push_back({IDC_BLINK, ControlKind::CheckBox, 12, 14, 150, 10, "Blink", kShipCheck});
        // The number fields of this dialog are whole numbers, so addField is called with its last
        // argument true: the edit takes digits only and the arrows find it as the control just
        // before them.
        addField(c, IDC_SIZE_STATIC, IDC_SIZE, IDC_SIZE_SPIN, 12, 26, "Size:", true);
        c.push_back({IDC_ECDIS, ControlKind::RadioButton, 12, 42, 150, 10, "ECDIS symbol", ControlStyle::Group | kShipCheck});
        c.push_back({IDC_FIXED, ControlKind::RadioButton, 12, 54, 150, 10, "Fixed symbol"});
        c.push_back({IDC_SCALABLE, ControlKind::RadioButton, 12, 66, 150, 10, "Scalable symbol"});
        c.push_back({IDC_BRUSH_STATIC, ControlKind::Static, 12, 82, 70, 8, "Fill colour:"});
        c.push_back({IDC_BRUSH, ControlKind::PushButton, 100, 80, 40, 12, "", ControlStyle::OwnerDraw | kShipCheck});
        c.push_back({IDC_PEN_STATIC, ControlKind::Static, 12, 96, 70, 8, "Outline colour:"});
        c.push_back({IDC_PEN, ControlKind::PushButton, 100, 94, 40, 12, "", ControlStyle::OwnerDraw | kShipCheck});
        addField(c, IDC_TRANSPARENCY_STATIC, IDC_TRANSPARENCY, IDC_TRANSPARENCY_SPIN, 12, 108, "Transparency:", true);
        c.push_back({IDC_ETC_GROUP, ControlKind::GroupBox, 6, 128, 166, 74, "Tracking"});
        c.push_back({IDC_AUTO_TRACK, ControlKind::CheckBox, 12, 138, 150, 10, "Track new targets", kShipCheck});
        c.push_back({IDC_IGNORE_NAME, ControlKind::CheckBox, 12, 150, 150, 10, "Ignore radar names", kShipCheck});
        addField(c, IDC_ARPA_TIMEOUT_STATIC, IDC_ARPA_TIMEOUT, IDC_ARPA_TIMEOUT_SPIN, 12, 164, "ARPA time-out [s]:", true);
        addField(c, IDC_AIS_TIMEOUT_STATIC, IDC_AIS_TIMEOUT, IDC_AIS_TIMEOUT_SPIN, 12, 180, "AIS time-out [s]:", true);
        c.push_back({IDC_DIST_GROUP, ControlKind::GroupBox, 6, 206, 166, 44, "Distance filter"});
        c.push_back({IDC_INFINITE, ControlKind::CheckBox, 12, 216, 150, 10, "No limit", kShipCheck});
        c.push_back({IDC_MAXDIST_STATIC, ControlKind::Static, 12, 232, 86, 8, "Maximum distance [nm]:"});
        // This edit has no arrows and so no upper or lower limit of its own; the minimum is
        // checked in onOK.
        c.push_back({IDC_MAXDIST, ControlKind::Edit, 100, 230, 40, 12, "", kShipEdit | ControlStyle::Number});
        c.push_back({IDC_CURSOR_GROUP, ControlKind::GroupBox, 178, 4, 168, 64, "ARPA cursor"});
        addField(c, IDC_CURSOR_SIZE_STATIC, IDC_CURSOR_SIZE, IDC_CURSOR_SIZE_SPIN, 184, 14, "Size:", true);
        c.push_back({IDC_CURSOR_PEN, ControlKind::Frame, 184, 28, 156, 36, ""});
        c.push_back({IDC_VECTOR_GROUP, ControlKind::GroupBox, 178, 70, 168, 60, "Vectors"});
        c.push_back({IDC_SHOW_VECTORS, ControlKind::CheckBox, 184, 80, 150, 10, "Show vectors", kShipCheck});
        c.push_back({IDC_VECTOR_PEN, ControlKind::Frame, 184, 92, 156, 34, ""});
        c.push_back({IDC_INFO_GROUP, ControlKind::GroupBox, 178, 132, 168, 118, "Labels"});
        c.push_back({IDC_SHOW_NO, ControlKind::CheckBox, 184, 142, 150, 10, "Show number", kShipCheck});
        c.push_back({IDC_SHOW_NAME, ControlKind::CheckBox, 184, 154, 150, 10, "Show name", kShipCheck});
        c.push_back({IDC_FONT, ControlKind::PushButton, 184, 166, 70, 14, "Font"});
        c.push_back({IDC_TEXTPOS_STATIC, ControlKind::Static, 184, 184, 150, 8, "Placement:"});
        // Must stay in the order of kPlacementBoxes, as both are read with the same index.
        const char* names[8] = {"Above", "Under", "Right", "Left", "Fore", "Aft", "Starboard", "Port"};
        // Two columns of four: i / 4 gives the column and i % 4 the row. Aft, with i = 5, lands in
        // the second column and second row, at x = 184 + 78 = 262 and y = 196 + 12 = 208. The
        // screen directions thus stand left, the ship directions right.
        for (int i = 0; i < 8; ++i)
            c.push_back({kPlacementBoxes[i][0], ControlKind::CheckBox, 184 + (i / 4) * 78, 196 + (i % 4) * 12, 74, 10,
                         names[i], kShipCheck});
        c.push_back({IDOK, ControlKind::DefPushButton, 242, 256, 50, 14, "OK"});
        c.push_back({IDCANCEL, ControlKind::PushButton, 296, 256, 50, 14, "Cancel"});
        return r;
    }();
    return resource;
}

ArpaTargetShipSetupDialog::ArpaTargetShipSetupDialog(QWidget* parent) : ZelvoDialog(dialogTemplate(), parent) {
    // As in the own-ship dialog, the array position is the stored symbol type and must match the
    // order of the ids.
    const int radios[] = {IDC_ECDIS, IDC_FIXED, IDC_SCALABLE};
    for (int type = 0; type < 3; ++type)
        connectCommand(radios[type], Notify::Clicked, [this, type] {
            m_record.symbolType = type;
            checkRadioButton(IDC_ECDIS, IDC_SCALABLE, IDC_ECDIS + type);
        });
    connectCommand(IDC_BRUSH, Notify::Clicked, [this] { OnColor(IDC_BRUSH); });
    connectCommand(IDC_PEN, Notify::Clicked, [this] { OnColor(IDC_PEN); });
    // This and the next two switches are members outside the record. They change at the click, not
    // at OK, and getSettings does not return them.
    connectCommand(IDC_SHOW_VECTORS, Notify::Clicked, [this] { showVectors = buttonCheck(IDC_SHOW_VECTORS) == 1; });
    connectCommand(IDC_SHOW_NO, Notify::Clicked, [this] { showTgtNumber = buttonCheck(IDC_SHOW_NO) == 1; });
    connectCommand(IDC_SHOW_NAME, Notify::Clicked, [this] { showTgtName = buttonCheck(IDC_SHOW_NAME) == 1; });
    // With no limit the distance edit is disabled, but its number stays in place and is still read
    // and checked on OK.
    connectCommand(IDC_INFINITE, Notify::Clicked, [this] { enableItem(IDC_MAXDIST, buttonCheck(IDC_INFINITE) != 1); });
    connectCommand(IDC_FONT, Notify::Clicked, [this] { OnFont(); });
    for (const auto& box : kPlacementBoxes) {
        // The handler gets the placement bit and not the control id, as togglePlacement works on
        // bits alone.
        const int bit = box[1];
        connectCommand(box[0], Notify::Clicked, [this, bit] { OnPlacement(bit); });
    }
}

// Besides the record this fetches the values that live in the two singletons. Call it before the
// dialog opens and before getSettings, which writes the cursor line, cursor size and distance from
// these members back to the kernel settings.
void ArpaTargetShipSetupDialog::setSettings(const MovingObjectSettings& record) {
    m_record = record;
    m_transparency = 100 - record.alphaPercent;
    const StaticMovingObjectSettings* store = StaticMovingObjectSettings::getInstance();
    m_arpaTimeout = store->getArpaTimeout();
    m_aisTimeout = store->getAisTimeout();
    const KernalSettings* kernel = KernalSettings::getInstance();
    m_cursorLine = kernel->getArpaCursorLineSettings();
    m_cursorSize = kernel->getArpaCursorSize();
    m_maxDist = kernel->getArpaTargetMaxDist();
}

// Although const, this does more than read: it also stores three values in the kernel settings.
// Call it once OK was accepted, when the members hold the new values. Fields of the record that
// this dialog does not show, such as the hull dimensions, come back with their defaults.
MovingObjectSettings ArpaTargetShipSetupDialog::getSettings() const {
    MovingObjectSettings out;
    out.key = m_record.key;
    out.symbolType = m_record.symbolType;
    out.minimumPixelSize = m_record.minimumPixelSize;
    out.penColor = m_record.penColor;
    out.brushColor = m_record.brushColor;
    out.alphaPercent = 100 - m_transparency;
    out.vectorAttributes = m_record.vectorAttributes;
    KernalSettings* kernel = KernalSettings::getInstance();
    // These three wait for getSettings, whereas the time-outs and the tracking switches are
    // already stored by onOK.
    kernel->setArpaCursorLineSettings(m_cursorLine);
    kernel->setArpaCursorSize(m_cursorSize);
    kernel->setArpaTargetMaxDist(m_maxDist);
    return out;
}

bool ArpaTargetShipSetupDialog::onInitDialog() {
    ZelvoDialog::onInitDialog();
    // The ranges for the time-outs, the size and the transparency appear again in the exchangeInt
    // calls of onOK and must be kept equal to those.
    setUpDown(*this, IDC_ARPA_TIMEOUT_SPIN, IDC_ARPA_TIMEOUT, 10, 600, m_arpaTimeout);
    setUpDown(*this, IDC_AIS_TIMEOUT_SPIN, IDC_AIS_TIMEOUT, 10, 600, m_aisTimeout);
    setUpDown(*this, IDC_SIZE_SPIN, IDC_SIZE, 5, 10000, m_record.minimumPixelSize);
    setUpDown(*this, IDC_CURSOR_SIZE_SPIN, IDC_CURSOR_SIZE, 10, 100, m_cursorSize);
    setUpDown(*this, IDC_TRANSPARENCY_SPIN, IDC_TRANSPARENCY, 0, 90, m_transparency);
    const KernalSettings* kernel = KernalSettings::getInstance();
    setButtonCheck(IDC_SHOW_VECTORS, showVectors ? 1 : 0);
    setButtonCheck(IDC_AUTO_TRACK, kernel->getArpaTargetAutoTrack() ? 1 : 0);
    setButtonCheck(IDC_IGNORE_NAME, kernel->getArpaTargetIgnoreName() ? 1 : 0);
    setButtonCheck(IDC_INFINITE, kernel->getArpaTargetMaxDistInfinite() ? 1 : 0);
    // Sets the same state that the click handler of the box keeps up later; without it the edit
    // would be enabled on opening even when no limit applies.
    enableItem(IDC_MAXDIST, !kernel->getArpaTargetMaxDistInfinite());
    setItemText(IDC_MAXDIST, formatInt(m_maxDist, 0, ' '));
    embedPen(*this, IDC_VECTOR_PEN, m_record.vectorAttributes);
    embedPen(*this, IDC_CURSOR_PEN, m_cursorLine);
    setButtonCheck(IDC_BLINK, kernel->getArpaTargetsBlinkStatus() ? 1 : 0);
    checkRadioButton(IDC_ECDIS, IDC_SCALABLE, IDC_ECDIS + MovingObjectSettings::normaliseSymbolType(m_record.symbolType));
    setButtonCheck(IDC_SHOW_NO, showTgtNumber ? 1 : 0);
    setButtonCheck(IDC_SHOW_NAME, showTgtName ? 1 : 0);
    // The placement is a member outside the record, so setSettings does not supply it; it has to
    // be set on the dialog before it opens.
    refreshPlacementBoxes();
    centerWindow();
    setLanguageTexts(*this, "str_ARPATGTDLG_TITLE",
                     {{IDC_SYMBOL_GROUP, "str_ARPATGTDLG_SYMBOL_GRP"},
                      {IDC_BLINK, "str_ARPATGTDLG_SYMBOL_BLINK"},
                      {IDC_SIZE_STATIC, "str_ARPATGTDLG_SYMBOLSIZE"},
                      {IDC_ECDIS, "str_ARPATGTDLG_ECDIS"},
                      {IDC_FIXED, "str_ARPATGTDLG_ZELVO"},
                      {IDC_SCALABLE, "str_ARPATGTDLG_SCALABLE"},
                      {IDC_BRUSH_STATIC, "str_ARPATGTDLG_BRUSH"},
                      {IDC_PEN_STATIC, "str_ARPATGTDLG_PEN"},
                      {IDC_TRANSPARENCY_STATIC, "str_ARPATGTDLG_TRANSPARENCY"},
                      {IDC_ETC_GROUP, "str_ARPATGTDLG_ETC_GRP"},
                      {IDC_AUTO_TRACK, "str_ARPATGTDLG_AUTOTRACK"},
                      {IDC_IGNORE_NAME, "str_ARPATGTDLG_IGNORENAME"},
                      {IDC_ARPA_TIMEOUT_STATIC, "str_ARPATGTDLG_ARPA_TARGET_TIMEOUT"},
                      {IDC_AIS_TIMEOUT_STATIC, "str_ARPATGTDLG_AIS_TARGET_TIMEOUT"},
                      {IDC_DIST_GROUP, "str_ARPATGTDLG_DIST_FILTER"},
                      {IDC_INFINITE, "str_ARPATGTDLG_MAXDIST_INFINITE"},
                      {IDC_MAXDIST_STATIC, "str_ARPATGTDLG_MAXDIST"},
                      {IDC_CURSOR_GROUP, "str_ARPATGTDLG_CURSOR_GRP"},
                      {IDC_CURSOR_SIZE_STATIC, "str_ARPATGTDLG_CURSORSIZE"},
                      {IDC_VECTOR_GROUP, "str_ARPATGTDLG_VECTOR_GRP"},
                      {IDC_SHOW_VECTORS, "str_ARPATGTDLG_SHOWVECTOR"},
                      {IDC_INFO_GROUP, "str_ARPATGTDLG_INFO_GRP"},
                      {IDC_SHOW_NO, "str_ARPATGTDLG_SHOW_NO"},
                      {IDC_SHOW_NAME, "str_ARPATGTDLG_SHOW_NAME"},
                      {IDC_FONT, "str_ARPATGTDLG_SELECT_FONT"},
                      {IDC_TEXTPOS_STATIC, "str_ARPATGTDLG_TEXTPOS"},
                      {IDC_ABOVE, "str_ARPATGTDLG_ABOVE"},
                      {IDC_UNDER, "str_ARPATGTDLG_UNDER"},
                      {IDC_RIGHT, "str_ARPATGTDLG_RIGHT"},
                      {IDC_LEFT, "str_ARPATGTDLG_LEFT"},
                      {IDC_FORE, "str_ARPATGTDLG_FOR"},
                      {IDC_AFT, "str_ARPATGTDLG_AFT"},
                      {IDC_STARBOARD, "str_ARPATGTDLG_STARBOARD"},
                      {IDC_PORT, "str_ARPATGTDLG_PORT"}});
    return true;
}

// Sets all eight boxes from the placement bits, because one click can clear several others:
// choosing Fore while Above and Right are set changes three boxes.
void ArpaTargetShipSetupDialog::refreshPlacementBoxes() {
    for (const auto& box : kPlacementBoxes) setButtonCheck(box[0], (tgtInfoTxtPlacement & box[1]) ? 1 : 0);
}

// The state the clicked box shows is not consulted. The placement member decides, and the boxes
// are then set to match it.
void ArpaTargetShipSetupDialog::OnPlacement(int bit) {
    tgtInfoTxtPlacement = togglePlacement(tgtInfoTxtPlacement, bit);
    refreshPlacementBoxes();
}

void ArpaTargetShipSetupDialog::OnColor(int buttonId) {
    pickColor(*this, buttonId == IDC_BRUSH ? m_record.brushColor : m_record.penColor);
}

// The font box works on copies, so Cancel there changes neither font nor colour, and OK there
// changes both together. The result is in the members at once, independent of this dialog's own
// OK.
void ArpaTargetShipSetupDialog::OnFont() {
    LogFont font = tgtInfoFont;
    COLORREF colour = tgtInfoTxtColor;
    if (!chooseFontAndColor(window(), font, colour)) return;
    tgtInfoFont = font;
    tgtInfoTxtColor = colour;
}

void ArpaTargetShipSetupDialog::onDrawItem(DrawItemInfo& info) {
    if (info.controlId == IDC_BRUSH) drawColorButton(info, m_record.brushColor);
    else if (info.controlId == IDC_PEN) drawColorButton(info, m_record.penColor);
}

// Runs in two stages, checking and then storing, with the base class's onOK last to end the
// dialog. A return before that leaves the dialog open for correction.
void ArpaTargetShipSetupDialog::onOK() {
    // Every check first: a refused OK stores nothing, so Cancel after it keeps the old values.
    const int minimum = KernalSettings::getArpaTargetMaxDistMinimum();
    // Text without a leading number, or empty text, gives 0 and is refused whenever the minimum is
    // above 0.
    const int maxDist = std::atoi(itemText(IDC_MAXDIST).c_str());
    if (maxDist < minimum) {
        const std::string title = languageText("str_ERROR_MSG_TITLE");
        messageBox(languageTextWithNumber("str_ARPATGTDLG_MAXDIST_ERROR", minimum), title,
                   MB_OK | MB_ICONERROR | MB_TASKMODAL);
        setFocusTo(IDC_MAXDIST);
        // From 0 to -1 selects the whole text, as in a Win32 edit, so the next key typed replaces
        // the refused number.
        setEditSelection(item(IDC_MAXDIST), 0, -1);
        return;
    }
    // Local copies take the results of the checks. If the size passes and a time-out fails,
    // m_record still has its old size.
    int size = m_record.minimumPixelSize;
    int transparency = m_transparency;
    int arpaTimeout = m_arpaTimeout;
    int aisTimeout = m_aisTimeout;
    // The conditions are tried from left to right and stop at the first field that fails, so the
    // fields after it are not examined until the next OK.
    if (!exchangeInt(*this, IDC_SIZE, 5, 10000, size) || !exchangeInt(*this, IDC_TRANSPARENCY, 0, 90, transparency) ||
        !exchangeInt(*this, IDC_ARPA_TIMEOUT, 10, 600, arpaTimeout) ||
        !exchangeInt(*this, IDC_AIS_TIMEOUT, 10, 600, aisTimeout))
        return;
    // From here on nothing refuses any more, and the members can be overwritten.
    m_maxDist = maxDist;
    m_record.minimumPixelSize = size;
    m_transparency = transparency;
    m_arpaTimeout = arpaTimeout;
    m_aisTimeout = aisTimeout;
    m_cursorSize = std::atoi(itemText(IDC_CURSOR_SIZE).c_str());
    // The two pen editors are read without a check; a missing one leaves its line as it was.
    m_record.vectorAttributes = penAttributes(*this, IDC_VECTOR_PEN, m_record.vectorAttributes);
    m_cursorLine = penAttributes(*this, IDC_CURSOR_PEN, m_cursorLine);
    KernalSettings* kernel = KernalSettings::getInstance();
    // These four switches have no member in the dialog. They go from the boxes straight to the
    // kernel settings, which is why they must not be stored before the checks have passed.
    kernel->setArpaTargetsBlinkStatus(buttonCheck(IDC_BLINK) == 1);
    kernel->setArpaTargetMaxDistInfinite(buttonCheck(IDC_INFINITE) == 1);
    kernel->setArpaTargetAutoTrack(buttonCheck(IDC_AUTO_TRACK) == 1);
    kernel->setArpaTargetIgnoreName(buttonCheck(IDC_IGNORE_NAME) == 1);
    StaticMovingObjectSettings* store = StaticMovingObjectSettings::getInstance();
    // The time-outs are stored here because the record that getSettings returns does not carry
    // them.
    store->setArpaTimeout(m_arpaTimeout);
    store->setAisTimeout(m_aisTimeout);
    ZelvoDialog::onOK();
}
