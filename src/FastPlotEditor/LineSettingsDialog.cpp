/*
 * Lets a user edit how lines look, through a main dialog that embeds a pen, a brush and, if
 * wanted, an information section in placeholder frames. The public fields are preset by the caller
 * or from the registry; onInitDialog replaces pen, brush and close state with those of the stored
 * line when one is found, then hands them to the sub dialogs. While the dialog is open, closeLine
 * decides whether the brush controls are enabled, and a new pen colour is copied to the brush.
 * onOK collects the results into the public fields. Some fields change before OK, so after a
 * cancel they are no reliable copy of the start values.
 */
#include "FastPlotEditor/LineSettingsDialog.h"

#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "GuiUtility/APIUtility.h"
#include "MDIChildWnd/MCW.h"
#include "Registry/Registry.h"
#include "Utility/StringUtility.h"
#include "ZelvoDialog/LanguageTexts.h"

#include <QCheckBox>
#include <QDialog>

using namespace zelvo::platform;

namespace {

ColorRGBA colour(int r, int g, int b, int a) { return ColorRGBA(r, g, b, a); }

// A depth text read with ',' or '.' as the decimal point, shown with 2 decimals;
// "0.00" for anything that is no number.
std::string depthShown(const std::string& text) {
    double value = 0.0;
    if (!stringToDouble(text, value)) value = 0.0;
    return formatDouble(value, 2, 0, 0);
}

} // namespace

// --- UserPolyLineInfoDialog -------------------------------------------------------

const DialogResource& UserPolyLineInfoDialog::dialogTemplate() {
    // Built once, on the first call; the static keeps the returned reference valid for as long as
    // the program runs.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.cx = 258;
        r.cy = 112;
        // A child style, because this section lives inside the frame of the line settings dialog
        // rather than in a window of its own.
        r.style = DialogStyle::Child;
        const unsigned readOnly = ControlStyle::ReadOnly | ControlStyle::AutoHScroll;
        r.controls = {
            {IDC_MAP_LABEL, ControlKind::Static, 0, 2, 50, 8, "Map:"},
            {IDC_MAP, ControlKind::Edit, 54, 0, 200, 12, "", readOnly},
            {IDC_TYPE_LABEL, ControlKind::Static, 0, 18, 50, 8, "Type:"},
            {IDC_TYPE, ControlKind::Edit, 54, 16, 200, 12, "", readOnly},
            {IDC_DEPTH_LABEL, ControlKind::Static, 0, 34, 50, 8, "Depth:"},
            {IDC_DEPTH_ACTIVE, ControlKind::CheckBox, 54, 34, 70, 10, "Line depth"},
            {IDC_DEPTH, ControlKind::Edit, 128, 32, 60, 12, "", ControlStyle::AutoHScroll},
            {IDC_DEPTH_UNIT, ControlKind::Static, 192, 34, 30, 8, "m"},
            {IDC_NOTE_LABEL, ControlKind::Static, 0, 50, 50, 8, "Note:"},
            {IDC_NOTE, ControlKind::Edit, 54, 48, 200, 62, "",
             ControlStyle::Multiline | ControlStyle::WantReturn | ControlStyle::AutoVScroll | ControlStyle::VScroll},
        };
        return r;
    }();
    return resource;
}

UserPolyLineInfoDialog::UserPolyLineInfoDialog(MCW* chartWindow, QWidget* parent)
    : ZelvoSubDialog(dialogTemplate(), parent), chartWindow(chartWindow) {
    connectCommand(IDC_DEPTH_ACTIVE, Notify::Clicked,
                   [this] { enableItem(IDC_DEPTH, buttonCheck(IDC_DEPTH_ACTIVE) == 1); });
    // The depth is tidied when the edit loses the focus, not at each keystroke, so a half-typed
    // number is not rewritten under the cursor.
    connectCommand(IDC_DEPTH, Notify::KillFocus, [this] { depthLeft(); });
}

// The section does not own the chart window; a non-null pointer must stay valid until this
// destructor has run.
UserPolyLineInfoDialog::~UserPolyLineInfoDialog() {
    if (chartWindow != nullptr) chartWindow->clearSelectionMarks();
}

