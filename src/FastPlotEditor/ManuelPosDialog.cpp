/*
 * Takes a typed latitude and longitude with a datum and hands them to a host, and in point mode
 * edits the text, symbol and note settings of the next point. Typing updates position at once, but
 * only onOK checks the range and calls the host; the dialog then stays open for the next position.
 * The next-point flags are not kept in the dialog: they are read from the registry, changed and
 * written back on each use. onInitDialog depends on its order of steps, because opening the extra
 * section already writes those flags. Closing can be reached from two handlers, and the closed
 * flag lets it run once.
 */
#include "FastPlotEditor/ManuelPosDialog.h"

#include "FastPlot/UserPlotSettings.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "GuiUtility/APIUtility.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "Vector2D/LatLonText.h"
#include "Vector2D/SystemDatum.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "platform/dialogs/Controls.h"

#include <QDialog>
#include <QKeyEvent>

using namespace zelvo::platform;

namespace {

constexpr int kMargin = 6;

// The latitude or longitude of an edit's text, or nothing when it is no
// coordinate of its range.
bool readCoordinate(const std::string& text, bool latitude, double& value) {
    value = latitude ? parseLatLonText(text, 'N', 'S') : parseLatLonText(text, 'E', 'W');
    const double limit = latitude ? 90.0 : 180.0;
    // The limits are part of the range: latitude 90 passes and 90.5 fails, while 120 is good only
    // as a longitude. Unreadable text parses to a huge value and fails here too. The value is
    // written even when the result is false.
    return value >= -limit && value <= limit;
}

} // namespace

const DialogResource& ManuelPosDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Manual position";
        r.cx = 202;
        r.cy = 148;
        // Resizable, so these coordinates give only the first layout; onSize places the controls
        // anew when the window changes.
        r.style = DialogStyle::Resizable;
        r.controls = {
            {IDC_LAT, ControlKind::Edit, 4, 4, 194, 12, "", ControlStyle::AutoHScroll},
            {IDC_LON, ControlKind::Edit, 4, 20, 194, 12, "", ControlStyle::AutoHScroll},
            {IDC_DATUM, ControlKind::DropDownList, 4, 36, 194, 100, "", ControlStyle::VScroll},
            {IDC_SET, ControlKind::DefPushButton, 4, 54, 50, 14, "Set"},
            {IDC_SYSTEM_DATUM, ControlKind::PushButton, 58, 54, 60, 14, "System datum"},
            {IDC_MORE, ControlKind::PushButton, 150, 54, 36, 14, "More"},
            {IDC_IS_TEXT, ControlKind::CheckBox, 4, 72, 90, 10, "Text"},
            {IDC_TEXT_ONLY, ControlKind::CheckBox, 98, 72, 90, 10, "Text only"},
            {IDC_TEXT_LABEL, ControlKind::Static, 4, 86, 194, 8, "Text:"},
            {IDC_TEXT, ControlKind::Edit, 4, 96, 194, 12, "", ControlStyle::AutoHScroll},
            {IDC_NOTE_LABEL, ControlKind::Static, 4, 112, 194, 8, "Note:"},
            {IDC_NOTE, ControlKind::Edit, 4, 122, 194, 12, "", ControlStyle::AutoHScroll},
        };
        return r;
    }();
    return resource;
}

