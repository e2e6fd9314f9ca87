/*
 * Shows what is known about one target, identified by its id, as a table of captions and values,
 * and offers to send a text message when it is an AIS target. Data enters through targetUpdated,
 * called once on opening and then for later reports: it picks the radar or the AIS rows, completes
 * the caption and lays the window out. The list finds its rows by row id and adds a row when it
 * first gets a value, so captions must be loaded before any value is set. While the window is
 * active its target is highlighted. Closing detaches the dialog from the instrument and tells the
 * kernel before the dialog is deleted.
 */
#include "TargetWindows/TargetInfoDlg.h"

#include "AISReceiver/AISSixBit.h"
#include "GuiUtility/APIUtility.h"
#include "TargetWindows/TargetTexts.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "TargetWindows/TargetWindowsKernel.h"
#include "TargetWindows/WindowActivation.h"
#include "Utility/StringUtility.h"
#include "Vector2D/LatLonText.h"
#include "ZelvoDialog/DeferredDelete.h"
#include "ZelvoDialog/PickDialogs.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPalette>

using namespace zelvo::platform;

namespace {

// Indexed by row id in initRows, so the order here must follow the row ids of the list. The array
// size is fixed by RowCount: a key left out would still compile and leave a null pointer at the
// end.
const char* const kRowKeys[TargetInfoListCtrl::RowCount] = {
    "str_TARGETINFODLG_ROW_MMSI",        "str_TARGETINFODLG_ROW_NATIONALITY", "str_TARGETINFODLG_ROW_NAVIGATIONALSTATUS",
    "str_TARGETINFODLG_ROW_LAT",         "str_TARGETINFODLG_ROW_LON",         "str_TARGETINFODLG_ROW_SMG",
    "str_TARGETINFODLG_ROW_CMG",         "str_TARGETINFODLG_ROW_HDG",         "str_TARGETINFODLG_ROW_TURNRATE",
    "str_TARGETINFODLG_ROW_IMONUMBER",   "str_TARGETINFODLG_ROW_NAME",        "str_TARGETINFODLG_ROW_CALLSIGN",
    "str_TARGETINFODLG_ROW_SHIPTYPE",    "str_TARGETINFODLG_ROW_CARGOTYPE",   "str_TARGETINFODLG_ROW_LENGTH",
    "str_TARGETINFODLG_ROW_WIDTH",       "str_TARGETINFODLG_ROW_GPSXOFFSET",  "str_TARGETINFODLG_ROW_GPSYOFFSET",
    "str_TARGETINFODLG_ROW_ETA",         "str_TARGETINFODLG_ROW_DESTINATION", "str_TARGETINFODLG_ROW_MAXDRAFT",
    "str_TARGETINFODLG_ROW_BEARING",     "str_TARGETINFODLG_ROW_DIST",        "str_TARGETINFODLG_ROW_CPA",
    "str_TARGETINFODLG_ROW_TCPA",
};

const std::string kNotAvailable = NotAvailableText;

// An MMSI has nine digits, so leading zeros belong to it: 2345678 is shown as 002345678.
std::string mmsiText(std::int32_t mmsi) { return formatInt(mmsi, 9, '0'); }

// The first report in the given order whose flag is set, else null.
template <class Report, class Flag>
const Report* firstValid(std::initializer_list<const Report*> reports, Flag flag) {
    // The order of the list is the order of preference. The pointers are followed unchecked, so
    // none may be null; callers pass addresses of reports held inside the target.
    for (const Report* report : reports)
        if (report->*flag) return report;
    return nullptr;
}

std::string etaPart(bool valid, unsigned value, bool padded) {
    if (!valid) return "??";
    return (padded && value < 10 ? "0" : "") + std::to_string(value);
}

// Every character an addressed text may hold, as one text.
std::string sixBitAlphabet() {
    std::string all;
    for (const std::string_view c : ais::sixBitCharacters()) all += c;
    return all;
}

} // namespace

// --- TargetInfoListCtrl ---------------------------------------------------------

TargetInfoListCtrl::TargetInfoListCtrl(QWidget* parent, unsigned style) : CListCtrlEx(parent, style) {
    setRootIsDecorated(false);
}

