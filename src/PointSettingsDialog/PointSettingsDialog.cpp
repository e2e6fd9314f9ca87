/*
 * Edits the attributes of a point in a dialog, using m_attributes and a few further members (event
 * mark, position, note) as the working copy. Callers fill that copy with setFastPoint or
 * setAttributes before the dialog runs, because onInitDialog loads the controls from it. Clicks on
 * check boxes, lists, colour buttons and the symbol button change the members at once, whereas the
 * edit fields are read in onOK. getFastPoint then carries the result into a point. Depth and
 * position are shown rounded, so their first shown text is kept to tell an edited field from an
 * untouched one.
 */
#include "PointSettingsDialog/PointSettingsDialog.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPoint.h"
#include "GuiUtility/APIUtility.h"
#include "LanguageManager/LanguageManager.h"
#include "PointSettingsDialog/PointOffsetDialog.h"
#include "Utility/StringUtility.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/LatLonText.h"
#include "Vector2D/SystemDatum.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "ZelvoDialog/LatLonEdit.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/CommonDialogs.h"

#include <QDialog>
#include <QWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

using namespace zelvo::platform;

namespace {

// Packs red into the low byte, green into the next and blue into the third, as COLORREF wants it:
// red 255, green 128, blue 0 gives 0x0080FF. Alpha has no place in the result, so it cannot be
// recovered from a COLORREF.
COLORREF colorRefOf(const ColorRGBA& c) {
    return static_cast<COLORREF>(c.red) | (static_cast<COLORREF>(c.green) << 8) | (static_cast<COLORREF>(c.blue) << 16);
}

} // namespace

const DialogResource& PointSettingsDialog::dialogTemplate() {
    // The lambda runs once, on the first call, and later calls return the same object, so the
    // reference stays valid until the program ends. The bare label ids 1422 to 1427 and 1399
    // appear again in onInitDialog, where they are paired with language keys; a change here has to
    // be made there too.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Point";
        r.cx = 290;
        r.cy = 246;
        r.controls = {
            {IDC_SYMBOL_SHOWN, ControlKind::CheckBox, 7, 9, 60, 10, "Symbol", 0},
            {IDC_SYMBOL, ControlKind::PushButton, 70, 6, 24, 16, "", ControlStyle::OwnerDraw},
            {IDC_SYMBOL_COLOR, ControlKind::PushButton, 98, 6, 24, 16, "", ControlStyle::OwnerDraw},
            {IDC_EVENT_MARK, ControlKind::CheckBox, 130, 9, 100, 10, "Event mark", ControlStyle::Disabled},
            {IDC_TEXT_SHOWN, ControlKind::CheckBox, 7, 30, 60, 10, "Text", 0},
            {IDC_TEXT, ControlKind::Edit, 70, 28, 180, 12, "", ControlStyle::AutoHScroll},
            {IDC_TEXT_COLOR, ControlKind::PushButton, 256, 26, 24, 16, "", ControlStyle::OwnerDraw},
            {1422, ControlKind::Static, 70, 46, 60, 8, "Size", 0},
            {IDC_TEXT_SIZE, ControlKind::DropDownList, 70, 56, 60, 60, "", ControlStyle::Sort},
            {1423, ControlKind::Static, 134, 46, 60, 8, "Horizontal", 0},
            {IDC_TEXT_HORZ, ControlKind::DropDownList, 134, 56, 60, 60, "", ControlStyle::Sort},
            {1424, ControlKind::Static, 198, 46, 60, 8, "Vertical", 0},
            {IDC_TEXT_VERT, ControlKind::DropDownList, 198, 56, 60, 60, "", ControlStyle::Sort},
            {IDC_DEPTH_SHOWN, ControlKind::CheckBox, 7, 78, 60, 10, "Depth", 0},
            {IDC_DEPTH, ControlKind::Edit, 70, 76, 50, 12, "", 0},
            {IDC_STATIC, ControlKind::Static, 124, 78, 30, 8, "[meter]", 0},
            {IDC_DEPTH_COLOR, ControlKind::PushButton, 158, 74, 24, 16, "", ControlStyle::OwnerDraw},
            {1425, ControlKind::Static, 7, 100, 60, 8, "Map", 0},
            {IDC_MAP, ControlKind::Edit, 70, 98, 210, 12, "", ControlStyle::ReadOnly},
            {1399, ControlKind::Static, 7, 118, 60, 8, "Position", 0},
            {IDC_LAT, ControlKind::Custom, 70, 116, 80, 12, "", ControlStyle::Disabled},
            {IDC_LON, ControlKind::Custom, 156, 116, 86, 12, "", ControlStyle::Disabled},
            {1426, ControlKind::Static, 7, 136, 60, 8, "Time", 0},
            {IDC_TIMESTAMP, ControlKind::Edit, 70, 134, 120, 12, "", ControlStyle::ReadOnly},
            {1427, ControlKind::Static, 7, 154, 60, 8, "Note", 0},
            {IDC_NOTE, ControlKind::Edit, 70, 152, 210, 66, "",
             ControlStyle::Multiline | ControlStyle::VScroll | ControlStyle::WantReturn | ControlStyle::AutoVScroll},
            {IDOK, ControlKind::DefPushButton, 176, 225, 50, 14, "OK", 0},
            {IDCANCEL, ControlKind::PushButton, 230, 225, 50, 14, "Cancel", 0},
        };
        return r;
    }();
    return resource;
}