ManuelPosDialog::ManuelPosDialog(ManuelPosDialogHost* host, int mode, QWidget* parent)
    : ZelvoDialog(dialogTemplate(), parent), dialogMode(mode), host(host) {
    // The itemAs<LatLonEdit> lookups in the other methods rely on these two controls having been
    // given this class.
    subclassControl<LatLonEdit>(IDC_LAT);
    subclassControl<LatLonEdit>(IDC_LON);
    connectCommand(IDC_LAT, Notify::Change, [this] { positionTextChanged(IDC_LAT); });
    connectCommand(IDC_LON, Notify::Change, [this] { positionTextChanged(IDC_LON); });
    // The set button has its own id rather than IDOK, so its click is routed to onOK by hand.
    connectCommand(IDC_SET, Notify::Clicked, [this] { onOK(); });
    // Only the datum and the list selection change. The typed numbers stay as they are and are
    // from then on read in the system datum.
    connectCommand(IDC_SYSTEM_DATUM, Notify::Clicked, [this] {
        datum = SystemDatum::getDatum();
        selectDatum();
    });
    connectCommand(IDC_DATUM, Notify::SelChange, [this] { datumSelected(); });
    connectCommand(IDC_MORE, Notify::Clicked, [this] { applyShowMore(!showMore); });
    connectCommand(IDC_IS_TEXT, Notify::Clicked, [this] { applyTextOptions(); });
    connectCommand(IDC_TEXT_ONLY, Notify::Clicked, [this] { applyTextOptions(); });
    connectCommand(IDC_TEXT, Notify::Change, [this] {
        if (closed) return;
        // The attributes are read afresh before the text is changed, so that settings stored
        // elsewhere in the meantime are not overwritten with old values.
        UserPlotSettingsAttributes attributes;
        attributes.readFromRegistry(UserPlotSettings::registryKey);
        attributes.text = itemText(IDC_TEXT);
        attributes.writeToRegistry(UserPlotSettings::registryKey);
    });
    connectCommand(IDC_NOTE, Notify::Change, [this] {
        // closing() empties the note; a change arriving after that must not bring it back.
        if (!closed) UserPlotSettings::setNewPointText(itemText(IDC_NOTE));
    });
}

void ManuelPosDialog::setCaption(const std::string& text) {
    caption = text;
    // The qualified call reaches the base class; an unqualified one would call this method again
    // without end. Without a window the text is only kept, for onInitDialog to use.
    if (hasWindow()) Dialog::setCaption(text);
}

void ManuelPosDialog::setSetButtonText(const std::string& text) {
    setButtonText = text;
    if (hasWindow()) setItemText(IDC_SET, text);
}

void ManuelPosDialog::setPosition(const GeoPos& newPosition) {
    position = newPosition;
    showPosition();
}

bool ManuelPosDialog::onInitDialog() {
    ZelvoDialog::onInitDialog();
    // The size is taken before the extra section is hidden and the saved placement restored, since
    // fixedHeight and the minimum width are worked out from the full template size.
    createdWidth = window()->width();
    createdHeight = window()->height();
    window()->setSizeGripEnabled(true);

    // The check boxes show the stored text flags, read before the dialog's own
    // text options (applied with the boxes still clear) overwrite them.
    UserPlotSettingsAttributes stored;
    if (dialogMode == PointMode) stored.readFromRegistry(UserPlotSettings::registryKey);

    DWORD more = 0;
    // Line mode has no extra section, so the registry is not asked and the button is hidden. In
    // point mode a missing value leaves the section closed.
    showMore = dialogMode == PointMode && readRegistryDword(RegistryKey, "show more", more) && more != 0;
    if (dialogMode != PointMode) showItem(IDC_MORE, false);
    applyShowMore(showMore);
    APIUtility::restoreWindowPlacement(window(), RegistryKey, true, true);
    std::string description;
    // The datum is kept between sessions by its description; on the first use, with nothing
    // stored, the system datum is taken.
    datum = readRegistryString(RegistryKey, "manuel pos datum", description)
                ? DatumsManager::findDatumByDescription(description)
                : SystemDatum::getDatum();

    if (!caption.empty()) Dialog::setCaption(caption);
    if (!setButtonText.empty()) setItemText(IDC_SET, setButtonText);
    // With the host set, an edit can report its last digit to lastDigitEntered, which moves the
    // focus on.
    if (auto* lat = itemAs<LatLonEdit>(IDC_LAT)) lat->host = this;
    if (auto* lon = itemAs<LatLonEdit>(IDC_LON)) lon->host = this;
    showPosition();
    // The list is filled first, because selectDatum searches its entries.
    fillDatumList();
    selectDatum();
    if (dialogMode == PointMode) {
        // The boxes get the flags read at the start, and applyTextOptions then stores what they
        // mean. Text on and symbol off ticks both boxes and is written back unchanged if the
        // section is open; if it is closed, text off and symbol on are stored.
        loadPointAttributes(stored.textActive, stored.symbolActive);
        applyTextOptions();
    }

    setLanguageTexts(*this, "str_MANUELPOSDLG_TITLE",
                     {{IDC_SET, "str_MANUELPOSDLG_SETPOS"},
                      {IDC_SYSTEM_DATUM, "str_MANUELPOSDLG_SYSTEMDATUM"},
                      {IDC_IS_TEXT, "str_MANUELPOSDLG_ISTEXT"},
                      {IDC_TEXT_ONLY, "str_MANUELPOSDLG_TEXTONLY"},
                      {IDC_TEXT_LABEL, "str_MANUELPOSDLG_TEXT"},
                      {IDC_NOTE_LABEL, "str_MANUELPOSDLG_NOTE"}});
    setItemText(IDC_MORE, languageText(showMore ? "str_MANUELPOSDLG_LESS" : "str_MANUELPOSDLG_MORE"));
    // Until here applySizeLimits did nothing, so the restored placement met no size limits; from
    // now on the height is fixed.
    skipFirstMinMax = false;
    applySizeLimits();
    return true;
}