// Removes old columns and captions first, so it can be called again without doubling them. A row
// added before this call would get the "-error-" caption.
void TargetInfoListCtrl::initRows() {
    while (getColumnCount() > 0) deleteColumn(0);
    insertColumn(0, languageText("str_TARGETINFODLG_COL_0"));
    insertColumn(1, languageText("str_TARGETINFODLG_COL_1"));
    m_captions.clear();
    for (int id = 0; id < RowCount; ++id) m_captions[id] = languageText(kRowKeys[id]);
}

std::string TargetInfoListCtrl::getRowCaption(int rowId) const {
    const auto found = m_captions.find(rowId);
    return found == m_captions.end() ? "-error-" : found->second;
}

// Looks the row up by the id in its item data, not by its position. The first value for an id
// appends a row and later ones only replace its text, so the order of the first calls fixes the
// order on screen.
void TargetInfoListCtrl::setRowValue(int rowId, const std::string& text) {
    for (int r = 0; r < getItemCount(); ++r)
        if (getItemData(r) == rowId) {
            setItemText(r, 1, text);
            return;
        }
    const int r = insertItem(getItemCount(), getRowCaption(rowId));
    setItemText(r, 1, text);
    // Without this id the next call would not find the row and would append a second one.
    setItemData(r, rowId);
    // The caption column looks like a row header.
    if (QTreeWidgetItem* item = row(r)) item->setBackground(0, palette().brush(QPalette::Button));
}

// An empty result means either that the row does not exist yet or that its text is empty.
std::string TargetInfoListCtrl::rowValue(int rowId) const {
    for (int r = 0; r < getItemCount(); ++r)
        if (getItemData(r) == rowId) return getItemText(r, 1);
    return {};
}

std::vector<int> TargetInfoListCtrl::rowIds() const {
    std::vector<int> ids;
    for (int r = 0; r < getItemCount(); ++r) ids.push_back(static_cast<int>(getItemData(r)));
    return ids;
}

// --- TargetInfoDlg ----------------------------------------------------------------

const DialogResource& TargetInfoDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Target Info";
        r.cx = 170;
        r.cy = 214;
        r.fontName = "MS Shell Dlg";
        r.style = DialogStyle::Resizable;
        // The list's 200 units and the button's 14 fill the height of 214. This is only the
        // starting arrangement; layout() places both again for the real window size.
        r.controls = {
            {IDC_LIST, ControlKind::ListView, 0, 0, 170, 200, "", ControlStyle::Border | ControlStyle::TabStop},
            {IDC_SEND, ControlKind::PushButton, 0, 200, 170, 14, "Send Text Message"},
        };
        return r;
    }();
    return resource;
}

TargetInfoDlg::TargetInfoDlg(int targetId, TargetWindowsKernel* kernel, Arpa* instrument, QWidget* parent)
    : Dialog(dialogTemplate(), parent), m_targetId(targetId), m_kernel(kernel), m_instrument(instrument) {
    // Has to come first of all uses of list(), which looks the control up by this type.
    subclassControl<TargetInfoListCtrl>(IDC_LIST);
    connectCommand(IDC_SEND, Notify::Clicked, [this] { OnSendTextMessage(); });
}

TargetInfoDlg::~TargetInfoDlg() {
    // Covers a dialog destroyed without OnClose. After OnClose the pointer is null, so the
    // observer is not detached twice.
    if (m_instrument) m_instrument->detachObserver(this);
}

TargetInfoListCtrl* TargetInfoDlg::list() const { return itemAs<TargetInfoListCtrl>(IDC_LIST); }

bool TargetInfoDlg::onInitDialog() {
    Dialog::onInitDialog();
    setItemText(IDC_SEND, languageText("str_TGT_INFO_DLG_SEND_MSG_BTN"));
    // The captions must be loaded before targetUpdated adds the first rows below.
    if (TargetInfoListCtrl* rows = list()) rows->initRows();
    if (m_kernel)
        if (ArpaTarget* target = m_kernel->findArpaTarget(m_targetId)) targetUpdated(target);
    // Repeated here because targetUpdated, which sizes the columns through layout(), is not
    // reached when the kernel or the target is missing.
    if (TargetInfoListCtrl* rows = list()) rows->autoSizeColumns();
    APIUtility::restoreWindowPlacement(window(), PlacementKey, true, true);
    // The callback uses this dialog, so the watcher is kept as a member of it. It is set up last,
    // once the rows are filled.
    m_activation = std::make_unique<WindowActivation>(window(), [this](bool active) { OnActivate(active); });
    return true;
}