// The number of decimals is picked from the unrounded magnitude, so the sign plays no part:
// -3.14159 gives "-3.14", 42.26 gives "42.3" and 250.4 gives "250". Just below a limit the
// rounding can carry over, as 9.999 gives "10.00".
std::string PointSettingsDialog::depthText(double depth) {
    const double magnitude = std::fabs(depth);
    const int decimals = magnitude < 10.0 ? 2 : magnitude < 100.0 ? 1 : 0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, depth);
    return buffer;
}

PointSettingsDialog::PointSettingsDialog(QWidget* parent) : Dialog(dialogTemplate(), parent) {
    // The template declares both position fields as Custom, so the widget has to come from this
    // factory. onInitDialog and onOK look the controls up as LatLonEdit and depend on that type.
    for (const int id : {IDC_LAT, IDC_LON})
        setControlFactory(id, [](QWidget* p, const ControlResource&) -> QWidget* { return new LatLonEdit(p); });
    // These handlers write into the working copy straight away, not at OK. After a Cancel the
    // members can therefore hold half-made changes, so a caller should read them back only when
    // the dialog ended with IDOK.
    connectCommand(IDC_SYMBOL_SHOWN, Notify::Clicked, [this] { m_attributes.symbolActive = buttonCheck(IDC_SYMBOL_SHOWN) == 1; });
    connectCommand(IDC_EVENT_MARK, Notify::Clicked, [this] { m_eventMark = buttonCheck(IDC_EVENT_MARK) == 1; });
    connectCommand(IDC_TEXT_SHOWN, Notify::Clicked, [this] { m_attributes.textActive = buttonCheck(IDC_TEXT_SHOWN) == 1; });
    connectCommand(IDC_DEPTH_SHOWN, Notify::Clicked, [this] { m_attributes.depthActive = buttonCheck(IDC_DEPTH_SHOWN) == 1; });
    // The lists are sorted by their translated text, so an index does not identify a choice; the
    // code is in the item data that fillCodeList stored. Without a selection the result is -1, and
    // the handlers below then leave the attribute as it was.
    auto codeOf = [this](int id) {
        QWidget* list = item(id);
        const int index = lists::curSel(list);
        return index < 0 ? -1 : static_cast<int>(lists::itemData(list, index));
    };
    connectCommand(IDC_TEXT_SIZE, Notify::SelChange, [this, codeOf] {
        if (const int code = codeOf(IDC_TEXT_SIZE); code >= 0) m_attributes.textSize = code;
    });
    connectCommand(IDC_TEXT_HORZ, Notify::SelChange, [this, codeOf] {
        if (const int code = codeOf(IDC_TEXT_HORZ); code >= 0) m_attributes.textHorizontalAlign = code;
    });
    connectCommand(IDC_TEXT_VERT, Notify::SelChange, [this, codeOf] {
        if (const int code = codeOf(IDC_TEXT_VERT); code >= 0) m_attributes.textVerticalAlign = code;
    });
    connectCommand(IDC_SYMBOL, Notify::Clicked, [this] { chooseSymbol(); });
    // The colour goes in by reference, so chooseColour edits the member itself and the same
    // routine serves symbol, text and depth.
    connectCommand(IDC_SYMBOL_COLOR, Notify::Clicked, [this] { chooseColour(m_attributes.symbolColor); });
    connectCommand(IDC_TEXT_COLOR, Notify::Clicked, [this] { chooseColour(m_attributes.textColor); });
    connectCommand(IDC_DEPTH_COLOR, Notify::Clicked, [this] { chooseColour(m_attributes.depthColor); });
}