void ManuelPosDialog::showPosition() {
    if (auto* lat = itemAs<LatLonEdit>(IDC_LAT)) {
        lat->setHemispheres(true);
        lat->setText(QString::fromStdString(formatLatitude(position.getLat(), 8, 'N', 'S')));
    }
    if (auto* lon = itemAs<LatLonEdit>(IDC_LON)) {
        lon->setHemispheres(false);
        lon->setText(QString::fromStdString(formatLongitude(position.getLon(), 8, 'E', 'W')));
    }
}

// Runs on each change of the text, so position can hold the clamped value of a half-typed number.
// Only onOK makes sure that it is a real coordinate.
void ManuelPosDialog::positionTextChanged(int id) {
    auto* edit = itemAs<LatLonEdit>(id);
    if (!edit) return;
    // An unreadable text gives the largest value, which the position clamps.
    if (id == IDC_LAT)
        position.setLat(edit->getValue());
    else
        position.setLon(edit->getValue());
}

// The focus goes from latitude to longitude and from longitude back to latitude, with the cursor
// at the start, so that both can be typed in one go.
void ManuelPosDialog::lastDigitEntered(LatLonEdit* edit) {
    auto* other = itemAs<LatLonEdit>(edit == item(IDC_LAT) ? IDC_LON : IDC_LAT);
    if (!other) return;
    other->setFocus();
    other->setCursorPosition(0);
}

void ManuelPosDialog::fillDatumList() {
    QWidget* list = item(IDC_DATUM);
    if (!list) return;
    lists::resetContent(list);
    DatumsManager::getInstance();
    const std::vector<Datum>& datums = DatumsManager::getDatums();
    for (std::size_t i = 0; i < datums.size(); ++i) {
        const int index = lists::insertString(list, -1, std::to_string(i + 1) + " - " + datums[i].getDescription());
        // The item data holds the index into the datum list, which is one less than the number
        // shown: index 0 appears as "1 - ...". The selection code uses this index, not the text.
        lists::setItemData(list, index, static_cast<lists::ItemData>(i));
    }
}

// Datums are compared by description and the first match is selected. A datum that is not in the
// list leaves nothing selected, while the datum field keeps its value.
void ManuelPosDialog::selectDatum() {
    QWidget* list = item(IDC_DATUM);
    if (!list) return;
    const std::vector<Datum>& datums = DatumsManager::getDatums();
    const std::string description = datum.getDescription();
    for (int i = 0; i < lists::count(list); ++i) {
        const auto index = static_cast<std::size_t>(lists::itemData(list, i));
        if (index < datums.size() && datums[index].getDescription() == description) {
            lists::setCurSel(list, i);
            return;
        }
    }
    lists::setCurSel(list, -1);
}

void ManuelPosDialog::datumSelected() {
    QWidget* list = item(IDC_DATUM);
    const int selected = lists::curSel(list);
    // With nothing selected, the datum chosen before stays in use.
    if (selected < 0) return;
    const auto index = static_cast<std::size_t>(lists::itemData(list, selected));
    const std::vector<Datum>& datums = DatumsManager::getDatums();
    if (index < datums.size()) datum = datums[index];
}