bool UserPolyLineInfoDialog::onInitDialog() {
    ZelvoSubDialog::onInitDialog();
    setLanguageTexts(*this, "str_USERPOLYLINEINFODLG_TITLE",
                     {{IDC_MAP_LABEL, "str_USERPOLYLINEINFODLG_MAP"},
                      {IDC_TYPE_LABEL, "str_USERPOLYLINEINFODLG_TYPE"},
                      {IDC_DEPTH_LABEL, "str_USERPOLYLINEINFODLG_DEPTH"},
                      {IDC_DEPTH_ACTIVE, "str_USERPOLYLINEINFODLG_LINEDEPTH"},
                      {IDC_DEPTH_UNIT, "str_USERPOLYLINEINFODLG_DEPTHUNIT"},
                      {IDC_NOTE_LABEL, "str_USERPOLYLINEINFODLG_NOTE"}});
    // The edit starts disabled and setLine then matches it to the line. Without a stored line
    // setLine is not called, and the edit stays disabled until the user ticks the box.
    enableItem(IDC_DEPTH, false);
    return true;
}

// Needs the section's controls to exist, so it is called after embedding. The line is copied, so
// the caller's object may go afterwards, and the header reference below points into this copy.
void UserPolyLineInfoDialog::setLine(const FastLine& shown, const std::string& mapName) {
    line = std::make_unique<FastLine>(shown);
    for (const int id : {IDC_MAP, IDC_TYPE, IDC_DEPTH, IDC_NOTE}) setItemText(id, "");
    setItemText(IDC_MAP, mapName);
    static const char* const typeKeys[] = {
        "str_USERPOLYLINEINFODLG_LINETYPE_LINE", "str_USERPOLYLINEINFODLG_LINETYPE_TRACK",
        "str_USERPOLYLINEINFODLG_LINETYPE_ARPA_TRACK", "str_USERPOLYLINEINFODLG_LINETYPE_AIS_TRACK"};
    const std::int32_t type = line->getLineType();
    // The key order must follow the line type values: type 2 gives the ARPA track text, while 7 is
    // outside 0 to 3 and shows "unknown: 7" instead of reading past the array.
    setItemText(IDC_TYPE, type >= 0 && type <= 3 ? languageText(typeKeys[type]) : fillNumber("unknown: %d", type));
    const FastLineHeader& header = line->getHeader();
    setButtonCheck(IDC_DEPTH_ACTIVE, header.depthActive != 0 ? 1 : 0);
    enableItem(IDC_DEPTH, header.depthActive != 0);
    setItemText(IDC_DEPTH, formatDouble(header.depth, 2, 0, 0));
    std::string note;
    // A noteId of -1 means no note and skips the lookup. If the lookup fails, the note stays
    // empty, as all fields were cleared above.
    if (header.noteId != -1 && FastPlotDB::getNote(mapName, header.noteId, note)) setItemText(IDC_NOTE, note);
}

// Typing "12,5" and leaving the field shows "12.50"; "abc" shows "0.00". Running it again on its
// own result changes nothing.
void UserPolyLineInfoDialog::depthLeft() { setItemText(IDC_DEPTH, depthShown(itemText(IDC_DEPTH))); }

// --- LineSettingsDialog -----------------------------------------------------------

