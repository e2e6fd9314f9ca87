/*
 * Manages symbol filters, one .psf file per filter, and edits a single filter rule.
 * ManageSymbolFiltersDialog takes its names from the folder, and its buttons act on the files
 * directly: New creates an empty file, Edit passes a loaded filter through SymbolFilterDialog and
 * writes it after OK, and Run applies it to the chosen maps and has the kernel repaint.
 * ModifySymbolFilterEntryDialog keeps a rule's symbols, colour kinds and colours in plain fields
 * that its caller reads after IDOK. Colours are numbers with red in the low byte.
 */
#include "PointSettingsDialog/SymbolFilterDialogs.h"

#include "Exceptions/Logger.h"
#include "FastPlot/DosColors.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/SymbolFilter.h"
#include "FastPlot/UserPlotSettings.h"
#include "GuiUtility/APIUtility.h"
#include "LanguageManager/LanguageManager.h"
#include "PointSettingsDialog/DosColorDialog.h"
#include "PointSettingsDialog/PointOffsetDialog.h"
#include "PointSettingsDialog/SymbolFilterDialog.h"
#include "Registry/SettingsPaths.h"
#include "Utility/FileUtility.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "ZelvoDialog/PickDialogs.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/StandardControls.h"

#include <QDialog>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace zelvo::platform;

