#pragma once
// A dialog as a table: caption, size in dialog units, font and the controls with
// their ids, kinds, rectangles (dialog units) and start texts. Dialog classes keep
// their table as a static const object in their source file; Dialog builds the
// Qt window from it.
#include <string>
#include <vector>

namespace zelvo::platform {

// The id of static texts that nobody looks up.
inline constexpr int IDC_STATIC = -1;

enum class ControlKind {
    Static,         // text; ControlStyle::Right / Center align it
    Edit,           // single-line edit, or multi-line with ControlStyle::Multiline
    PushButton,
    DefPushButton,  // the dialog's default button (Enter)
    CheckBox,       // automatic check box
    ThreeState,     // automatic three-state check box
    RadioButton,    // automatic radio button; a ControlStyle::Group control starts a new group
    GroupBox,       // frame with a title; the controls inside it are not its children
    ListBox,
    ComboBox,       // drop-down with an edit field
    DropDownList,   // drop-down without an edit field
    ListView,       // report-view list with columns (ListViewControl)
    UpDown,         // up-down arrows (UpDownControl)
    Progress,
    Tab,            // tab bar; the pages' controls are siblings
    Slider,
    HorizontalLine, // etched separator
    VerticalLine,
    Frame,          // etched or plain frame; often a placeholder
    Picture,        // bitmap or icon static
    Custom,         // made by the control factory the dialog registers for the id
    TimePicker,     // time of day with up-down arrows (DateTimePicker.h)
    DatePicker,     // calendar date with a drop-down calendar (DateTimePicker.h)
};

// Control style bits (our own numbering).
struct ControlStyle {
    static constexpr unsigned Disabled = 1u << 0;
    static constexpr unsigned Hidden = 1u << 1;      // created invisible
    static constexpr unsigned TabStop = 1u << 2;     // force a tab stop (statics, frames)
    static constexpr unsigned NoTabStop = 1u << 3;   // leave the tab order (focus by click only)
    static constexpr unsigned Group = 1u << 4;       // starts a new group (radio buttons)
    static constexpr unsigned Border = 1u << 5;
    static constexpr unsigned ReadOnly = 1u << 6;
    static constexpr unsigned Multiline = 1u << 7;
    static constexpr unsigned Password = 1u << 8;    // edit shows '*' per character
    static constexpr unsigned Number = 1u << 9;      // edit takes only digits from the keyboard
    static constexpr unsigned Uppercase = 1u << 10;
    static constexpr unsigned Lowercase = 1u << 11;
    static constexpr unsigned AutoHScroll = 1u << 12;
    static constexpr unsigned AutoVScroll = 1u << 13;
    static constexpr unsigned VScroll = 1u << 14;
    static constexpr unsigned HScroll = 1u << 15;
    static constexpr unsigned WantReturn = 1u << 16; // multi-line edit keeps Enter (else Enter is the default button)
    static constexpr unsigned Sort = 1u << 17;       // list and combo boxes keep their items sorted
    static constexpr unsigned MultiSel = 1u << 18;   // list box: a click toggles
    static constexpr unsigned ExtendedSel = 1u << 19;// list box / list view: Shift and Ctrl select ranges
    static constexpr unsigned OwnerDraw = 1u << 20;  // items / button drawn by the dialog (Dialog::onDrawItem)
    static constexpr unsigned Right = 1u << 21;      // text right-aligned
    static constexpr unsigned Center = 1u << 22;     // text centred
    static constexpr unsigned NoPrefix = 1u << 23;   // '&' shown as such in statics
    static constexpr unsigned EndEllipsis = 1u << 24;// static text cut with "..." at its end
    static constexpr unsigned Notify = 1u << 25;     // static sends Notify::Clicked
    static constexpr unsigned PushLike = 1u << 26;   // check box / radio drawn as a button
    static constexpr unsigned AutoBuddy = 1u << 27;  // up-down: the previous control is the buddy
    static constexpr unsigned SetBuddyInt = 1u << 28;// up-down: writes its position into the buddy
    static constexpr unsigned SingleSel = 1u << 29;  // list view: one row at a time
    static constexpr unsigned NoSortHeader = 1u << 30;// list view: header not clickable
};

// Dialog style bits.
struct DialogStyle {
    static constexpr unsigned Child = 1u << 0;       // embedded in a parent window (sub-dialogs)
    static constexpr unsigned Visible = 1u << 1;     // shown at creation when created modeless
    static constexpr unsigned Resizable = 1u << 2;   // sizing frame
    static constexpr unsigned ToolWindow = 1u << 3;  // small caption
    static constexpr unsigned NoSysMenu = 1u << 4;   // no close box
    static constexpr unsigned CenterOnScreen = 1u << 5;
    static constexpr unsigned TopMost = 1u << 6;
    static constexpr unsigned NoCaption = 1u << 7;
};

struct ControlResource {
    int id = IDC_STATIC;
    ControlKind kind = ControlKind::Static;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string text;
    unsigned style = 0;                // ControlStyle bits
};

struct DialogResource {
    int id = 0;
    std::string caption;
    int cx = 0, cy = 0;                    // client size, dialog units
    std::string fontName = "MS Sans Serif";
    int fontPointSize = 8;
    unsigned style = 0;                    // DialogStyle bits
    std::vector<ControlResource> controls; // in creation (tab) order
};

} // namespace zelvo::platform
