/*
 * Shows what one folder offers for import and returns the picked paths; a second, small dialog
 * asks how xyz columns are to be read. findEntries builds a sorted list, fillList writes a row for
 * each entry and stores the entry's index with the row, and onOK follows these indexes back into
 * m_entries. Rows and m_entries must therefore change together, which fillList sees to. Browsing
 * changes the folder and fills the list again.
 */
#include "UserMapDialog/ImportMapDialog.h"

#include "FastPlot/FastPlotDB.h"
#include "GuiUtility/APIUtility.h"
#include "LanguageManager/LanguageManager.h"
#include "Utility/FileUtility.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "platform/dialogs/ListViewControl.h"

#include <QDialog>
#include <algorithm>
#include <strings.h>

using namespace zelvo::platform;

namespace {

// The file kinds in the order they are looked for.
struct FileKind {
    const char* pattern;
    int kind;
};
// The kind numbers are those kindText translates. The search order does not reach the screen,
// because findEntries sorts by kind: *.ptf (6) is looked for third but listed after *.xyz (5).
constexpr FileKind fileKinds[] = {{"*.kdt", 1}, {"*.klw", 2}, {"*.ptf", 6}, {"*.obj", 4},
                                  {"*.txt", 3}, {"*.xyz", 5}, {"*.RSL", 7}};

// Either kind of slash counts as a separator already present. An empty folder stays empty rather
// than becoming "/", so findEntries returns nothing for it instead of listing the root.
std::string withSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

} // namespace

const DialogResource& ImportMapDialog::dialogTemplate() {
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Import";
        r.cx = 320;
        r.cy = 210;
        r.style = DialogStyle::Resizable;
        r.controls = {
            {IDC_STATIC, ControlKind::Static, 7, 9, 30, 8, "Folder:", 0},
            {IDC_FOLDER, ControlKind::Edit, 40, 7, 248, 12, "", ControlStyle::ReadOnly | ControlStyle::AutoHScroll},
            {IDC_BROWSE, ControlKind::PushButton, 292, 6, 21, 14, "...", 0},
            {IDC_LIST, ControlKind::ListView, 7, 24, 306, 158, "",
             ControlStyle::ExtendedSel | ControlStyle::Border | ControlStyle::NoSortHeader},
            {IDOK, ControlKind::DefPushButton, 209, 189, 50, 14, "OK", 0},
            {IDCANCEL, ControlKind::PushButton, 263, 189, 50, 14, "Cancel", 0},
        };
        return r;
    }();
    return resource;
}

std::string ImportMapDialog::kindText(int kind) {
    switch (kind) {
    case 0: return "Zelvo+ Plot Data";
    case 1: return "Zelvo+ Release 1 Data";
    case 2: return "Zelvo-C Data";
    case 3: return "EDC ASCII Data";
    case 4: return "MaxSea ASCII Data";
    case 5: return "UTM xyz text file";
    case 6: return "MaxSea Data";
    case 7: return "Shipmate RS-2800 ASCII file";
    default: return "<UNKNOWN>";
    }
}

std::vector<ImportMapDialog::Entry> ImportMapDialog::findEntries(const std::string& folderPath) {
    std::vector<Entry> entries;
    const std::string folder = withSeparator(folderPath);
    if (folder.empty()) return entries;
    // A subfolder is listed only if it passes as a map folder; it gets kind 0, which no file
    // pattern uses.
    for (const std::string& sub : listFolderFolders(folder + "*", false, false))
        if (isFastPlotMapFolder(sub)) entries.push_back({sub, 0});
    for (const FileKind& kind : fileKinds)
        for (const std::string& file : listFolderFiles(folder + kind.pattern, false, false))
            entries.push_back({file, kind.kind});
    // Kind decides first, then the path without regard to case: folders lead, and b.kdt comes
    // before A.klw because 1 < 2. Paths that differ only in case keep the order they were found
    // in.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        return strcasecmp(a.path.c_str(), b.path.c_str()) < 0;
    });
    return entries;
}

std::string ImportMapDialog::nameText(const Entry& entry) {
    if (entry.kind == 0) {
        // Trailing separators go first. With "maps/Reef/" the last separator would otherwise be
        // the end of the text and the name would come out empty instead of "Reef".
        std::string path = entry.path;
        while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
        const std::size_t cut = path.find_last_of("/\\");
        return cut == std::string::npos ? path : path.substr(cut + 1);
    }
    if (entry.kind < 0 || entry.kind > 7) return "<UNKNOWN>";
    const std::string title = fileTitleOf(entry.path);
    if (entry.kind != 1) return title;
    // For kind 1 the name is what follows the last '@': a title of "12@Reef" shows as "Reef", and
    // one without '@' is shown whole.
    const std::size_t at = title.rfind('@');
    return at == std::string::npos ? title : title.substr(at + 1);
}

std::string ImportMapDialog::sizeText(const Entry& entry) {
    // A folder is shown as 1 KB without being measured. Files are rounded down but never below 1:
    // 500 bytes give 1 KB and 2500 bytes give 2 KB.
    std::uint32_t kilobytes = 1;
    if (entry.kind != 0) kilobytes = std::max<std::uint32_t>(1, getFileSize(entry.path) / 1024);
    return std::to_string(kilobytes) + " KB";
}