// Takes the point over into the members without touching a control, so it must come before the
// dialog is run. It is also what makes the position editable: with setAttributes alone
// m_positionEditable stays false and the latitude and longitude fields are disabled.
void PointSettingsDialog::setFastPoint(const FastPoint& point, const std::string& mapName) {
    const FastPointAttributes& a = point.attributes;
    m_position = GeoPos(point.getLat(), point.getLon(), true, point.getHeight());
    m_attributes.symbolActive = a.symbolActive;
    m_attributes.symbol = a.symbol;
    m_attributes.symbolColor = a.symbolColor;
    m_eventMark = a.eventMark;
    m_attributes.textActive = a.textActive;
    m_attributes.text = a.getText();
    m_attributes.textColor = a.textColor;
    m_attributes.textSize = a.textSize;
    m_attributes.textHorizontalAlign = a.horizontalAlignment;
    m_attributes.textVerticalAlign = a.verticalAlignment;
    m_attributes.depthActive = a.depthActive;
    m_attributes.depthColor = a.depthColor;
    m_noteId = a.noteId;
    m_positionEditable = true;
    // Value and text are kept as a pair. A depth of 12.3456 is shown as "12.3"; if that text is
    // still there at the end, getFastPoint writes 12.3456 back and not 12.3.
    m_attributes.depth = depthText(a.depth);
    m_storedDepth = a.depth;
    m_storedDepthText = m_attributes.depth;
    m_hasStoredDepth = true;
    m_mapName = mapName;
    m_noteText.clear();
    // The note is looked up only with a map name and a note id other than -1. A failed lookup is
    // logged and the text cleared again, so the dialog opens with an empty note instead of
    // whatever the call may have left in the string.
    if (!mapName.empty() && m_noteId != -1 && !FastPlotDB::getNote(mapName, m_noteId, m_noteText)) {
        ZELVO_LOG("PointSettingsDialog::setFastPoint", "getNote failed");
        m_noteText.clear();
    }
    m_timeStampText = formatTimeStamp(point.getTimeStamp());
}

// Writes the working copy into the point. The note is not part of this: its text has to be fetched
// with getNoteText and stored by the caller.
void PointSettingsDialog::getFastPoint(FastPoint& point) const {
    FastPointAttributes& a = point.attributes;
    point.setPosition(m_position);
    a.symbolActive = m_attributes.symbolActive;
    a.symbol = m_attributes.symbol;
    a.symbolColor = m_attributes.symbolColor;
    a.eventMark = m_eventMark;
    // A text that is switched on but empty counts as switched off, so no point ends up with an
    // active blank label. In that branch the text already held by the point is left alone.
    if (m_attributes.textActive && !m_attributes.text.empty()) {
        a.textActive = true;
        point.setText(m_attributes.text);
    } else {
        a.textActive = false;
    }
    a.textColor = m_attributes.textColor;
    a.textSize = m_attributes.textSize;
    a.horizontalAlignment = m_attributes.textHorizontalAlign;
    a.verticalAlignment = m_attributes.textVerticalAlign;
    a.depthActive = m_attributes.depthActive;
    // With the depth switched off, the point keeps its former depth and depth colour; only the
    // active flag changes.
    if (m_attributes.depthActive) {
        double depth = 0.0;
        if (m_hasStoredDepth && m_attributes.depth == m_storedDepthText) {
            // The shown text is rounded: an untouched depth keeps its stored value.
            a.depth = m_storedDepth;
        } else if (stringToDouble(m_attributes.depth, depth)) {
            // Typed depths are limited to 15000 metres either way, so 20000 becomes 15000. The
            // stored value above is passed on without this limit.
            a.depth = std::clamp(depth, -15000.0, 15000.0);
        } else {
            // A text that cannot be read as a number turns the depth label off and leaves the old
            // depth in the point.
            a.depthActive = false;
        }
        a.depthColor = m_attributes.depthColor;
    }
}

