/*
 * Manages the user maps of the folder chosen by tab: showing, creating, renaming, moving,
 * deleting, exporting, smoothing and repairing them. A button's handler takes the selected names
 * from the list, asks its questions, lets FastPlotDB do the work map by map, and calls refresh
 * where list and tabs may have changed. The active folder lives in KernalSettings, so a tab change
 * must store it before anything is refilled. Ctrl and Shift, read while a handler runs, widen or
 * alter some operations. Failures are collected and reported together, so one bad map does not
 * stop the rest.
 */
#include "UserMapDialog/UserMapDialog.h"
#include "UserMapDialog/UserMapHosting.h"

#include "DepthDB/DepthDB.h"
#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Utility/FileUtility.h"
#include "Utility/StringUtility.h"
#include "Vector2D/Datum.h"
#include "ZelvoDialog/CProgressWnd.h"
#include "ZelvoDialog/CXTabCtrl.h"
#include "ZelvoDialog/DatumDialog.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "ZelvoDialog/PickDialogs.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/MessageBox.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <strings.h>
#include <sstream>

using namespace zelvo::platform;

namespace {

constexpr unsigned ErrorBox = MB_OK | MB_ICONERROR | MB_TASKMODAL;
constexpr unsigned InfoBox = MB_OK | MB_ICONINFORMATION | MB_TASKMODAL;
// No is the default button, so a stray Enter does not start a delete, a repair or a depth export.
constexpr unsigned QuestionBox = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL;
// No is a real choice here, not a refusal: askAllMaps takes it as the selected maps alone, and the
// datum question as a repair without transformation. Cancel is what stops the operation.
constexpr unsigned ThreeWayBox = MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL;

std::string str(const char* key) { return LanguageManager::getStr(key); }

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Read from the settings at each call, since a tab change rewrites the value.
int currentFolder() { return KernalSettings::getInstance()->getActiveKDTMapFolder(); }

// A language text with "i of k" numbers (and a name) filled in, never used as a format.
std::string progressText(const char* key, long long i, long long k) { return fillNumber(fillNumber(str(key), i), k); }

// Existing pairs are first reduced to a bare newline; otherwise "\r\n" would grow to "\r\r\n" in
// the second step.
std::string withCrLf(const std::string& text) { return replaceAll(replaceAll(text, "\r\n", "\n"), "\n", "\r\n"); }

// Two folders are the same when they resolve to one place; names compare without case.
bool sameFolder(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    // With an error code a failed lookup gives an empty path instead of throwing.
    std::error_code ec;
    auto normal = [&ec](const std::string& path) {
        // Links and ".." are resolved as far as the path exists, so a folder is recognised under a
        // different spelling too.
        fs::path p = fs::weakly_canonical(toNativePath(path), ec);
        // Trailing slashes are cut so that "/maps/" equals "/maps"; the length test leaves the
        // root its single slash.
        std::string text = p.lexically_normal().string();
        while (text.size() > 1 && text.back() == '/') text.pop_back();
        return text;
    };
    return strcasecmp(normal(a).c_str(), normal(b).c_str()) == 0;
}

void showNamedFailures(const char* captionKey, const char* textKey, const std::vector<std::string>& names) {
    // Callers pass their list without testing it, so an empty one has to stay silent.
    if (names.empty()) return;
    std::string text = str(textKey) + "\n";
    for (const std::string& name : names) text += "\t" + quoted(name) + "\n";
    messageBox(text, str(captionKey), ErrorBox);
}

} // namespace

const DialogResource& UserMapDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Bruger Kort";
        r.cx = 585;
        r.cy = 238;
        r.fontName = "MS Shell Dlg";
        r.style = DialogStyle::Resizable;
        // These buttons share one size, so a call gives just the id, place and text. The captions
        // stand until onInitDialog replaces those it has language keys for.
        auto button = [&r](int id, int x, int y, const char* text) {
            r.controls.push_back({id, ControlKind::PushButton, x, y, 60, 14, text, 0});
        };
        r.controls.push_back({IDC_TABS, ControlKind::Tab, 6, 6, 576, 19, "", 0});
        r.controls.push_back({IDC_LIST, ControlKind::ListView, 6, 24, 576, 132, "",
                              ControlStyle::ExtendedSel | ControlStyle::Border | ControlStyle::NoSortHeader});
        button(IDC_OPEN, 6, 162, "Åbn");
        button(IDC_CLOSE, 6, 180, "Luk");
        button(IDC_OPEN_ALL, 6, 198, "Åbn alle");
        button(IDC_CLOSE_ALL, 6, 217, "Luk alle");
        button(IDC_NEW, 72, 162, "Nyt kort");
        button(IDC_MOVE_TO_FOLDER, 72, 180, "Flyt Kort");
        button(IDC_DELETE, 72, 216, "Slet kort");
        button(IDC_RENAME, 138, 162, "Omdøb");
        button(IDC_DESCRIPTION, 138, 180, "Beskrivelse");
        button(IDC_RENAME_FOLDER, 138, 216, "Omdøb Mappe");
        button(IDC_IMPORT, 204, 162, "Importer");
        button(IDC_EXPORT, 204, 180, "Exporter");
        button(IDC_SMOOTH_NORMAL, 270, 162, "Udglat Normal");
        button(IDC_SMOOTH_EXTRA, 270, 180, "Udglat Extra");
        button(IDC_REPAIR, 270, 198, "Reparer Kort");
        button(IDC_EXPORT_TO_DEPTHDB, 336, 162, "Til Dybde DB");
        r.controls.push_back({IDOK, ControlKind::DefPushButton, 510, 216, 50, 14, "Luk Vindue", 0});
        button(IDC_EXPORT_TO_TEXT, 402, 162, "Export til Tekst");
        return r;
    }();
    return resource;
}