void TargetInfoDlg::targetUpdated(ArpaTarget* target) {
    // Null and reports about other targets are ignored, so the caller need not filter them.
    if (!target || target->getId() != m_targetId) return;
    // Set before layout() runs below, which reserves room for the button by this flag.
    m_aisTarget = target->targetType == ArpaTarget::AISTarget;
    showItem(IDC_SEND, m_aisTarget);
    std::string caption = target->targetType == ArpaTarget::RadarTarget ? "ARPA"
                          : m_aisTarget                                ? "AIS"
                                                                       : "????";
    caption += ": ";
    // CPA depends on a known bearing and range, while TCPA brings its own validity flag to the
    // formatter.
    const std::string cpa = target->hasBearingAndRange() ? formatCpaText(target->getCPA()) : kNotAvailable;
    const std::string tcpa = formatTcpaText(target->getTCPA(), target->isTCPAValid());
    if (target->targetType == ArpaTarget::RadarTarget) showRadarRows(*target, cpa, tcpa, caption);
    else if (m_aisTarget) showAisRows(*target, cpa, tcpa, caption);
    setCaption(caption);
    layout();
}

void TargetInfoDlg::showRadarRows(const ArpaTarget& target, const std::string& cpa, const std::string& tcpa,
                                  std::string& caption) {
    TargetInfoListCtrl* rows = list();
    if (!rows) return;
    caption += target.getName();
    // Until a report was placed from a current own position the target has no
    // place: its range and bearing stand, its latitude and longitude are not known.
    const GeoPos& position = target.getPosition();
    // One flag decides both coordinates, so latitude and longitude are either both shown or both
    // marked as not available.
    const bool placed = target.hasPlace();
    rows->setRowValue(TargetInfoListCtrl::RowLat,
                      placed ? formatLatitude(position.getLat(), 8, 'N', 'S') : kNotAvailable);
    rows->setRowValue(TargetInfoListCtrl::RowLon,
                      placed ? formatLongitude(position.getLon(), 8, 'E', 'W') : kNotAvailable);
    rows->setRowValue(TargetInfoListCtrl::RowBearing, formatTargetBearing(target.getBearing()));
    rows->setRowValue(TargetInfoListCtrl::RowDist, formatTargetDistance(target.getRange()));
    rows->setRowValue(TargetInfoListCtrl::RowCmg,
                      target.hasCourse() ? formatTargetCourse(target.getCourse()) : kNotAvailable);
    rows->setRowValue(TargetInfoListCtrl::RowSmg,
                      target.hasSpeed() ? formatTargetSpeed(target.getSpeedMadeGood()) : kNotAvailable);
    rows->setRowValue(TargetInfoListCtrl::RowCpa, cpa);
    rows->setRowValue(TargetInfoListCtrl::RowTcpa, tcpa);
}