const DialogResource& LineSettingsDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Line settings";
        r.cx = 270;
        r.cy = 287;
        // The three frames only reserve space: onInitDialog embeds the sub dialogs at their ids.
        // The track box is disabled because it reports the line's type and is not a setting.
        r.controls = {
            {IDC_PEN, ControlKind::Frame, 6, 6, 171, 39, ""},
            {IDC_CLOSE_LINE, ControlKind::CheckBox, 6, 50, 120, 10, "Close line"},
            {IDC_IS_TRACK, ControlKind::CheckBox, 130, 50, 120, 10, "Track", ControlStyle::Disabled},
            {IDC_BRUSH, ControlKind::Frame, 6, 66, 170, 39, ""},
            {IDC_INFO, ControlKind::Frame, 6, 112, 258, 150, ""},
            {IDOK, ControlKind::DefPushButton, 160, 267, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 214, 267, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

// The red, half-transparent pen and the brush values are only starting values; readFromRegistry or
// a stored line found in onInitDialog replaces them.
LineSettingsDialog::LineSettingsDialog(bool noInfoSection, std::int32_t lineId, int pointIndex, std::string mapName,
                                       MCW* chartWindow, bool applyBoxesEnabled, QWidget* parent)
    : ZelvoDialog(dialogTemplate(), parent), chartWindow(chartWindow), noInfoSection(noInfoSection),
      applyBoxesEnabled(applyBoxesEnabled), lineAttributes(0, 0, colour(255, 0, 0, 127)),
      brushAttributes(-1, colour(255, 0, 0, 127), colour(32, 0, 0, 127)), mapName(std::move(mapName)),
      lineId(lineId), pointIndex(pointIndex) {
    connectCommand(IDC_CLOSE_LINE, Notify::Clicked, [this] { closeLineClicked(); });
}

// Call it before the dialog opens, since onInitDialog copies the fields to the controls. A stored
// line still takes precedence over what was read here.
void LineSettingsDialog::readFromRegistry(const std::string& key) {
    DWORD value = 0;
    if (readRegistryDword(key, "close line", value)) closeLine = static_cast<int>(value);
    lineAttributes.readFromRegistry(key, "line attr");
    brushAttributes.readFromRegistry(key, "brush attr");
}

bool LineSettingsDialog::writeToRegistry(const std::string& key) const {
    // The write call stands before "ok" in both conditions below, so a failed write does not stop
    // the later ones; the result is true only when the three succeed.
    bool ok = writeRegistryDword(key, "close line", static_cast<DWORD>(closeLine));
    ok = lineAttributes.writeToRegistry(key, "line attr") && ok;
    return brushAttributes.writeToRegistry(key, "brush attr") && ok;
}

bool LineSettingsDialog::onInitDialog() {
    ZelvoDialog::onInitDialog();
    std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(mapName, lineId);
    // With no line for this map and id, the fields keep the values set before opening, and these
    // are what the dialog shows.
    if (line) {
        lineAttributes = line->getHeader().lineAttributes;
        brushAttributes = line->getHeader().brushAttributes;
        closeLine = line->isClosed() ? 1 : 0;
        const std::int32_t type = line->getLineType();
        // Type 0 is a plain line and 1 to 3 are the track types, so type 2 ticks the box and type
        // 0 leaves it clear.
        setButtonCheck(IDC_IS_TRACK, type >= 1 && type <= 3 ? 1 : 0);
    }
    if (window()) APIUtility::restoreWindowPlacement(window(), PlacementKey, true, false);

    std::unique_ptr<ZelvoSubDialog> penSub = std::make_unique<PenSettingsSubDlg>();
    // The raw pointer is taken first, because embedSubDialog is handed the unique_ptr itself and
    // may empty it.
    auto* pen = static_cast<PenSettingsSubDlg*>(penSub.get());
    if (embedSubDialog(penSub, IDC_PEN)) {
        pen->host = this;
        pen->window()->show();
    }
    std::unique_ptr<ZelvoSubDialog> brushSub = std::make_unique<BrushSettingsSubDlg>();
    auto* brush = static_cast<BrushSettingsSubDlg*>(brushSub.get());
    if (embedSubDialog(brushSub, IDC_BRUSH)) brush->window()->show();
    // Must follow the embedding, as enableFill looks the brush dialog up by its frame id, and the
    // loading of closeLine, which it tests.
    enableFill();

    // The third state is set up before the value, since closeLine may be 2, leave unchanged.
    if (auto* box = itemAs<QCheckBox>(IDC_CLOSE_LINE)) box->setTristate(closeLineThreeState);
    setButtonCheck(IDC_CLOSE_LINE, closeLine);

    if (noInfoSection) {
        // The dialog loses the section's height; OK and Cancel stay 6 pixels above the bottom.
        QWidget* placeholder = item(IDC_INFO);
        showItem(IDC_INFO, false);
        if (window() && placeholder) {
            // With a window 500 high and a placeholder of 260, the new height is 240, and a button
            // 24 high moves to y = 240 - 6 - 24 = 210. Its x stays.
            const QSize size(window()->width(), window()->height() - placeholder->height());
            window()->setFixedSize(size);
            for (const int id : {IDOK, IDCANCEL}) {
                if (QWidget* button = item(id)) button->move(button->x(), size.height() - 6 - button->height());
            }
        }
    } else {
        std::unique_ptr<ZelvoSubDialog> infoSub = std::make_unique<UserPolyLineInfoDialog>(chartWindow);
        auto* info = static_cast<UserPolyLineInfoDialog*>(infoSub.get());
        if (embedSubDialog(infoSub, IDC_INFO)) {
            info->window()->show();
            if (line) info->setLine(*line, mapName);
        }
    }

    if (pen) {
        for (const int check :
             {PenSettingsSubDlg::IDC_WIDTH_CHECK, PenSettingsSubDlg::IDC_STYLE_CHECK, PenSettingsSubDlg::IDC_COLOR_CHECK})
            pen->enableItem(check, applyBoxesEnabled);
        pen->setLineAttributes(lineAttributes);
    }
    if (brush) {
        brush->setBrushAttributes(brushAttributes);
        brush->initPatternCombo();
    }
    setLanguageTexts(*this, "str_LINESETTINGSDLG_TITLE",
                     {{IDC_CLOSE_LINE, "str_LINESETTINGSDLG_CLOSELINE"}, {IDC_IS_TRACK, "str_LINESETTINGSDLG_ISTRACK"}});
    return true;
}

// Only a closed line has a fill, so both 0 (open) and 2 (leave unchanged) disable the brush
// controls.
void LineSettingsDialog::enableFill() {
    if (auto* brush = findSubDialogAs<BrushSettingsSubDlg>(IDC_BRUSH)) brush->enableBrushControls(closeLine == 1);
}

void LineSettingsDialog::closeLineClicked() {
    // This keeps the field in step with the box. onOK does not read the box again, so the caller's
    // result depends on this assignment.
    closeLine = buttonCheck(IDC_CLOSE_LINE);
    enableFill();
}

// Called through the host interface once the pen dialog holds its new colour. Both brush colours
// take it, alpha included, so colours chosen for the brush earlier are replaced. The brush
// dialog's own attributes are changed first and then copied, which keeps the two in agreement.
void LineSettingsDialog::penColorChanged() {
    auto* pen = findSubDialogAs<PenSettingsSubDlg>(IDC_PEN);
    auto* brush = findSubDialogAs<BrushSettingsSubDlg>(IDC_BRUSH);
    if (!pen || !brush) return;
    const ColorRGBA& chosen = pen->attributes.getColour();
    brush->getBrushAttributes().setForeColour(chosen);
    brush->getBrushAttributes().setBackColour(chosen);
    brushAttributes = brush->getBrushAttributes();
    if (brush->window()) brush->window()->update();
    if (window()) window()->update();
}

// Values are fetched while the sub dialogs still exist, before endDialog. Without the information
// section, noteText and depthText stay empty and depthActive stays false, so the caller must not
// take them for the user's input.
void LineSettingsDialog::onOK() {
    if (auto* pen = findSubDialogAs<PenSettingsSubDlg>(IDC_PEN)) {
        lineAttributes.setLineStyle(pen->attributes.getLineStyle());
        lineAttributes.setWidthCode(pen->attributes.getWidthCode());
        lineAttributes.setColour(pen->attributes.getColour());
        applyWidth = pen->isWidthChecked();
        applyStyle = pen->isStyleChecked();
        applyColor = pen->isColorChecked();
    }
    if (auto* brush = findSubDialogAs<BrushSettingsSubDlg>(IDC_BRUSH)) brushAttributes = brush->getBrushAttributes();
    if (auto* info = findSubDialogAs<UserPolyLineInfoDialog>(IDC_INFO)) {
        noteText = info->getNoteText();
        depthText = info->getDepthText();
        depthActive = info->isDepthActive();
    }
    endDialog(IDOK);
}

void LineSettingsDialog::onDestroy() {
    // The placement is saved before the base class handles the destruction, while the window can
    // still be asked for it.
    if (window()) APIUtility::saveWindowPlacement(window(), PlacementKey);
    ZelvoDialog::onDestroy();
}