// Draws the tab pictures side by side in one image, to be cut at multiples of TabImageWidth. The
// rows of marks and the numbers returned by tabImageIndex have to agree: row 2 marks active and
// ARPA, and 2 is what that method returns for a folder holding these two but no shown map.
QImage UserMapDialog::tabImageStrip() {
    constexpr int height = 16;
    QImage strip(TabImageWidth * TabImageCount, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background must be filled before drawing.
    strip.fill(Qt::black);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    // Three marks side by side in the row colours of the map list: active (red),
    // ARPA (green), shown (yellow); an empty folder shows a grey outline.
    const bool marks[TabImageCount][3] = {{false, false, false}, {true, false, false}, {true, true, false},
                                          {true, true, true},    {true, false, true},  {false, true, false},
                                          {false, true, true},   {false, false, true}};
    const QColor colours[3] = {QColor(255, 128, 128), QColor(128, 255, 128), QColor(255, 255, 128)};
    for (int image = 0; image < TabImageCount; ++image) {
        const int left = image * TabImageWidth;
        bool any = false;
        for (int m = 0; m < 3; ++m) {
            // The marks start 2, 11 and 20 pixels into the picture, 8 wide with a pixel between
            // them. Each keeps its place when its neighbours are missing, so position as well as
            // colour tells them apart.
            const QRect box(left + 2 + m * 9, 4, 8, 8);
            if (marks[image][m]) {
                painter.setPen(QPen(QColor(64, 64, 64), 1));
                painter.setBrush(colours[m]);
                painter.drawEllipse(box);
                any = true;
            }
        }
        if (!any) {
            // The outline takes the place of the middle mark, 11 pixels in.
            painter.setPen(QPen(QColor(160, 160, 160), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(left + 11, 4, 8, 8));
        }
    }
    return strip;
}

// Maps the three properties to a picture number from 0 to 7. Shown and ARPA without active give 6,
// for example. A folder outside the range gets 0, the same picture as an empty folder.
int UserMapDialog::tabImageIndex(int folder, bool holdsActive, bool holdsArpa, bool holdsShown) {
    if (folder < 0 || folder >= UserMapListCtrl::FolderCount) return 0;
    if (holdsActive) {
        if (holdsArpa) return holdsShown ? 3 : 2;
        return holdsShown ? 4 : 1;
    }
    if (holdsArpa) return holdsShown ? 6 : 5;
    return holdsShown ? 7 : 0;
}

// The modifier keys are asked for through a stored function. queryKeyboardModifiers reads the keys
// as they are at the call, not as they were at the last event, which matters because handlers ask
// after a message box has closed.
UserMapDialog::UserMapDialog(QWidget* parent)
    : CResizingDialog(dialogTemplate(), parent),
      keyboardModifiers([] { return QGuiApplication::queryKeyboardModifiers(); }) {
    int zone = 32;
    // A stored value is forced into the UTM zones 1 to 60, so 75 becomes 60. If the read fails the
    // member keeps the value it had.
    if (readRegistryInt(ProductRegistryKey, "xyz import utm zone number", zone)) utmZoneNumber = std::clamp(zone, 1, 60);
    int letter = 'V';
    // The band letter is stored as a number and held between 'C' and 'X': an 'A' becomes 'C' and a
    // 'Z' becomes 'X'.
    if (readRegistryInt(ProductRegistryKey, "xyz import utm zone designator", letter))
        utmZoneDesignator = static_cast<char>(std::clamp(letter, static_cast<int>('C'), static_cast<int>('X')));

    // Both factories must be in place before the controls are created, or the tab bar and the list
    // would not be of the classes that tabs() and list() look for.
    setControlFactory(IDC_TABS, [](QWidget* p, const ControlResource&) -> QWidget* { return new CXTabCtrl(p); });
    setControlFactory(IDC_LIST, [this](QWidget* p, const ControlResource& c) -> QWidget* {
        return new UserMapListCtrl(*this, p, c.style);
    });

    anchorControl(IDC_TABS, GrowWidth);
    anchorControl(IDC_LIST, GrowWidth | GrowHeight);
    // Taken from the template rather than from a list of ids, so a button added there follows the
    // lower edge without a change here. OK is left out because it also moves to the right.
    for (const ControlResource& control : dialogTemplate().controls)
        if (control.id != IDC_TABS && control.id != IDC_LIST && control.id != IDOK) anchorControl(control.id, MoveDown);
    anchorControl(IDOK, MoveRight | MoveDown);

    connectCommand(IDC_TABS, Notify::SelChange, [this] { onTabChanged(); });
    connectCommand(IDC_OPEN, Notify::Clicked, [this] { onShowSelected(true); });
    connectCommand(IDC_CLOSE, Notify::Clicked, [this] { onShowSelected(false); });
    connectCommand(IDC_OPEN_ALL, Notify::Clicked, [this] { onShowAll(true); });
    connectCommand(IDC_CLOSE_ALL, Notify::Clicked, [this] { onShowAll(false); });
    connectCommand(IDC_NEW, Notify::Clicked, [this] { onNewMap(); });
    connectCommand(IDC_RENAME, Notify::Clicked, [this] { onRename(); });
    connectCommand(IDC_DESCRIPTION, Notify::Clicked, [this] { OnBnClickedButChangeDescription(); });
    connectCommand(IDC_DELETE, Notify::Clicked, [this] { onDelete(); });
    connectCommand(IDC_EXPORT, Notify::Clicked, [this] { OnBnClickedButExportUsermap(); });
    connectCommand(IDC_MOVE_TO_FOLDER, Notify::Clicked, [this] { onMoveToFolder(); });
    connectCommand(IDC_RENAME_FOLDER, Notify::Clicked, [this] { onRenameFolder(); });
    connectCommand(IDC_SMOOTH_NORMAL, Notify::Clicked, [this] { onSmooth(false); });
    connectCommand(IDC_SMOOTH_EXTRA, Notify::Clicked, [this] { onSmooth(true); });
    connectCommand(IDC_REPAIR, Notify::Clicked, [this] { onRepair(); });
    connectCommand(IDC_EXPORT_TO_DEPTHDB, Notify::Clicked, [this] { OnBnClickedButExportToDepthdb(); });
    connectCommand(IDC_EXPORT_TO_TEXT, Notify::Clicked, [this] { onExportToText(); });
    connectCommand(IDC_IMPORT, Notify::Clicked, [this] { onImport(); });
}

UserMapListCtrl* UserMapDialog::list() const { return itemAs<UserMapListCtrl>(IDC_LIST); }

CXTabCtrl* UserMapDialog::tabs() const { return itemAs<CXTabCtrl>(IDC_TABS); }

bool UserMapDialog::onInitDialog() {
    CResizingDialog::onInitDialog();
    setUpUserMapFolderTabs(tabs());
    // The list is opened under the same registry key that onDestroy closes it with. The tabs are
    // filled after it.
    openUserMapList(list(), window(), RegistryKey, false);
    repopulateTabCtrl();
    setLanguageTexts(*this, "str_USERMAPDLG_TITLE",
                     {{IDC_OPEN, "str_USERMAPDLG_OPEN"},
                      {IDC_CLOSE, "str_USERMAPDLG_CLOSE"},
                      {IDC_OPEN_ALL, "str_USERMAPDLG_OPEN_ALL"},
                      {IDC_CLOSE_ALL, "str_USERMAPDLG_CLOSE_ALL"},
                      {IDC_NEW, "str_USERMAPDLG_NEW"},
                      {IDC_DELETE, "str_USERMAPDLG_DELETE"},
                      {IDC_RENAME, "str_USERMAPDLG_RENAME"},
                      {IDC_DESCRIPTION, "str_USERMAPDLG_DESCRIPTION"},
                      {IDC_IMPORT, "str_USERMAPDLG_IMPORT"},
                      {IDC_EXPORT, "str_USERMAPDLG_EXPORT"},
                      {IDC_MOVE_TO_FOLDER, "str_USERMAPDLG_MOVE_TO_FOLDER"},
                      {IDC_RENAME_FOLDER, "str_USERMAPDLG_RENAME_FOLDER"},
                      {IDC_SMOOTH_NORMAL, "str_USERMAPDLG_SMOOTH_NORMAL"},
                      {IDC_SMOOTH_EXTRA, "str_USERMAPDLG_SMOOTH_EXTRA"},
                      {IDC_REPAIR, "str_USERMAPDLG_REPAIR"},
                      {IDC_EXPORT_TO_DEPTHDB, "str_USERMAPDLG_EXPORT_TO_DEPTHDB"},
                      {IDOK, "str_USERMAPDLG_CLOSE_WINDOW"}});
    return true;
}

// Sets the buttons from the current selection and the number of shown maps. Renaming takes exactly
// one map; the other operations on a selection take one or more.
void UserMapDialog::onKickIdle() {
    const UserMapListCtrl* mapList = list();
    if (!mapList) return;
    const int n = static_cast<int>(mapList->selectedRows().size());
    const int s = mapList->getShownCount();
    const int c = mapList->getItemCount();
    enableItem(IDC_RENAME, n == 1);
    for (const int id : {IDC_OPEN, IDC_CLOSE, IDC_DELETE, IDC_EXPORT, IDC_REPAIR, IDC_SMOOTH_NORMAL, IDC_SMOOTH_EXTRA,
                         IDC_EXPORT_TO_DEPTHDB, IDC_MOVE_TO_FOLDER, IDC_EXPORT_TO_TEXT})
        enableItem(id, n >= 1);
    // Of 5 maps, 5 shown leave only closing, 2 shown allow both, and 0 shown leave only opening.
    // An empty list has c == 0 and ends in the last branch with both enabled.
    if (c > 0 && s == c) {
        enableItem(IDC_OPEN_ALL, false);
        enableItem(IDC_CLOSE_ALL, true);
    } else if (s > 0) {
        enableItem(IDC_OPEN_ALL, true);
        enableItem(IDC_CLOSE_ALL, true);
    } else {
        enableItem(IDC_OPEN_ALL, true);
        enableItem(IDC_CLOSE_ALL, c == 0);
    }
}

void UserMapDialog::onDestroy() {
    // The list is closed first, while it can still be found, and then the base class takes over.
    closeUserMapList(list(), window(), RegistryKey);
    CResizingDialog::onDestroy();
}

int UserMapDialog::getCurrentFolder() {
    const CXTabCtrl* tabBar = tabs();
    // The answer comes from the tab bar, not from the settings, and is -1 when there is no tab bar
    // or no current tab.
    return tabBar ? tabBar->currentIndex() : -1;
}

void UserMapDialog::refresh() {
    // Rebuilds the rows from the stored maps and then the tabs, whose pictures depend on what the
    // folders hold.
    if (UserMapListCtrl* mapList = list()) mapList->rePopulate(false);
    repopulateTabCtrl();
}

std::vector<std::string> UserMapDialog::selectedMaps() const {
    const UserMapListCtrl* mapList = list();
    // The names are returned as a copy, so handlers can go on using them while maps change and the
    // list is refilled.
    return mapList ? mapList->getSelectedMaps() : std::vector<std::string>{};
}

bool UserMapDialog::ctrlDown() const { return keyboardModifiers().testFlag(Qt::ControlModifier); }

bool UserMapDialog::shiftDown() const { return keyboardModifiers().testFlag(Qt::ShiftModifier); }

void UserMapDialog::repopulateTabCtrl() { fillUserMapFolderTabs(tabs(), "UserMapDialog::repopulateTabCtrl"); }

void UserMapDialog::onTabChanged() {
    CXTabCtrl* tabBar = tabs();
    const int index = tabBar ? tabBar->currentIndex() : -1;
    if (index == -1) return;
    // Saved while the rows of the old folder are still listed. The setting follows, and only then
    // refresh, so that the new folder is in force when the list is filled.
    if (UserMapListCtrl* mapList = list()) mapList->saveScrollPosition();
    KernalSettings::getInstance()->setActiveKDTMapFolder(index);
    refresh();
}

void UserMapDialog::onShowSelected(bool show) {
    for (const std::string& name : selectedMaps()) FastPlotDB::setShowMap(name, show);
    refresh();
}

void UserMapDialog::onShowAll(bool show) {
    // Covers the whole current folder whatever is selected, and leaves the maps of other folders
    // as they are.
    for (const std::string& name : FastPlotDB::getMapNames(currentFolder())) FastPlotDB::setShowMap(name, show);
    refresh();
}

void UserMapDialog::onNewMap() {
    SimpleInputDialog input;
    input.setTitle(str("str_USERMAPDLG_NEWMAP"));
    input.setValue(str("str_USERMAPDLG_NEWMAP"));
    input.setPrompt(str("str_USERMAPDLG_MAPNAME"));
    if (input.doModal() == IDOK) {
        const std::string wanted = input.getValue();
        // The returned name tells the outcome: empty means no map was made, a different one means
        // the wanted name was taken, and an equal one needs no message. In the second case the map
        // exists under the new name, which the message gives.
        const std::string created = FastPlotDB::createNewMap(wanted, currentFolder());
        if (created.empty()) {
            // A name that cannot be a map folder ("", "..", a slash) makes no map.
            messageBox(str("str_USERMAPDLG_NEWMAP_ERROR") + " " + quoted(wanted), str("str_ERROR_MSG_TITLE"), ErrorBox);
        } else if (created != wanted) {
            const std::string text = str("str_USERMAPDLG_DUPLICATE_MAPNAME_1") + " " + quoted(wanted) + "!\n" +
                                     str("str_USERMAPDLG_DUPLICATE_MAPNAME_2") + " " + quoted(created) + ".";
            messageBox(text, str("str_USERMAPDLG_DUPLICATE_MAPNAME_TITLE"), ErrorBox);
        }
    }
    refresh();
}

void UserMapDialog::onRename() {
    const std::vector<std::string> maps = selectedMaps();
    // The list is asked again here, so the rule of exactly one map holds even if the selection
    // changed since the buttons were last set.
    if (maps.size() != 1) return;
    SimpleInputDialog input;
    input.setTitle(str("str_USERMAPDLG_RENAME_MAP"));
    input.setPrompt(str("str_USERMAPDLG_RENAME_MAP_NEW_MAPNAME"));
    input.setValue(maps.front());
    if (input.doModal() != IDOK) return;
    renameMap(maps.front(), input.getValue());
    refresh();
}

void UserMapDialog::renameMap(const std::string& oldName, const std::string& newName) {
    std::string reason;
    // A rename that succeeds is silent; otherwise FastPlotDB supplies the reason that ends the
    // message.
    if (FastPlotDB::renameMap(oldName, newName, reason)) return;
    const std::string text = str("str_USERMAPDLG_RENAME_MAP_ERROR_1") + " " + quoted(oldName) + " " +
                             str("str_USERMAPDLG_RENAME_MAP_ERROR_2") + " " + quoted(newName) + ".\n\n" +
                             str("str_USERMAPDLG_RENAME_MAP_ERROR_3") + " " + reason;
    messageBox(text, str("str_USERMAPDLG_RENAME_MAP_ERROR_TITLE"), ErrorBox);
}

void UserMapDialog::OnBnClickedButChangeDescription() {
    const char* const function = "UserMapDialog::OnBnClickedButChangeDescription";
    const std::vector<std::string> maps = selectedMaps();
    // The test is needed here because onKickIdle does not switch this button.
    if (maps.size() != 1) return;
    const std::string& name = maps.front();
    std::string description;
    if (!FastPlotDB::getMapDescription(name, description)) {
        ZELVO_LOG(function, "error, could not get description for map: " + name);
        description = "FEJL: kunne ikke hente kort beskrivelsen";
    }
    SimpleInputDialog input;
    input.setTitle(name);
    input.setPrompt(str("str_USERMAPDLG_NEW_DESCRIPTION"));
    input.setValue(description);
    if (input.doModal() != IDOK) return;
    {
        WaitCursor wait;
        // The wait cursor lasts to the end of this block, so it covers the write but not the
        // refresh after it.
        if (!FastPlotDB::setMapDescription(name, input.getValue())) {
            ZELVO_LOG(function, "error, changing mapdescription failed, mapName = " + name);
            messageBox(str("str_USERMAPDLG_NEW_DESCRIPTION_ERROR"), str("str_ERROR_MSG_TITLE"), ErrorBox);
        }
    }
    refresh();
}

// Puts the question together from its parts and the selected names. For 12 maps it reads first, 12
// and noun, then ten names and a "..." line with more, then last. For a single map the number is
// left out. The limit of ten keeps the message box from outgrowing the screen.
std::string UserMapDialog::buildSelectedMapsQuestion(const std::string& first, const std::string& noun,
                                                     const std::string& more, const std::string& last) const {
    const std::vector<std::string> maps = selectedMaps();
    if (maps.empty()) return "-error-";
    std::string text = first + " ";
    if (maps.size() > 1) text += std::to_string(maps.size()) + " ";
    text += noun + "\n";
    for (std::size_t i = 0; i < maps.size() && i < 10; ++i) text += "\t" + quoted(maps[i]) + "\n";
    if (maps.size() > 10) text += "\t... " + more + "\n";
    return text + "\n" + last;
}

void UserMapDialog::onDelete() {
    const std::string question =
        buildSelectedMapsQuestion(str("str_USERMAPDLG_DELETE_MAP_1"), str("str_USERMAPDLG_DELETE_MAP_2"),
                                  str("str_USERMAPDLG_DELETE_MAP_3"), str("str_USERMAPDLG_DELETE_MAP_4"));
    // Anything but Yes leaves the maps alone, closing the box included.
    if (messageBox(question, str("str_USERMAPDLG_DELETE_MAP_TITLE"), QuestionBox) != IDYES) return;
    std::vector<std::string> failed;
    {
        // The block ends the wait cursor before the failure message waits for the user. A map that
        // cannot be deleted is noted and the loop goes on to the next.
        WaitCursor wait;
        for (const std::string& name : selectedMaps())
            if (!FastPlotDB::deleteMap(name)) failed.push_back(name);
    }
    if (!failed.empty()) {
        std::string text = str("str_USERMAPDLG_DELETE_MAP_ERROR_1") + "\n" + str("str_USERMAPDLG_DELETE_MAP_ERROR_2") + "\n";
        for (const std::string& name : failed) text += "\t" + quoted(name) + "\n";
        messageBox(text, str("str_USERMAPDLG_DELETE_MAP_ERROR_TITLE"), ErrorBox);
    }
    refresh();
}

void UserMapDialog::OnBnClickedButExportUsermap() {
    std::string folder = "/";
    if (!APIUtility::browseForFolder(str("str_USERMAPDLG_EXPORT_FOLDER"), folder)) return;
    std::string plotFolder;
    getFastPlotPath(plotFolder);
    // The maps' own folder is refused as a destination, since the copies would land among the maps
    // being exported. The comparison is made on resolved paths, so another spelling of that folder
    // is refused as well.
    if (sameFolder(folder, plotFolder)) {
        messageBox(str("str_USERMAPDLG_EXPORT_FOLDER_ERROR"), str("str_ERROR_MSG_TITLE"), ErrorBox);
        return;
    }
    std::vector<std::string> failed;
    for (const std::string& name : selectedMaps()) {
        std::string exportedAs;
        // A failed map is logged with its destination and kept for the message at the end, while
        // the rest are still exported.
        if (!FastPlotDB::exportMap(name, folder, exportedAs)) {
            ZELVO_LOG("UserMapDialog::OnBnClickedButExportUsermap", "error, failed to export map: " + name);
            ZELVO_LOG("UserMapDialog::OnBnClickedButExportUsermap", "          destinationFolder: " + folder);
            failed.push_back(name);
        }
    }
    showNamedFailures("str_ERROR_MSG_TITLE", "str_USERMAPDLG_EXPORT_MAP_ERROR", failed);
}

void UserMapDialog::onMoveToFolder() {
    // The names are taken before the chooser opens, so the move applies to the maps that were
    // selected when the button was pressed.
    const std::vector<std::string> maps = selectedMaps();
    if (maps.empty()) return;
    ComboBoxDialog chooser;
    chooser.title = str("str_USERMAPDLG_MOVE_MAP_TITLE");
    chooser.prompt = str("str_USERMAPDLG_MOVE_MAP_SELECT");
    chooser.items = KernalSettings::getInstance()->getKDTMapFolderNames();
    // Works both ways: it preselects the current folder and afterwards holds the choice. A
    // negative index means nothing was chosen, and then no map is moved.
    chooser.selectedIndex = currentFolder();
    if (chooser.doModal() == IDOK && chooser.selectedIndex >= 0)
        for (const std::string& name : maps) FastPlotDB::setMapFolderIndex(name, chooser.selectedIndex);
    refresh();
}

void UserMapDialog::onRenameFolder() {
    KernalSettings* settings = KernalSettings::getInstance();
    SimpleInputDialog input;
    input.setTitle(str("str_USERMAPDLG_RENAME_MAP_FOLDER_TITLE"));
    input.setPrompt(str("str_USERMAPDLG_RENAME_MAP_FOLDER_SELECT"));
    input.setValue(settings->getKDTMapFolderName(currentFolder()));
    if (input.doModal() != IDOK) return;
    settings->setKDTMapFolderName(input.getValue(), currentFolder());
    // Renaming a folder changes no map, so the tabs are refilled and the list is left alone.
    repopulateTabCtrl();
}

// Lets the user widen an operation. Yes replaces maps with those of all folders, No with the
// current selection, and Cancel returns false with maps untouched, which callers must take as the
// end of the operation.
bool UserMapDialog::askAllMaps(const std::string& title, const std::string& textKey, std::vector<std::string>& maps) {
    const int answer = messageBox(LanguageManager::getStr(textKey), title, ThreeWayBox);
    if (answer == IDCANCEL) return false;
    // The argument -1 stands where onShowAll passes a folder index.
    maps = answer == IDYES ? FastPlotDB::getMapNames(-1) : selectedMaps();
    return true;
}

void UserMapDialog::onSmooth(bool extra) {
    if (askQuestionBox(nullptr, extra ? "str_SMOOTHLINEEXTRA_WARNING" : "str_SMOOTHLINENORMAL_IN_MAP_WARNING") != IDYES)
        return;
    std::vector<std::string> maps = selectedMaps();
    // Ctrl is read after the first question, so it has to be down when that box closes. Without it
    // the work stays with the selected maps.
    if (ctrlDown() && !askAllMaps(str("str_SMOOTHLINENORMAL_IN_MAP_WARNING"),
                                  extra ? "str_SMOOTHLINEEXTRA_ALL_MAPS_WARNING" : "str_SMOOTHLINENORMAL_ALL_MAPS_WARNING",
                                  maps))
        return;
    const double distance = UserPlotSettings::getLineSmoothingDistance();
    // smoothenLines is given the square of the distance: a setting of 3 is passed as 9.
    const double tolerance = distance * distance;
    CProgressWnd progress(window(), "Udglat kort - ");
    const long long k = static_cast<long long>(maps.size());
    // Counted from 1 because i is also shown to the user, hence the i - 1 for the index.
    for (long long i = 1; i <= k; ++i) {
        progress.peekAndPump();
        progress.setText("%s", progressText("str_USERMAPDLG_SMOOTH_PROGRESS", i, k).c_str());
        // The bar shows finished maps: with 4 maps it stands at 0, 25, 50 and 75. With no maps the
        // loop does not run, so k is never zero in the division.
        progress.setPos(static_cast<int>(100 * (i - 1) / k));
        FastPlotDB::smoothenLines(maps[static_cast<std::size_t>(i - 1)], tolerance, extra ? 1 : 0);
    }
    refresh();
}

// Has two uses. With Ctrl down at the start it shows the details of each selected map and returns.
// Otherwise it repairs, after questions that may widen the work to all maps or add a datum
// transformation. The questions come before the first repair, so cancelling any of them changes
// nothing.
void UserMapDialog::onRepair() {
    if (ctrlDown()) {
        // The details only: looking at a map never changes it.
        for (const std::string& name : selectedMaps()) {
            std::ostringstream details;
            bool ok = false;
            {
                // The wait cursor is confined to the reading, so it is gone when the details
                // window opens.
                WaitCursor wait;
                ok = FastPlotDB::getMapDetailsText(name, details);
            }
            if (!ok) messageBox("der skete en fejl", "fejl", ErrorBox);
            MultiLineEditDialog view;
            view.readOnly = true;
            view.title = "Kort Detaljer";
            view.prompt = "Detaljer:";
            // The details are written with plain newlines, which withCrLf turns into pairs for the
            // edit field.
            view.text = withCrLf(details.str());
            view.doModal();
        }
        return;
    }
    const std::string title = str("str_USERMAPDLG_REPAIR_MAP_TITLE");
    const std::string question =
        buildSelectedMapsQuestion(str("str_USERMAPDLG_REPAIR_MAP_1"), str("str_USERMAPDLG_REPAIR_MAP_2"),
                                  str("str_USERMAPDLG_REPAIR_MAP_3"), str("str_USERMAPDLG_REPAIR_MAP_4"));
    if (messageBox(question, title, QuestionBox) != IDYES) return;
    // Both keys are read again once the question is answered. Ctrl was up at the start, or the
    // details branch would have returned, so here it means that the key was pressed while the
    // question stood open.
    const bool ctrl = ctrlDown();
    const bool shift = shiftDown();
    std::vector<std::string> maps = selectedMaps();
    if (ctrl && !askAllMaps(title, "str_USERMAPDLG_REPAIR_ALL_MAPS_WARNING", maps)) return;
    // Stays null unless a transformation is agreed to, and a null pointer is then passed to the
    // repair. It is created after both datum dialogs end with OK.
    std::unique_ptr<DatumTransform> transform;
    if (shift) {
        const int answer = messageBox(str("str_USERMAPDLG_REPAIR_AND_TRANSFORM_DATUM_MAPS_WARNING"), title, ThreeWayBox);
        if (answer == IDCANCEL) return;
        if (answer == IDYES) {
            DatumDialog from(false);
            from.setTitle(str("str_DATUMDLG_FROM_DATUM_CAPTION"));
            // Preselected as the source; the user can still choose another before OK.
            from.setDatum(Datum("European 1950", "International 1924", -87.0, -96.0, -120.0,
                                "MEAN FOR Austria, Denmark, France, W Germany, Netherlands, Switzerland", 3.0, 3.0, 3.0,
                                52));
            if (from.doModal() != IDOK) return;
            DatumDialog to(false);
            to.setTitle(str("str_DATUMDLG_TO_DATUM_CAPTION"));
            to.setDatum(defaultWGS84Datum());
            if (to.doModal() != IDOK) return;
            transform = std::make_unique<DatumTransform>();
            transform->setFromTo(from.getDatum(), to.getDatum());
        }
    }
    std::string report;
    std::vector<std::string> changed;
    {
        WaitCursor wait;
        // One report gathers the texts of the whole run, while changed takes the names for which
        // the repair returned true. A map missing there has not necessarily failed.
        for (const std::string& name : maps)
            if (FastPlotDB::cleanAndRepairMap(name, report, transform.get())) changed.push_back(name);
    }
    transform.reset();
    // The report comes first if there is any text. The result follows in either case, naming the
    // changed maps or saying that there were none.
    if (!report.empty()) messageBox(report, str("str_USERMAPDLG_REPAIR_MAP_FATAL_ERROR"), InfoBox);
    const std::string result = changed.empty() ? str("str_USERMAPDLG_REPAIR_MAP_NORESULT")
                                               : str("str_USERMAPDLG_REPAIR_MAP_RESULT") + "\n" + joinStrings(changed, '\n');
    messageBox(result, title, InfoBox);
    refresh();
}

void UserMapDialog::OnBnClickedButExportToDepthdb() {
    const char* const function = "UserMapDialog::OnBnClickedButExportToDepthdb";
    const std::string title = str("str_USERMAPDLG_EXPORT_TO_DEPTH_DB_TITLE");
    if (messageBox(str("str_USERMAPDLG_EXPORT_TO_DEPTH_DB"), title, QuestionBox) != IDYES) return;
    std::vector<std::string> maps = selectedMaps();
    // Cancel in the second question ends the export before any depth is read; No keeps to the
    // selected maps.
    if (ctrlDown() && !askAllMaps(title, "str_USERMAPDLG_EXPORT_ALL_MAPS_TO_DEPTH_DB", maps)) return;
    std::vector<std::string> failed;
    {
        // The progress window belongs to this block and is destroyed before the failures are
        // shown.
        CProgressWnd progress(window(), "Exporting depths - ");
        const long long k = static_cast<long long>(maps.size());
        for (long long i = 1; i <= k; ++i) {
            const std::string& name = maps[static_cast<std::size_t>(i - 1)];
            progress.peekAndPump();
            const std::string text =
                fillTextPlaceholders(progressText("str_USERMAPDLG_EXPORT_TO_DEPTH_DB_PROGRESS", i, k), {name});
            // The text goes in as an argument of "%s", because a map name may contain a percent
            // sign that would otherwise be read as a format.
            progress.setText("%s", text.c_str());
            progress.setPos(static_cast<int>(100 * (i - 1) / k));
            // Declared inside the loop so that each map starts with an empty list; a shared one
            // could add the depths of earlier maps again.
            std::vector<DepthPoint> depths;
            // There are three outcomes. A failed extraction and a failed addition both put the map
            // among the failures, with different log lines. A map without depths counts as done
            // and the database is not called for it.
            if (!FastPlotDB::extractDepths(name, depths)) {
                ZELVO_LOG(function, "error, failed to extract depths from map: " + name);
                failed.push_back(name);
            } else if (!depths.empty() && !DepthDB::getInstance()->addDepths(depths)) {
                ZELVO_LOG(function, "error, failed to add extracted depths from map: " + name);
                failed.push_back(name);
            }
        }
    }
    showNamedFailures("str_ERROR_MSG_TITLE", "str_USERMAPDLG_EXPORT_TO_DEPTH_DB_ERROR", failed);
}

void UserMapDialog::onExportToText() {
    KernalSettings* settings = KernalSettings::getInstance();
    std::string folder = settings->getTextExportFolder();
    if (!APIUtility::browseForFolder(str("str_USERMAPDLG_EXPORT_FOLDER"), folder)) return;
    // Stored as soon as it is chosen, so the next export starts from this folder even if writing
    // fails now.
    settings->setTextExportFolder(folder);
    const std::vector<std::string> maps = selectedMaps();
    const long long k = static_cast<long long>(maps.size());
    std::ostringstream errors;
    long long succeeded = 0;
    {
        CProgressWnd progress(window(), "Export");
        for (long long i = 1; i <= k; ++i) {
            const std::string& name = maps[static_cast<std::size_t>(i - 1)];
            progress.setText("%s", progressText("str_USERMAPDLG_EXPORT_PROGRESS", i, k).c_str());
            progress.setPos(static_cast<int>(100 * (i - 1) / k));
            progress.peekAndPump();
            // The map name is appended directly, so folder must end with a separator. The file
            // finally written is the one makeUniqueFilePath returns, which need not carry the
            // plain map name.
            const std::string file = makeUniqueFilePath(folder + name + ".txt");
            if (FastPlotDB::exportToText(name, file, errors)) ++succeeded;
        }
        // The loop stops short of the end, at 75 for 4 maps, so the full bar is set here.
        progress.setPos(100);
    }
    const std::string errorText = errors.str();
    // The collected text decides which message appears, not the count: an export that returned
    // true but wrote to errors still leads to the report.
    if (errorText.empty()) {
        messageBox(fillNumber(str("str_TEXT_EXPORT_DONE"), k), str("str_INFO_MSG_TITLE"), InfoBox);
        return;
    }
    MultiLineEditDialog report;
    report.readOnly = true;
    report.title = str("str_ERROR_MSG_TITLE");
    // The first number is the failures and the second the total: 5 maps with 3 succeeded give 2
    // and 5.
    report.prompt = fillNumber(fillNumber(str("str_TEXT_EXPORT_ERROR_REPORT"), k - succeeded), k);
    report.text = withCrLf(errorText);
    report.doModal();
}