ImportMapDialog::ImportMapDialog(QWidget* parent) : CResizingDialog(dialogTemplate(), parent) {
    anchorControl(IDC_FOLDER, GrowWidth);
    anchorControl(IDC_BROWSE, MoveRight);
    anchorControl(IDC_LIST, GrowWidth | GrowHeight);
    anchorControl(IDOK, MoveRight | MoveDown);
    anchorControl(IDCANCEL, MoveRight | MoveDown);
    connectCommand(IDC_BROWSE, Notify::Clicked, [this] { onBrowse(); });
}

bool ImportMapDialog::onInitDialog() {
    CResizingDialog::onInitDialog();
    if (auto* list = itemAs<ListViewControl>(IDC_LIST)) {
        list->insertColumn(0, LanguageManager::getStr("str_IMPORTMAPDLG_COL_NAME"));
        list->insertColumn(1, LanguageManager::getStr("str_IMPORTMAPDLG_COL_TYPE"));
        list->insertColumn(2, LanguageManager::getStr("str_IMPORTMAPDLG_COL_SIZE"));
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setAllColumnsShowFocus(true);
    }
    setItemText(IDC_FOLDER, folder);
    fillList();
    setCaption(LanguageManager::getStr("str_IMPORTMAPDLG_TITLE"));
    return true;
}

void ImportMapDialog::fillList() {
    WaitCursor wait;
    auto* list = itemAs<ListViewControl>(IDC_LIST);
    if (!list) return;
    list->deleteAllItems();
    m_entries = findEntries(folder);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const int row = list->insertItem(list->getItemCount(), nameText(m_entries[i]));
        list->setItemText(row, 1, kindText(m_entries[i].kind));
        list->setItemText(row, 2, sizeText(m_entries[i]));
        // The row carries the index of its entry, not the path. onOK relies on it, so m_entries
        // must not be reordered while these rows stand.
        list->setItemData(row, static_cast<ListViewControl::ItemData>(i));
    }
    list->autoSizeColumnsToContents();
}

void ImportMapDialog::onBrowse() {
    // The answer of the folder chooser is not looked at: the text and the list are redone from
    // whatever folder holds afterwards.
    APIUtility::browseForFolder(LanguageManager::getStr("str_IMPORTMAPDLG_SELECT_FOLDER"), folder);
    setItemText(IDC_FOLDER, folder);
    fillList();
    if (window()) window()->update();
}

void ImportMapDialog::onKickIdle() {
    const auto* list = itemAs<ListViewControl>(IDC_LIST);
    // OK needs at least one selected row, and a missing list counts as none.
    enableItem(IDOK, list && !list->selectedRows().empty());
}

void ImportMapDialog::onOK() {
    // Emptied first, so that a repeated OK does not add to an earlier choice.
    result.clear();
    if (const auto* list = itemAs<ListViewControl>(IDC_LIST)) {
        for (const int row : list->selectedRows()) {
            const ListViewControl::ItemData index = list->getItemData(row);
            // The sign is tested before the cast, since a negative index would turn into a huge
            // unsigned one.
            if (index >= 0 && static_cast<std::size_t>(index) < m_entries.size())
                result.push_back(m_entries[static_cast<std::size_t>(index)].path);
        }
    }
    CResizingDialog::onOK();
}

const DialogResource& ImportXYZFileFormatTypeDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "XYZ";
        r.cx = 230;
        r.cy = 80;
        // Group on the first radio button opens the group and Group on OK starts the next one, so
        // the two layouts exclude each other.
        r.controls = {
            {IDC_TITLE, ControlKind::Static, 7, 7, 216, 16, "", 0},
            {IDC_UTM, ControlKind::RadioButton, 14, 27, 209, 10, "UTM", ControlStyle::Group},
            {IDC_POSITION, ControlKind::RadioButton, 14, 41, 209, 10, "Position", 0},
            {IDOK, ControlKind::DefPushButton, 119, 59, 50, 14, "OK", ControlStyle::Group},
            {IDCANCEL, ControlKind::PushButton, 173, 59, 50, 14, "Cancel", 0},
        };
        return r;
    }();
    return resource;
}

ImportXYZFileFormatTypeDlg::ImportXYZFileFormatTypeDlg(QWidget* parent) : Dialog(dialogTemplate(), parent) {}

bool ImportXYZFileFormatTypeDlg::onInitDialog() {
    Dialog::onInitDialog();
    setLanguageTexts(*this, "str_IMPORT_XYZ_FILE_FORMAT_CAPTION",
                     {{IDC_TITLE, "str_IMPORT_XYZ_FILE_FORMAT_TITLE"},
                      {IDC_UTM, "str_IMPORT_XYZ_FILE_FORMAT_UTM_EAST_NORTH_DEPTH"},
                      {IDC_POSITION, "str_IMPORT_XYZ_FILE_FORMAT_POS_EAST_NORTH_DEPTH"}});
    return true;
}

void ImportXYZFileFormatTypeDlg::onOK() {
    // The buttons are read before the base class handles OK. With neither checked both flags are
    // false, so the caller has to allow for no layout at all.
    utmChosen = buttonCheck(IDC_UTM) == 1;
    positionChosen = buttonCheck(IDC_POSITION) == 1;
    Dialog::onOK();
}