void ManuelPosDialog::applyShowMore(bool show) {
    // Set first, because applySizeLimits and applyTextOptions below both read it. Closing the
    // section therefore also switches the text of the next points off.
    showMore = show;
    for (const int id : {IDC_TEXT, IDC_NOTE, IDC_IS_TEXT, IDC_TEXT_ONLY, IDC_TEXT_LABEL, IDC_NOTE_LABEL})
        showItem(id, show);
    setItemText(IDC_MORE, languageText(show ? "str_MANUELPOSDLG_LESS" : "str_MANUELPOSDLG_MORE"));
    applySizeLimits();
    applyTextOptions();
}

// The dialog shows the settings the navigator just confirmed elsewhere and
// leaves them as they are: its text options act when the navigator uses them.
void ManuelPosDialog::reloadPointAttributes() {
    if (dialogMode != PointMode || closed) return;
    UserPlotSettingsAttributes attributes;
    attributes.readFromRegistry(UserPlotSettings::registryKey);
    loadPointAttributes(attributes.textActive, attributes.symbolActive);
}

// The flags come from the caller, as during opening the stored ones have already been overwritten;
// the text has not, so it can be read here. "Text only" is ticked just for text on and symbol off.
void ManuelPosDialog::loadPointAttributes(bool textActive, bool symbolActive) {
    UserPlotSettingsAttributes attributes;
    attributes.readFromRegistry(UserPlotSettings::registryKey);
    setButtonCheck(IDC_IS_TEXT, textActive ? 1 : 0);
    setButtonCheck(IDC_TEXT_ONLY, textActive && !symbolActive ? 1 : 0);
    enableItem(IDC_TEXT_ONLY, textActive);
    enableItem(IDC_TEXT, textActive);
    setItemText(IDC_TEXT, attributes.text);
    setItemText(IDC_NOTE, UserPlotSettings::getNewPointText());
}

void ManuelPosDialog::applyTextOptions() {
    if (dialogMode != PointMode || closed) return;
    bool text = buttonCheck(IDC_IS_TEXT) == 1;
    bool only = buttonCheck(IDC_TEXT_ONLY) == 1;
    enableItem(IDC_TEXT_ONLY, text);
    enableItem(IDC_TEXT, text);
    // A closed section counts as both boxes clear, although the boxes keep their ticks and take
    // effect again when the section opens.
    if (!showMore) text = only = false;
    UserPlotSettingsAttributes attributes;
    attributes.readFromRegistry(UserPlotSettings::registryKey);
    attributes.depthActive = false;
    attributes.textActive = text;
    // The symbol goes only when both boxes count as ticked. Text with "Text only" clear gives text
    // and symbol, and no text gives the symbol alone, so a point has at least one of them.
    attributes.symbolActive = !text || !only;
    attributes.writeToRegistry(UserPlotSettings::registryKey);
}

int ManuelPosDialog::fixedHeight() const {
    if (showMore) return createdHeight;
    // "Text only" is not counted, as it shares a row with the text box. With heights of 16, 24,
    // 16, 24 and 20, hidden is 36 + 100 = 136, and a created height of 300 becomes 164.
    int hidden = 36;
    for (const int id : {IDC_TEXT_LABEL, IDC_TEXT, IDC_NOTE_LABEL, IDC_NOTE, IDC_IS_TEXT})
        if (const QWidget* control = item(id)) hidden += control->height();
    return createdHeight - hidden;
}

void ManuelPosDialog::applySizeLimits() {
    if (skipFirstMinMax || !window()) return;
    const int height = fixedHeight();
    // Equal minimum and maximum heights let the user change only the width, from the created width
    // upwards.
    window()->setMinimumSize(createdWidth, height);
    window()->setMaximumSize(QWIDGETSIZE_MAX, height);
}