// Fills a drop-down list with translated texts, ties each one to its code and selects the item
// that carries the given code.
void PointSettingsDialog::fillCodeList(int id, std::initializer_list<std::pair<const char*, int>> items, int code) {
    QWidget* list = item(id);
    lists::resetContent(list);
    for (const auto& [key, value] : items) {
        // The index returned by addString has to be used here, not a running count, because the
        // lists are created with the Sort style and a text may land anywhere.
        const int index = lists::addString(list, LanguageManager::getStr(key));
        lists::setItemData(list, index, value);
    }
    // Start from no selection, so that a code missing from the items shows an empty list instead
    // of a wrong choice. The attribute then keeps its value until the user picks something. For
    // example, code 2 is in the size list but not in the vertical one.
    lists::setCurSel(list, -1);
    for (int i = 0; i < lists::count(list); ++i)
        if (lists::itemData(list, i) == code) {
            lists::setCurSel(list, i);
            break;
        }
}

// Loads the controls from the members after the base class has done its own set-up. Members
// changed after this point are not shown until the dialog is opened anew, apart from the
// owner-drawn buttons, which are painted from the members.
bool PointSettingsDialog::onInitDialog() {
    Dialog::onInitDialog();
    APIUtility::restoreWindowPlacement(window(), RegistryKey, true, false);
    setButtonCheck(IDC_SYMBOL_SHOWN, m_attributes.symbolActive ? 1 : 0);
    setButtonCheck(IDC_EVENT_MARK, m_eventMark ? 1 : 0);

    // m_position is held in WGS84, while the user sees and types the position in the system datum.
    // onOK makes the opposite conversion, so the two calls have to stay a pair.
    const GeoPos shown = SystemDatum::fromWGS84(m_position);
    if (auto* lat = itemAs<LatLonEdit>(IDC_LAT)) {
        lat->setHemispheres(true);
        setItemText(IDC_LAT, formatLatitude(shown.getLat(), 8, 'N', 'S'));
        // The text is read back from the control, not taken from the formatter, because the
        // control may present it differently. onOK compares against this same reading, so a
        // difference there means that the user edited the field.
        m_shownLat = itemText(IDC_LAT);
    }
    if (auto* lon = itemAs<LatLonEdit>(IDC_LON)) {
        lon->setHemispheres(false);
        setItemText(IDC_LON, formatLongitude(shown.getLon(), 8, 'E', 'W'));
        m_shownLon = itemText(IDC_LON);
    }
    enableItem(IDC_LAT, m_positionEditable);
    enableItem(IDC_LON, m_positionEditable);

    // The keys replace the English captions of the template. Controls missing from this table,
    // such as "[meter]", get no translation here.
    setLanguageTexts(*this, "str_POINTSETTINGSDLG_TITLE",
                     {{IDC_SYMBOL_SHOWN, "str_POINTSETTINGSDLG_SYMBOL"},
                      {IDC_EVENT_MARK, "str_POINTSETTINGSDLG_EVENTMATK"},
                      {IDC_TEXT_SHOWN, "str_POINTSETTINGSDLG_TEXT"},
                      {1422, "str_POINTSETTINGSDLG_TEXT_SIZE"},
                      {1423, "str_POINTSETTINGSDLG_TEXT_HORZ"},
                      {1424, "str_POINTSETTINGSDLG_TEXT_VERT"},
                      {IDC_DEPTH_SHOWN, "str_POINTSETTINGSDLG_DEPTH"},
                      {1425, "str_POINTSETTINGSDLG_MAP"},
                      {1399, "str_POINTSETTINGSDLG_POS"},
                      {1426, "str_POINTSETTINGSDLG_TIMESTAMP"},
                      {1427, "str_POINTSETTINGSDLG_NOTE"}});

    setButtonCheck(IDC_TEXT_SHOWN, m_attributes.textActive ? 1 : 0);
    setItemText(IDC_TEXT, m_attributes.text);
    fillCodeList(IDC_TEXT_SIZE,
                 {{"str_POINTSETTINGSDLG_TEXT_SMALL", 0}, {"str_POINTSETTINGSDLG_TEXT_NORMAL", 1},
                  {"str_POINTSETTINGSDLG_TEXT_LARGE", 2}},
                 m_attributes.textSize);
    fillCodeList(IDC_TEXT_HORZ,
                 {{"str_POINTSETTINGSDLG_TEXT_LEFT", 0}, {"str_POINTSETTINGSDLG_TEXT_CENTER", 1},
                  {"str_POINTSETTINGSDLG_TEXT_RIGHT", 2}},
                 m_attributes.textHorizontalAlign);
    // The vertical codes are 3, 1 and 4, not 0 to 2: the centre shares code 1 with the horizontal
    // list, while top and bottom have numbers of their own. Codes must not be derived from a
    // position in the list.
    fillCodeList(IDC_TEXT_VERT,
                 {{"str_POINTSETTINGSDLG_TEXT_TOP", 3}, {"str_POINTSETTINGSDLG_TEXT_CENTER", 1},
                  {"str_POINTSETTINGSDLG_TEXT_BOTTOM", 4}},
                 m_attributes.textVerticalAlign);

    setButtonCheck(IDC_DEPTH_SHOWN, m_attributes.depthActive ? 1 : 0);
    setItemText(IDC_DEPTH, m_attributes.depth);
    setItemText(IDC_MAP, m_mapName);
    setItemText(IDC_TIMESTAMP, m_timeStampText);
    setItemText(IDC_NOTE, m_noteText);

    if (m_areaMode) {
        for (const int id : {IDC_SYMBOL_SHOWN, IDC_SYMBOL, IDC_SYMBOL_COLOR, IDC_EVENT_MARK, IDC_TEXT_SHOWN})
            enableItem(id, false);
        setButtonCheck(IDC_TEXT_SHOWN, 1);
        enableItem(IDC_TEXT, false);
        for (const int id : {IDC_TEXT_SIZE, IDC_TEXT_HORZ, IDC_TEXT_VERT, IDC_TEXT_COLOR}) enableItem(id, true);
        for (const int id : {IDC_DEPTH_SHOWN, IDC_DEPTH, IDC_DEPTH_COLOR, IDC_NOTE}) enableItem(id, false);
    }
    return true;
}