void TargetInfoDlg::showAisRows(const ArpaTarget& target, const std::string& cpa, const std::string& tcpa,
                                std::string& caption) {
    TargetInfoListCtrl* rows = list();
    if (!rows) return;
    using R = TargetInfoListCtrl;
    // The target holds its reports side by side, and each field has its own validity flag. The
    // rows below are therefore put together field by field, not taken from one report as a whole.
    const AIS_Message_1& a = target.classAReport;
    const AIS_Message_4& base = target.baseStationReport;
    const AIS_Message_18& b = target.classBReport;
    const AIS_Message_5& s = target.staticData;
    // The text argument is built before the flag is checked, so the formatting also runs for
    // fields that are not valid; its result is then dropped.
    auto value = [&](bool valid, const std::string& text) { return valid ? text : kNotAvailable; };

    // A class A report is preferred for the identity, then the base station report, then class B.
    // MMSI and country are looked up separately, so a report lacking one can still supply the
    // other.
    const std::initializer_list<const AIS_IdentityGroup*> identities = {&a, &base, &b};
    const AIS_IdentityGroup* withMmsi = firstValid(identities, &AIS_IdentityGroup::mmsiValid);
    const std::string mmsi = withMmsi ? mmsiText(withMmsi->mmsi) : kNotAvailable;
    rows->setRowValue(R::RowMmsi, mmsi);
    caption += mmsi;
    const AIS_IdentityGroup* withCountry = firstValid(identities, &AIS_IdentityGroup::countryValid);
    rows->setRowValue(R::RowNationality, withCountry ? withCountry->country : kNotAvailable);
    rows->setRowValue(R::RowNavigationalStatus, value(a.navigationalStatusTextValid, a.navigationalStatusText));

    // Here the base station comes last, unlike in the identity list: its position counts only when
    // neither class A nor class B has a valid one.
    const std::initializer_list<const AIS_Position*> positions = {&a, &b, &base};
    const AIS_Position* withLat = firstValid(positions, &AIS_Position::latitudeValid);
    const AIS_Position* withLon = firstValid(positions, &AIS_Position::longitudeValid);
    rows->setRowValue(R::RowLat, withLat ? formatLatitude(withLat->latitude, 8, 'N', 'S') : kNotAvailable);
    rows->setRowValue(R::RowLon, withLon ? formatLongitude(withLon->longitude, 8, 'E', 'W') : kNotAvailable);

    // Bearing, distance and approach only from a moving station's own position,
    // and only once the own ship has one of this run to measure from.
    const bool moving = ((a.latitudeValid && a.longitudeValid) || (b.latitudeValid && b.longitudeValid)) &&
                        target.hasBearingAndRange();
    // A target with only a base station position still shows latitude and longitude above, but
    // these four rows read as not available.
    rows->setRowValue(R::RowBearing, moving ? formatTargetBearing(target.getBearing()) : kNotAvailable);
    rows->setRowValue(R::RowDist, moving ? formatTargetDistance(target.getRange()) : kNotAvailable);
    rows->setRowValue(R::RowCpa, moving ? cpa : kNotAvailable);
    rows->setRowValue(R::RowTcpa, moving ? tcpa : kNotAvailable);

    // Class A is asked first and class B fills in where the flag is not set. Speed, course and
    // heading are chosen independently of each other.
    const std::initializer_list<const AIS_PositionCourseSpeed*> movers = {&a, &b};
    const auto* withSpeed = firstValid(movers, &AIS_PositionCourseSpeed::speedOverGroundValid);
    const auto* withCourse = firstValid(movers, &AIS_PositionCourseSpeed::courseOverGroundValid);
    const auto* withHeading = firstValid(movers, &AIS_PositionCourseSpeed::trueHeadingValid);
    rows->setRowValue(R::RowSmg, withSpeed ? formatDouble(withSpeed->speedOverGround, 1, 0, ' ') : kNotAvailable);
    rows->setRowValue(R::RowCmg, withCourse ? formatBearing(withCourse->courseOverGround, 1) : kNotAvailable);
    rows->setRowValue(R::RowHdg, withHeading ? formatBearing(withHeading->trueHeading, 1) : kNotAvailable);
    // The turn rate, like the navigational status, is taken from the class A report alone.
    rows->setRowValue(R::RowTurnRate, value(a.rateOfTurnValid, formatRateOfTurn(a.rateOfTurn)));

    rows->setRowValue(R::RowImoNumber, value(s.imoNumberValid, formatInt(s.imoNumber, 0, ' ')));
    rows->setRowValue(R::RowName, value(s.nameValid, s.name));
    rows->setRowValue(R::RowCallSign, value(s.callSignValid, s.callSign));
    rows->setRowValue(R::RowShipType, value(s.shipTypeTextValid, s.shipTypeText));
    rows->setRowValue(R::RowCargoType, value(s.shipTypeDetailTextValid, s.shipTypeDetailText));
    rows->setRowValue(R::RowLength, value(s.lengthValid, formatInt(s.length, 0, ' ')));
    rows->setRowValue(R::RowWidth, value(s.beamValid, formatInt(s.beam, 0, ' ')));
    rows->setRowValue(R::RowGpsXOffset, value(s.referenceOffsetAheadValid, formatInt(s.referenceOffsetAhead, 0, ' ')));
    rows->setRowValue(R::RowGpsYOffset, value(s.referenceOffsetToPortValid, formatInt(s.referenceOffsetToPort, 0, ' ')));

    std::string eta = kNotAvailable;
    if (s.etaHourValid || s.etaMinuteValid || s.etaDayValid || s.etaMonthValid)
        eta = etaPart(s.etaHourValid, s.etaHour, true) + ":" + etaPart(s.etaMinuteValid, s.etaMinute, true) + " " +
              etaPart(s.etaDayValid, s.etaDay, false) + "/" + etaPart(s.etaMonthValid, s.etaMonth, false) +
              " [hh:mm DD/MM]";
    rows->setRowValue(R::RowEta, eta);
    rows->setRowValue(R::RowDestination, value(s.destinationValid, s.destination));
    rows->setRowValue(R::RowMaxDraft, value(s.draughtValid, formatDouble(s.draught, 2, 0, ' ')));
}