void ManuelPosDialog::onSize(SizeType type, int width, int) {
    if (type == SizeType::Minimized) return;
    // The first size that is not a minimising one is passed over, so the template layout stays
    // until the next change.
    if (skipFirstSize) {
        skipFirstSize = false;
        return;
    }
    const int fullWidth = width - 2 * kMargin;
    int y = kMargin;
    // y is captured by reference, so each call uses the row reached so far; rows are advanced by
    // the callers, not in here.
    auto place = [&](int id, int x, int w) {
        if (QWidget* control = item(id)) control->setGeometry(x, y, w, control->height());
    };
    auto rowHeight = [&](int id) {
        const QWidget* control = item(id);
        return control ? control->height() : 0;
    };
    for (const int id : {IDC_LAT, IDC_LON, IDC_DATUM}) {
        place(id, kMargin, fullWidth);
        y += rowHeight(id) + kMargin;
    }
    if (QWidget* set = item(IDC_SET)) {
        set->move(kMargin, y);
        // QRect::right() is the last pixel inside, hence the + 1: a button at x 6 with width 50
        // has right() 55, and its neighbour starts at 55 + 1 + 6 = 62.
        if (QWidget* system = item(IDC_SYSTEM_DATUM)) system->move(set->geometry().right() + 1 + kMargin, y);
    }
    if (QWidget* more = item(IDC_MORE)) more->move(width - 18 - more->width(), y);
    y += rowHeight(IDC_SET) + kMargin;
    if (QWidget* isText = item(IDC_IS_TEXT)) {
        isText->move(kMargin, y);
        if (QWidget* only = item(IDC_TEXT_ONLY)) only->move(isText->geometry().right() + 1 + kMargin, y);
    }
    y += rowHeight(IDC_IS_TEXT) + kMargin;
    // These rows are placed even while hidden, so they are already in position when the section is
    // opened.
    for (const int id : {IDC_TEXT_LABEL, IDC_TEXT, IDC_NOTE_LABEL, IDC_NOTE}) {
        place(id, kMargin, fullWidth);
        y += rowHeight(id) + kMargin;
    }
    if (window()) window()->update();
}

void ManuelPosDialog::onOK() {
    double lat = 0.0, lon = 0.0;
    // The texts are read again instead of using position, which is already clamped and would hide
    // a wrong entry.
    const bool latOk = readCoordinate(itemText(IDC_LAT), true, lat);
    const bool lonOk = readCoordinate(itemText(IDC_LON), false, lon);
    // A text that is no coordinate would place the point at a pole or on the
    // date line: nothing is placed.
    if (!latOk || !lonOk) {
        showErrorBox(window(), "str_POSITIONINPUTDLG_INVALID");
        // When both texts are wrong, the latitude gets the focus first.
        setFocusTo(latOk ? IDC_LON : IDC_LAT);
        return;
    }
    // position must be complete before the call, because the host receives only the dialog and
    // takes the values from it.
    position.setLat(lat);
    position.setLon(lon);
    if (host) host->manuelPosSet(this);
}

bool ManuelPosDialog::onPreTranslateKey(QWidget*, QKeyEvent& event) {
    // Escape is reported as handled, so it does not go on to cancel the dialog.
    return event.key() == Qt::Key_Escape;
}

void ManuelPosDialog::onCancel() {
    endDialog(IDCANCEL);
    // Comes last, because the host may drop the dialog during this call; no member may be used
    // after it.
    closing();
}

void ManuelPosDialog::onDestroy() {
    // Covers a window that is destroyed without onCancel. After onCancel the call returns at once.
    closing();
    ZelvoDialog::onDestroy();
}

void ManuelPosDialog::closing() {
    if (closed) return;
    // Set before anything else, so that a repeated call ends above and the edit handlers stop
    // storing text while the dialog shuts down.
    closed = true;
    // The note belongs to points placed while the dialog is open, so it is emptied and later
    // points do not get it.
    UserPlotSettings::setNewPointText("");
    if (window()) APIUtility::saveWindowPlacement(window(), RegistryKey);
    writeRegistryString(RegistryKey, "manuel pos datum", datum.getDescription());
    writeRegistryDword(RegistryKey, "show more", showMore ? 1 : 0);
    // The next-point flags stay as the dialog last set them: the points placed
    // after it closed look like those placed while it was open. Giving back
    // flags saved at the start could leave points with neither symbol nor text.
    // Last: the host may let go of the dialog's window at once.
    if (host) host->manuelPosDialogDestroyed(this);
}