// Works out from the check boxes which controls are usable, so the click handlers need not do it.
// The event mark belongs to the symbol group and is greyed out with it, though its own state is
// kept.
void PointSettingsDialog::onKickIdle() {
    const bool symbol = buttonCheck(IDC_SYMBOL_SHOWN) == 1;
    const bool text = buttonCheck(IDC_TEXT_SHOWN) == 1;
    const bool depth = buttonCheck(IDC_DEPTH_SHOWN) == 1;
    for (const int id : {IDC_SYMBOL, IDC_SYMBOL_COLOR, IDC_EVENT_MARK}) enableItem(id, symbol);
    for (const int id : {IDC_TEXT, IDC_TEXT_COLOR, IDC_TEXT_SIZE, IDC_TEXT_HORZ, IDC_TEXT_VERT}) enableItem(id, text);
    for (const int id : {IDC_DEPTH, IDC_DEPTH_COLOR}) enableItem(id, depth);
}

// Validates the position first and copies the edit fields last, so a refused position leaves text,
// depth and note in the members as they were.
void PointSettingsDialog::onOK() {
    // The shown position is rounded to a thousandth of a minute: untouched, it keeps its stored value.
    if (m_positionEditable && (itemText(IDC_LAT) != m_shownLat || itemText(IDC_LON) != m_shownLon)) {
        const auto* lat = itemAs<LatLonEdit>(IDC_LAT);
        const auto* lon = itemAs<LatLonEdit>(IDC_LON);
        // A missing control yields DBL_MAX, which fails the range test below and ends in the error
        // message instead of a made-up coordinate.
        const double latitude = lat ? lat->getValue() : DBL_MAX;
        const double longitude = lon ? lon->getValue() : DBL_MAX;
        // A text that is no position would put the point at a pole or the date line.
        if (std::fabs(latitude) > 90.0 || std::fabs(longitude) > 180.0) {
            messageBox(LanguageManager::getStr("str_BAD_POSITION_TEXT"), LanguageManager::getStr("str_ERROR_MSG_TITLE"),
                       MB_OK | MB_ICONERROR | MB_TASKMODAL);
            // Returning without Dialog::onOK leaves the typed text in place for the user to
            // correct.
            return;
        }
        m_position = SystemDatum::toWGS84(GeoPos(latitude, longitude, true, 0.0));
    }
    m_attributes.text = itemText(IDC_TEXT);
    // The depth is stored as raw text. It is turned into a number in getFastPoint, which also
    // needs the exact text to recognise an untouched depth.
    m_attributes.depth = itemText(IDC_DEPTH);
    m_noteText = itemText(IDC_NOTE);
    Dialog::onOK();
}

