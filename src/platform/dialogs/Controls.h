#pragma once
// Reading and changing dialog controls the way the program's dialogs expect:
// window texts, check states, and list/combo contents with item data, sorted
// insertion and prefix search. The functions take any control widget (also one
// of a derived class) and do nothing on a null or unsuitable one.
//
// Changes made through these functions raise no notification, like their Windows
// counterparts (the one exception: an edit's text change reports Notify::Change,
// as a single-line edit does there). Change lists through them rather than through
// Qt calls, which would report the change as if the user had made it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace zelvo::platform {

// What a control reports to its dialog (the dialog's command handlers).
enum class Notify {
    Clicked,      // button clicked (also a static with ControlStyle::Notify)
    DoubleClicked,
    Change,       // edit text changed (by the user or by a program)
    SetFocus,
    KillFocus,
    SelChange,    // user changed the selection of a list, combo, list view or tab bar
    DblClk,       // double click on a list item
    RightClick,   // right click on a list or list view
    DropDown,     // a combo box's list opens
    CloseUp,      // ... and closes
    EditChange,   // the edit field of a combo box was changed by the user
    Scroll,       // slider or up-down moved by the user
};

// Custom controls that answer the text and check questions themselves (a check
// box drawn by the program, a combo box with its own selection text) implement
// this besides their widget class.
class ControlAccess {
public:
    virtual ~ControlAccess() = default;
    virtual std::optional<std::string> accessText() const { return std::nullopt; }
    virtual bool accessSetText(const std::string&) { return false; }
    virtual std::optional<int> accessCheck() const { return std::nullopt; }
    virtual bool accessSetCheck(int) { return false; }
};

// Control ids: every control of a dialog carries its id.
void setControlId(QWidget* control, int id);
// The id of a control; 0 for a widget that is not a dialog control.
int controlId(const QWidget* control);

// Texts. Static texts keep their '&' in the text read back; multi-line edits use
// '\n' between lines (a "\r\n" written is stored as '\n'); a drop-down list's text
// is its selected item's text; a dialog's text is its caption.
std::string windowText(const QWidget* control);
bool setWindowText(QWidget* control, const std::string& text);

// Buttons: 0 unchecked, 1 checked, 2 indeterminate (three-state check boxes).
int buttonCheck(const QWidget* control);
bool setButtonCheck(QWidget* control, int state);

// The control's style bits (ControlStyle), and a change of them after creation;
// the edit styles (read-only, password, digits only, case) take effect at once.
unsigned controlStyle(const QWidget* control);
bool modifyControlStyle(QWidget* control, unsigned remove, unsigned add);

// A control class that reports its changes to the dialog itself sets this in its
// constructor; the layer then does not report them for it.
void setReportsOwnChanges(QWidget* control);
bool reportsOwnChanges(const QWidget* control);

// Edits.
bool setEditReadOnly(QWidget* edit, bool readOnly);
bool setEditLimit(QWidget* edit, int maxChars);      // 0: no limit of our own
// Selection as character positions; end -1 means the end of the text.
bool setEditSelection(QWidget* edit, int start, int end);
std::pair<int, int> editSelection(const QWidget* edit);

// List boxes, combo boxes (list part), tab bars. Indices are 0-based; -1 is
// "none" / failure, as Windows's LB_ERR/CB_ERR.
namespace lists {
using ItemData = std::intptr_t;
// Appends, or inserts at its sorted place when the control has ControlStyle::Sort
// (case-insensitive). Returns the index.
int addString(QWidget* list, const std::string& text);
// Inserts at index (-1: at the end) without sorting. Returns the index.
int insertString(QWidget* list, int index, const std::string& text);
// Removes an item; returns the number left, -1 for a bad index.
int deleteString(QWidget* list, int index);
void resetContent(QWidget* list);
int count(const QWidget* list);
std::string itemText(const QWidget* list, int index);
ItemData itemData(const QWidget* list, int index);   // 0 for a bad index
bool setItemData(QWidget* list, int index, ItemData data);
// The selected item; for a multi-selection list box the focused item.
int curSel(const QWidget* list);
// Selects an item (-1: none); false for a bad index (selection then cleared).
bool setCurSel(QWidget* list, int index);
// The first item after `start` (-1: from the top, wrapping round) whose text
// begins with `prefix`, case-insensitive; -1 when none.
int findString(const QWidget* list, int start, const std::string& prefix);
// The same, matching the whole text (case-insensitive).
int findStringExact(const QWidget* list, int start, const std::string& text);
// findString, then setCurSel; returns the index or -1 (selection unchanged).
int selectString(QWidget* list, int start, const std::string& prefix);
// Multi-selection list boxes.
bool isSelected(const QWidget* list, int index);
bool setSel(QWidget* list, int index, bool selected);  // index -1: every item
std::vector<int> selectedIndices(const QWidget* list); // ascending
} // namespace lists

// Progress bars, sliders and up-down controls.
bool setRange(QWidget* control, int lower, int upper);
bool setPos(QWidget* control, int pos);
int pos(const QWidget* control);

} // namespace zelvo::platform