// Only the caption changes; the rows keep their last values. A later update for the same id writes
// the normal caption again.
void TargetInfoDlg::targetLost(ArpaTarget* target) {
    if (!target || target->getId() != m_targetId) return;
    setCaption("TARGET LOST");
}

void TargetInfoDlg::OnSendTextMessage() {
    MultiLineEditDialog editor(window());
    editor.readOnly = false;
    editor.textLimit = 432;
    editor.showCounter = true;
    // Limits typing to the characters of the AIS six-bit set, the only ones an addressed text can
    // hold.
    editor.acceptedChars = sixBitAlphabet();
    editor.title = languageText("str_SEND_TXT_MSG_DLG_CAPTION");
    editor.prompt = languageText("str_SEND_TXT_MSG_DLG_STATIC");
    editor.text = m_lastMessage;
    if (editor.doModal() != IDOK) return;
    // Kept before sending, so after a failure the editor opens with the same text and the user can
    // try again. Cancelling the editor leaves the earlier text in place.
    m_lastMessage = editor.text;
    if (!m_kernel) return;
    std::string error;
    // True means sent, and nothing is reported. Otherwise the kernel's error text goes into the
    // message box.
    if (m_kernel->sendAISMessage(m_lastMessage, m_targetId, error)) return;
    const std::string title = languageText("str_ERROR_MSG_TITLE");
    messageBox(title + "\r\n" + error, title, MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void TargetInfoDlg::OnActivate(bool active) {
    if (!m_kernel) return;
    // The target is looked up by id each time instead of being kept as a pointer, since it may
    // have gone in the meantime. Losing activation clears the highlight again.
    if (ArpaTarget* target = m_kernel->findArpaTarget(m_targetId)) target->highlighted = active;
}

// The dialog first cuts its ties to the instrument and the kernel, so neither goes on using it.
// The placement is saved while the window still exists, and the deletion is deferred because this
// method is still running on the object.
void TargetInfoDlg::OnClose() {
    if (m_instrument) m_instrument->detachObserver(this);
    m_instrument = nullptr;
    if (m_kernel) m_kernel->targetInfoDlgCloses(this);
    if (window()) APIUtility::saveWindowPlacement(window(), PlacementKey);
    deleteDialogLater(this);
}

// Returning true marks the key as handled, which keeps Escape and both Enter keys from their usual
// effect in a dialog.
bool TargetInfoDlg::onPreTranslateKey(QWidget*, QKeyEvent& event) {
    // Only the close box closes the window.
    return event.key() == Qt::Key_Escape || event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

void TargetInfoDlg::onSize(SizeType type, int, int) {
    // A minimized window has no useful size to arrange the controls in.
    if (type != SizeType::Minimized) layout();
}

void TargetInfoDlg::layout() {
    QDialog* dialog = window();
    QWidget* rows = item(IDC_LIST);
    QWidget* send = item(IDC_SEND);
    // The method can be reached from a size event, so it does nothing unless the window and both
    // controls exist.
    if (!dialog || !rows || !send) return;
    const int w = dialog->width();
    const int h = dialog->height();
    // The button keeps its height at the bottom edge and the list takes the rest: in a window 300
    // high with a button of 20, the list is 280 high and the button starts at 280.
    if (m_aisTarget) {
        const int b = send->height();
        send->setGeometry(0, h - b, w, b);
        rows->setGeometry(0, 0, w, h - b);
    } else {
        // The button is hidden for other targets, so the list gets the whole window.
        rows->setGeometry(0, 0, w, h);
    }
    if (TargetInfoListCtrl* list = this->list()) list->autoSizeColumns();
}

void TargetInfoDlg::onDestroy() {
    // Saves the placement also when the window is destroyed without passing through OnClose.
    if (window()) APIUtility::saveWindowPlacement(window(), PlacementKey);
}