void PointSettingsDialog::onDestroy() {
    // The placement is stored under the key that onInitDialog restores from, and before the base
    // class handles the destruction, while window() can still be asked for.
    APIUtility::saveWindowPlacement(window(), RegistryKey);
    Dialog::onDestroy();
}

// Runs the colour picker on the given member. Only the three colour bytes are written back, so the
// alpha value stays what it was; on Cancel nothing changes.
void PointSettingsDialog::chooseColour(ColorRGBA& colour) {
    COLORREF chosen = colorRefOf(colour);
    if (!zelvo::platform::chooseColor(window(), chosen)) return;
    colour.red = static_cast<std::uint8_t>(chosen & 0xFF);
    colour.green = static_cast<std::uint8_t>((chosen >> 8) & 0xFF);
    colour.blue = static_cast<std::uint8_t>((chosen >> 16) & 0xFF);
    // The buttons are painted from the members in onDrawItem, so a changed colour becomes visible
    // only through a repaint.
    if (window()) window()->update();
}

// The colour is handed over for display in the chooser, but only the symbol is taken back, and
// only after OK.
void PointSettingsDialog::chooseSymbol() {
    PointOffsetDialog chooser(true, window());
    chooser.setSymbol(m_attributes.symbol, m_attributes.symbolColor);
    if (chooser.doModal() == IDOK) m_attributes.symbol = chooser.getSelectedSymbol();
    if (window()) window()->update();
}

// Paints the four picture buttons from the working copy. The symbol button uses the symbol colour
// as well, so picking that colour alters two buttons.
void PointSettingsDialog::onDrawItem(DrawItemInfo& info) {
    switch (info.controlId) {
    case IDC_SYMBOL: drawSymbolColorButton(info, m_attributes.symbol, colorRefOf(m_attributes.symbolColor)); break;
    case IDC_SYMBOL_COLOR: drawColorButton(info, colorRefOf(m_attributes.symbolColor)); break;
    case IDC_TEXT_COLOR: drawColorButton(info, colorRefOf(m_attributes.textColor)); break;
    case IDC_DEPTH_COLOR: drawColorButton(info, colorRefOf(m_attributes.depthColor)); break;
    default: break;
    }
}
