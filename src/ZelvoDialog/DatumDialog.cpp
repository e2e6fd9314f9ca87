/*
 * Keeps the choice in m_datum from construction on: the constructor stores a default, onInitDialog
 * looks that datum up in the table by its description, and each new selection overwrites it with a
 * table row. Because m_datum follows the selection at once, its value counts as chosen only after
 * OK. The UTM setting works the other way: the check box only greys the list, and onOK writes the
 * setting. A datum or title set by the owner must be in place before onInitDialog runs, which
 * reads both.
 */
#include "ZelvoDialog/DatumDialog.h"

#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"

using namespace zelvo::platform;

namespace {

// Falls back to WGS84 when the table has no entry with exactly these three texts, so a dialog
// without setDatum still starts with a usable datum.
Datum defaultChoice() {
    DatumsManager::getInstance();
    if (const Datum* datum = DatumsManager::findDatum(
            "European 1950", "International 1924",
            "MEAN FOR Austria, Denmark, France, W Germany, Netherlands, Switzerland"))
        return *datum;
    return defaultWGS84Datum();
}

} // namespace

const DialogResource& DatumDialog::dialogTemplate() {
    // Built on the first call and then shared by every dialog of this class.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Datum";
        r.cx = 503;
        r.cy = 73;
        r.fontName = "MS Sans Serif";
        r.controls = {
            {IDC_STATIC, ControlKind::Static, 6, 6, 40, 8, "Datum:"},
            {IDC_DATUMS, ControlKind::DropDownList, 6, 18, 492, 150, "", ControlStyle::VScroll},
            {IDC_UTM, ControlKind::CheckBox, 6, 36, 80, 10, "UTM System"},
            {IDC_STATIC, ControlKind::HorizontalLine, 6, 48, 492, 1, ""},
            {IDOK, ControlKind::DefPushButton, 390, 54, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 450, 54, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

DatumDialog::DatumDialog(bool utm, QWidget* parent) : Dialog(dialogTemplate(), parent), m_utm(utm), m_datum(defaultChoice()) {
    connectCommand(IDC_DATUMS, Notify::SelChange, [this] { selectionChanged(); });
    connectCommand(IDC_UTM, Notify::Clicked, [this] { utmClicked(); });
}

bool DatumDialog::onInitDialog() {
    Dialog::onInitDialog();
    LanguageManager::getInstance();
    setCaption(m_title.empty() ? LanguageManager::getStr("str_DATUMDLG_CAPTION") : m_title);
    DatumsManager::getInstance();
    const std::vector<Datum>& table = DatumsManager::getDatums();
    QWidget* list = item(IDC_DATUMS);
    const std::string wanted = m_datum.getDescription();
    // Stays -1 when no description matches: no entry is then selected here, and m_datum keeps the
    // datum it was given. With equal descriptions the first row wins.
    int preselected = -1;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The shown number counts from 1, the item data from 0: table row 0 reads "1 - ..." and
        // carries 0.
        const int index = lists::addString(list, std::to_string(i + 1) + " - " + table[i].getDescription());
        lists::setItemData(list, index, static_cast<lists::ItemData>(i));
        if (preselected < 0 && table[i].getDescription() == wanted) preselected = static_cast<int>(i);
    }
    // The entry is found by its item data and not by its position, so the match holds even where
    // list order and table order differ.
    for (int index = 0; index < lists::count(list); ++index)
        if (preselected >= 0 && lists::itemData(list, index) == preselected) lists::setCurSel(list, index);
    const bool showUtm = KernalSettings::getInstance()->getShowPositionsAsUTM();
    setButtonCheck(IDC_UTM, showUtm ? 1 : 0);
    // With the UTM choice offered, the list is usable only while the box is unchecked. Otherwise
    // the box is greyed, showing the setting without letting it be changed.
    if (m_utm)
        enableItem(IDC_DATUMS, !showUtm);
    else
        enableItem(IDC_UTM, false);
    centerWindow(true);
    return true;
}

void DatumDialog::selectionChanged() {
    QWidget* list = item(IDC_DATUMS);
    const int index = lists::curSel(list);
    if (index < 0) return;
    const auto row = lists::itemData(list, index);
    const std::vector<Datum>& table = DatumsManager::getDatums();
    // Item data outside the table leaves the previous datum in place.
    if (row >= 0 && static_cast<std::size_t>(row) < table.size()) m_datum = table[static_cast<std::size_t>(row)];
}

void DatumDialog::utmClicked() { enableItem(IDC_DATUMS, buttonCheck(IDC_UTM) != 1); }

void DatumDialog::onOK() {
    if (m_utm) KernalSettings::getInstance()->setShowPositionsAsUTM(buttonCheck(IDC_UTM) == 1);
    endDialog(IDOK);
}