namespace {

std::string str(const char* key) { return LanguageManager::getStr(key); }

// The name goes into the path as it is, so a name typed by the user has to pass
// isValidSymbolFilterName first.
std::string filterPath(const std::string& name) { return joinPath(symbolFilterFolder(), name + ".psf"); }

// The file of a listed filter: the list shows "X" for "X.PSF" as for "X.psf".
// A filter whose file is gone has the path it would be made with.
std::string listedFilterPath(const std::string& name) {
    // Looking the file up matters on a case-sensitive file system: for a listed "X.PSF", the plain
    // path "X.psf" would miss the file when reading and create a second one when writing.
    const std::string found = findFileIgnoringExtensionCase(filterPath(name));
    return found.empty() ? filterPath(name) : found;
}

// Creates the empty filter file; never opens one that is there already.
bool createFilterFileExclusively(const std::string& path) {
    // O_CREAT with O_EXCL makes test and creation one step: if the file has appeared since the
    // names were listed, the call fails and its content is untouched. Mode 0644 is further
    // narrowed by the process's umask.
    const int fd = ::open(toNativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Maps a colour to its DOS index and back, so the result is a colour that the DOS palette can
// show. The bytes are split with red first, the order dosColorOfRgbBytes is given elsewhere in
// these dialogs too.
std::uint32_t nearestPaletteColor(std::uint32_t value) {
    const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
                                 static_cast<std::uint8_t>((value >> 16) & 0xFF)};
    return dosColorToRgb(dosColorOfRgbBytes(rgb));
}

} // namespace

// Ends in a separator so that a file name can follow. A root that already ends in '/' or '\' gets
// no second one: both "/data" and "/data/" lead to "/data/SymbolFilters/". An empty root gives the
// relative path "SymbolFilters/".
std::string symbolFilterFolder() {
    std::string root;
    getSystemPath(root);
    if (!root.empty() && root.back() != '/' && root.back() != '\\') root += '/';
    return root + "SymbolFilters/";
}

// Accepts names that stay inside the filter folder when used as a file name. Both kinds of slash
// are refused on any platform, and so is ".." anywhere, which also rules out "a..b"; a single dot
// passes.
bool isValidSymbolFilterName(const std::string& name) {
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, the bytes of a UTF-8 letter such as "ø" are negative and would
        // count as below 0x20. The cast lets them pass, and only control characters and 0x7F are
        // refused.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// --- ManageSymbolFiltersDialog ----------------------------------------------------------

const DialogResource& ManageSymbolFiltersDialog::dialogTemplate() {
    // Built once and shared by later calls. The closing button is an IDOK without an IDCANCEL
    // beside it: the actions take effect on the files at once, so there would be nothing to take
    // back.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Symbol Filters";
        r.cx = 220;
        r.cy = 150;
        r.controls = {
            {IDC_LIST_LABEL, ControlKind::Static, 7, 7, 140, 8, "Filters:", 0},
            {IDC_LIST, ControlKind::ListBox, 7, 18, 140, 125, "", ControlStyle::Sort | ControlStyle::Notify | ControlStyle::Border | ControlStyle::VScroll},
            {IDC_EDIT, ControlKind::PushButton, 155, 18, 58, 14, "Edit", 0},
            {IDC_DELETE, ControlKind::PushButton, 155, 36, 58, 14, "Delete", 0},
            {IDC_NEW, ControlKind::PushButton, 155, 54, 58, 14, "New", 0},
            {IDC_RUN, ControlKind::PushButton, 155, 72, 58, 14, "Run", 0},
            {IDOK, ControlKind::DefPushButton, 155, 129, 58, 14, "Close", 0},
        };
        return r;
    }();
    return resource;
}

ManageSymbolFiltersDialog::ManageSymbolFiltersDialog(SymbolFilterKernel& kernel, QWidget* parent)
    : Dialog(dialogTemplate(), parent), m_kernel(kernel) {
    connectCommand(IDC_EDIT, Notify::Clicked, [this] { onEdit(); });
    connectCommand(IDC_NEW, Notify::Clicked, [this] { onNew(); });
    connectCommand(IDC_DELETE, Notify::Clicked, [this] { onDelete(); });
    connectCommand(IDC_RUN, Notify::Clicked, [this] { onRun(); });
}

// The names are used without their extension, as filterPath appends ".psf" again.
std::vector<std::string> ManageSymbolFiltersDialog::filterNames() {
    return listFolderFiles(joinPath(symbolFilterFolder(), "*.psf"), true, true);
}

bool ManageSymbolFiltersDialog::onInitDialog() {
    Dialog::onInitDialog();
    setLanguageTexts(*this, "str_MANAGESYMBOLFILTERDLG_TITLE",
                     {{IDC_LIST_LABEL, "str_MANAGESYMBOLFILTERDLG_LIST"},
                      {IDC_EDIT, "str_MANAGESYMBOLFILTERDLG_EDIT"},
                      {IDC_DELETE, "str_MANAGESYMBOLFILTERDLG_DELETE"},
                      {IDC_NEW, "str_MANAGESYMBOLFILTERDLG_NEW"},
                      {IDC_RUN, "str_MANAGESYMBOLFILTERDLG_RUN"},
                      {IDOK, "str_MANAGESYMBOLFILTERDLG_CLOSE"}});
    fillList();
    return true;
}

// Reads the folder anew, so after New or Delete the list shows what is really there, even when the
// file operation failed.
void ManageSymbolFiltersDialog::fillList() {
    QWidget* list = item(IDC_LIST);
    lists::resetContent(list);
    for (const std::string& name : filterNames()) lists::addString(list, name);
}

// Returns the selected text itself, since the list is sorted and an index would not match the
// order of filterNames. An empty string means no selection, and the callers test for that.
std::string ManageSymbolFiltersDialog::selectedName() const {
    const QWidget* list = item(IDC_LIST);
    const int index = lists::curSel(list);
    return index < 0 ? std::string() : lists::itemText(list, index);
}

// New stays usable without a selection; the other three act on the selected filter.
void ManageSymbolFiltersDialog::onKickIdle() {
    const bool selected = !selectedName().empty();
    enableItem(IDC_EDIT, selected);
    enableItem(IDC_DELETE, selected);
    enableItem(IDC_RUN, selected);
}

// Asks until the name is usable or the user cancels, then creates the file. Validity is tested
// before the comparison with existing names, and both come before anything is written.
void ManageSymbolFiltersDialog::onNew() {
    const std::vector<std::string> existing = filterNames();
    std::string name = "nyt symbol filter";
    for (;;) {
        SimpleInputDialog input;
        input.setTitle("Opret Nyt Symbol Filter");
        input.setPrompt("Symbol Filter Navn:");
        input.setValue(name);
        if (input.doModal() != IDOK) return;
        // The typed name is also the proposal for the next round, so after a refusal the user can
        // correct it instead of starting over.
        name = input.getValue();
        if (!isValidSymbolFilterName(name)) {
            messageBox(str("str_MANAGESYMBOLFILTERDLG_BAD_NAME") + " \"" + name + "\"", "Fejl", MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        // File names may be case-blind: a name equal but for case is the same filter.
        const bool taken = std::any_of(existing.begin(), existing.end(), [&name](const std::string& other) {
            // Compared as QString so that letters beyond ASCII also match without regard to case,
            // for example "Ø" and "ø", which a comparison of bytes would treat as different.
            return QString::fromStdString(other).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0;
        });
        if (taken) {
            messageBox(str("str_MANAGESYMBOLFILTERDLG_MSG_2") + " \"" + name + "\"\n", "Fejl", MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        break;
    }
    // Opening with O_CREAT creates a file but no folders, so on first use the folder has to be
    // made beforehand.
    createFolderPath(symbolFilterFolder());
    if (!createFilterFileExclusively(filterPath(name)))
        ZELVO_LOG("ManageSymbolFiltersDialog::onNew", "error, could not create symbol filter file: " + filterPath(name));
    fillList();
}

void ManageSymbolFiltersDialog::onEdit() {
    const std::string name = selectedName();
    if (name.empty()) return;
    SymbolFilter filter(name);
    // The path is determined once and used for both reading and writing, so the edited filter goes
    // back into the file it came from, whatever the case of its extension.
    const std::string path = listedFilterPath(name);
    filter.read(path);
    SymbolFilterDialog editor(name, window());
    editor.setFilter(filter);
    // The editor works on its own copy, so leaving here on Cancel keeps the file as it was.
    if (editor.doModal() != IDOK) return;
    if (!editor.getFilter().write(path))
        ZELVO_LOG("ManageSymbolFiltersDialog::onEdit", "error, could not write symbol filter file: " + path);
}

// Asks with No as the preset answer, as the file is removed for good. If the removal fails, the
// name shows up again, because fillList rereads the folder.
void ManageSymbolFiltersDialog::onDelete() {
    const std::string name = selectedName();
    if (name.empty()) return;
    const std::string question = str("str_MANAGESYMBOLFILTERDLG_MSG_1") + " \"" + name + "\" ?";
    if (messageBox(question, str("str_MANAGESYMBOLFILTERDLG_DELETE"), MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
    const std::string path = listedFilterPath(name);
    if (fileExists(path)) std::remove(toNativePath(path).c_str());
    fillList();
}

// Applies the selected filter to the maps the user ticks. Choosing the maps and confirming come
// first, so two chances to cancel pass before a map is changed.
void ManageSymbolFiltersDialog::onRun() {
    const std::string name = selectedName();
    if (name.empty()) return;
    MultiSelectDialog chooser;
    chooser.title = "Vælg Bruger Kort til Symbol Filter";
    chooser.prompt = "Bruger kort:";
    chooser.items = FastPlotDB::getMapNames(-1);
    if (chooser.doModal() != IDOK) return;
    const std::string question =
        str("str_MANAGESYMBOLFILTERDLG_MSG_3_1") + " \"" + name + "\" " + str("str_MANAGESYMBOLFILTERDLG_MSG_3_2");
    if (messageBox(question, str("str_MANAGESYMBOLFILTERDLG_RUN"), MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
        return;
    {
        // The inner block limits the wait cursor to the database work; it ends before the views
        // are refreshed.
        WaitCursor wait;
        SymbolFilter filter(name);
        filter.read(listedFilterPath(name));
        // A map that fails is logged and the loop goes on, so one failure does not stop the
        // others. Maps already changed stay changed, as there is no rollback here.
        for (const std::string& map : chooser.selected) {
            if (!FastPlotDB::applySymbolFilter(map, filter)) {
                ZELVO_LOG("ManageSymbolFiltersDialog::onRun", "error, failed to run sumbol filter on mapName: " + map);
                ZELVO_LOG("ManageSymbolFiltersDialog::onRun", std::string(35, ' ') + "filterName: " + name);
            }
        }
    }
    // Done even after failures, because some of the maps may have been altered and the display
    // would otherwise show their old symbols.
    m_kernel.forceRepaintOfAllObjects();
    m_kernel.updateViews();
}

// --- ModifySymbolFilterEntryDialog -----------------------------------------------------

const DialogResource& ModifySymbolFilterEntryDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Symbol Filter Rule";
        r.cx = 250;
        r.cy = 132;
        r.controls = {
            {1443, ControlKind::GroupBox, 7, 7, 115, 100, "From", 0},
            {IDC_FROM_PREVIEW, ControlKind::Custom, 14, 19, 30, 30, "", ControlStyle::Border},
            {IDC_FROM_SYMBOL, ControlKind::PushButton, 50, 25, 66, 14, "From symbol...", 0},
            {IDC_FROM_ANY, ControlKind::RadioButton, 14, 55, 100, 10, "Any colour", ControlStyle::Group},
            {IDC_FROM_DOS, ControlKind::RadioButton, 14, 68, 80, 10, "DOS colour", 0},
            {IDC_FROM_RGB, ControlKind::RadioButton, 14, 81, 80, 10, "RGB colour", 0},
            {IDC_FROM_COLOR, ControlKind::PushButton, 96, 72, 20, 14, "", ControlStyle::OwnerDraw | ControlStyle::Group},
            {1444, ControlKind::GroupBox, 128, 7, 115, 100, "To", 0},
            {IDC_TO_PREVIEW, ControlKind::Custom, 135, 19, 30, 30, "", ControlStyle::Border},
            {IDC_TO_SYMBOL, ControlKind::PushButton, 171, 25, 66, 14, "To symbol...", 0},
            {IDC_TO_ANY, ControlKind::RadioButton, 135, 55, 100, 10, "Keep colour", ControlStyle::Group},
            {IDC_TO_DOS, ControlKind::RadioButton, 135, 68, 80, 10, "DOS colour", 0},
            {IDC_TO_RGB, ControlKind::RadioButton, 135, 81, 80, 10, "RGB colour", 0},
            {IDC_TO_COLOR, ControlKind::PushButton, 217, 72, 20, 14, "", ControlStyle::OwnerDraw | ControlStyle::Group},
            {IDOK, ControlKind::DefPushButton, 139, 112, 50, 14, "OK", 0},
            {IDCANCEL, ControlKind::PushButton, 193, 112, 50, 14, "Cancel", 0},
        };
        return r;
    }();
    return resource;
}

// The parameters bear the names of the fields they initialise. The handlers capture `this`, so
// they work on the fields and not on these parameters.
ModifySymbolFilterEntryDialog::ModifySymbolFilterEntryDialog(int fromSymbol, int fromColorKind, std::uint32_t fromColor,
                                                             int toSymbol, int toColorKind, std::uint32_t toColor,
                                                             QWidget* parent)
    : Dialog(dialogTemplate(), parent), fromSymbol(fromSymbol), fromColorKind(fromColorKind), fromColor(fromColor),
      toSymbol(toSymbol), toColorKind(toColorKind), toColor(toColor) {
    // The previews are Custom controls and need a widget from this factory; OwnerDrawStatic lets
    // onDrawItem paint them.
    for (const int id : {IDC_FROM_PREVIEW, IDC_TO_PREVIEW})
        setControlFactory(id, [](QWidget* p, const ControlResource&) -> QWidget* { return new OwnerDrawStatic(p); });
    // The kinds are 0 for any colour, 1 for a DOS colour and 2 for a free RGB colour.
    // SymbolFilterDialog::editRule passes the rule's kind in and out unchanged, so these numbers
    // have to agree with the constants of SymbolFilterRule.
    connectCommand(IDC_FROM_ANY, Notify::Clicked, [this] { setKind(true, 0); });
    connectCommand(IDC_FROM_DOS, Notify::Clicked, [this] { setKind(true, 1); });
    connectCommand(IDC_FROM_RGB, Notify::Clicked, [this] { setKind(true, 2); });
    connectCommand(IDC_TO_ANY, Notify::Clicked, [this] { setKind(false, 0); });
    connectCommand(IDC_TO_DOS, Notify::Clicked, [this] { setKind(false, 1); });
    connectCommand(IDC_TO_RGB, Notify::Clicked, [this] { setKind(false, 2); });
    connectCommand(IDC_FROM_COLOR, Notify::Clicked, [this] { chooseColor(true); });
    connectCommand(IDC_TO_COLOR, Notify::Clicked, [this] { chooseColor(false); });
    connectCommand(IDC_FROM_SYMBOL, Notify::Clicked, [this] { chooseSymbol(true); });
    connectCommand(IDC_TO_SYMBOL, Notify::Clicked, [this] { chooseSymbol(false); });
}

bool ModifySymbolFilterEntryDialog::onInitDialog() {
    Dialog::onInitDialog();
    const int fromRadios[] = {IDC_FROM_ANY, IDC_FROM_DOS, IDC_FROM_RGB};
    const int toRadios[] = {IDC_TO_ANY, IDC_TO_DOS, IDC_TO_RGB};
    // The kind serves as the array index, so it is checked first. Kind 2 selects the RGB button; a
    // value outside 0 to 2 leaves the group without a selected button.
    if (fromColorKind >= 0 && fromColorKind <= 2) setButtonCheck(fromRadios[fromColorKind], 1);
    if (toColorKind >= 0 && toColorKind <= 2) setButtonCheck(toRadios[toColorKind], 1);
    repaint();
    setLanguageTexts(*this, "str_MODIFYSYMBOLFILTERENTRYDLG_TITLE",
                     {{1443, "str_MODIFYSYMBOLFILTERENTRYDLG_FROM"},
                      {IDC_FROM_SYMBOL, "str_MODIFYSYMBOLFILTERENTRYDLG_FROMSYMBOL"},
                      {IDC_FROM_ANY, "str_MODIFYSYMBOLFILTERENTRYDLG_FROM_ANY_COLOR"},
                      {IDC_FROM_DOS, "str_MODIFYSYMBOLFILTERENTRYDLG_FROM_DOS_COLOR"},
                      {IDC_FROM_RGB, "str_MODIFYSYMBOLFILTERENTRYDLG_FROM_RGB_COLOR"},
                      {1444, "str_MODIFYSYMBOLFILTERENTRYDLG_TO"},
                      {IDC_TO_SYMBOL, "str_MODIFYSYMBOLFILTERENTRYDLG_TOSYMBOL"},
                      {IDC_TO_ANY, "str_MODIFYSYMBOLFILTERENTRYDLG_TO_ANY_COLOR"},
                      {IDC_TO_DOS, "str_MODIFYSYMBOLFILTERENTRYDLG_TO_DOS_COLOR"},
                      {IDC_TO_RGB, "str_MODIFYSYMBOLFILTERENTRYDLG_TO_RGB_COLOR"}});
    return true;
}

// A colour button is hidden while its side has kind 0, where no colour applies. The colour itself
// is kept and returns with the button.
void ModifySymbolFilterEntryDialog::onKickIdle() {
    showItem(IDC_FROM_COLOR, fromColorKind != 0);
    showItem(IDC_TO_COLOR, toColorKind != 0);
}

// The previews and colour buttons are painted from the fields, so whatever changes a field has to
// call this to make the change visible.
void ModifySymbolFilterEntryDialog::repaint() {
    if (window()) window()->update();
    for (const int id : {IDC_FROM_PREVIEW, IDC_TO_PREVIEW, IDC_FROM_COLOR, IDC_TO_COLOR})
        if (QWidget* control = item(id)) control->update();
}

// `from` selects which half of the rule is changed, here and in the two methods below, so both
// sides share one implementation.
void ModifySymbolFilterEntryDialog::setKind(bool from, int kind) {
    int& target = from ? fromColorKind : toColorKind;
    std::uint32_t& colour = from ? fromColor : toColor;
    target = kind;
    // Switching to DOS colour moves the current colour into the palette at once, so the button
    // does not show a colour that this kind cannot hold. Going back to RGB does not restore the
    // former colour.
    if (kind == 1) colour = nearestPaletteColor(colour);
    repaint();
}

// The kind decides which picker opens: the DOS palette for 1, the system colour dialog for 2, none
// for 0. Cancelling either leaves the colour as it was.
void ModifySymbolFilterEntryDialog::chooseColor(bool from) {
    const int kind = from ? fromColorKind : toColorKind;
    std::uint32_t& colour = from ? fromColor : toColor;
    if (kind == 1) {
        const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(colour & 0xFF), static_cast<std::uint8_t>((colour >> 8) & 0xFF),
                                     static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
        // The palette opens on the index belonging to the current colour. The field stores an RGB
        // value, so the chosen index is converted back below.
        DosColorDialog palette(static_cast<std::uint8_t>(dosColorOfRgbBytes(rgb)), window());
        if (palette.doModal() != IDOK) return;
        colour = dosColorToRgb(palette.getColorIndex());
    } else if (kind == 2) {
        COLORREF chosen = colour;
        if (!zelvo::platform::chooseColor(window(), chosen)) return;
        // Keeps the three colour bytes and clears the top one, so equal colours are equal numbers.
        colour = chosen & 0xFFFFFF;
    } else {
        return;
    }
    repaint();
}

void ModifySymbolFilterEntryDialog::chooseSymbol(bool from) {
    int& symbol = from ? fromSymbol : toSymbol;
    const std::uint32_t colour = from ? fromColor : toColor;
    PointOffsetDialog chooser(true, window());
    // The colour is given only for the display, with alpha 255 to make it opaque. What comes back
    // after OK is the symbol; the rule's colour stays as it is.
    chooser.setSymbol(static_cast<std::uint8_t>(symbol), ColorRGBA(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 255));
    if (chooser.doModal() != IDOK) return;
    symbol = chooser.getSelectedSymbol();
    repaint();
}

// Serves both the colour buttons and the symbol previews. Without a painter, or for another
// control, it does nothing.
void ModifySymbolFilterEntryDialog::onDrawItem(DrawItemInfo& info) {
    if (!info.painter) return;
    if (info.controlId == IDC_FROM_COLOR || info.controlId == IDC_TO_COLOR) {
        drawColorButton(info, info.controlId == IDC_FROM_COLOR ? fromColor : toColor);
        return;
    }
    if (info.controlId != IDC_FROM_PREVIEW && info.controlId != IDC_TO_PREVIEW) return;
    QPainter& painter = *info.painter;
    QRect area = info.rect;
    const QPalette palette = window() ? window()->palette() : QPalette();
    if (info.state & ODS_SELECTED) {
        painter.fillRect(area, palette.color(QPalette::Highlight));
        // The area shrinks after the highlight is painted, so the base colour below leaves a frame
        // four pixels wide. The text is then laid out in the smaller area.
        area.adjust(4, 4, -4, -4);
    }
    painter.fillRect(area, palette.color(QPalette::Base));
    QFont font = UserPlotSettings::getSymbolGdiFont();
    font.setPointSize(22);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::Text));
    const int symbol = info.controlId == IDC_FROM_PREVIEW ? fromSymbol : toSymbol;
    const int bottom = area.center().y() + 22;
    // The text box is 52 pixels high and ends 22 pixels below the middle: with the middle at 20 it
    // runs from -10 to 42. Its height does not depend on the size of the control, so the glyph
    // keeps its place around the centre.
    const QRect textArea(area.left(), bottom - 2 * 22 - 8, area.width(), 2 * 22 + 8);
    // The symbol is an int here, so it is cut to 8 bits to stay within U+F000 to U+F0FF, where the
    // symbol font is expected to have its glyphs.
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignBottom, QString(QChar(static_cast<char16_t>(0xF000 + (symbol & 0xFF)))));
}
