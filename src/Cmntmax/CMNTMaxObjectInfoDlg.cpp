/*
 * Shows chart objects in a tree and the attributes of the selected one in a list above it. On
 * opening, the dialog passes itself to the holder with the rectangle and the clicked point;
 * addObjects then adds nodes, each with its related objects below it. A node carries only an index
 * into references, where the object's id and system are kept, and showAttributes uses them to
 * fetch the object again. The tree and references therefore have to grow and be cleared together.
 */
#include "Cmntmax/CMNTMaxObjectInfoDlg.h"

#include "Cmntmax/CMapEnvironment.h"
#include "platform/dialogs/Controls.h"

#include <QListWidget>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>

using namespace zelvo::platform;
using namespace cmap;

namespace {

std::string decimal(long long value) { return std::to_string(value); }

std::string threeDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The name of an enumerated value: the dictionary's, replaced by the formatter's.
std::string enumeratedName(int attributeCode, int value, Dictionary* dictionary, AttributeFormatter* formatter) {
    // Zero means that no value is known and is answered before any lookup.
    if (value == 0) return "<unknown>";
    std::string text;
    if (dictionary != nullptr) dictionary->valueText(attributeCode, value, text);
    std::string formatted;
    // The formatter's text wins only if the call succeeds and gives something; otherwise the
    // dictionary's text stays. With neither, the number itself is shown, so 7 appears as "7".
    if (formatter != nullptr && succeeded(formatter->valueText(attributeCode, value, formatted)) && !formatted.empty())
        text = formatted;
    return text.empty() ? decimal(value) : text;
}

// A template because the lists come with 8-bit and 16-bit elements. An empty list gives an empty
// text, which formatAttributeValue turns into its fallback.
template <class T>
std::string joinedNames(const std::vector<T>& values, int attributeCode, Dictionary* dictionary,
                        AttributeFormatter* formatter) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ",";
        text += enumeratedName(attributeCode, values[i], dictionary, formatter);
    }
    return text;
}

} // namespace

// Built once and shared. The tree is only a custom control here and becomes a TreeControl in the
// constructor; onSize replaces the positions of both controls.
const DialogResource& CMNTMaxObjectInfoDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Object info";
        r.cx = 220;
        r.cy = 240;
        r.style = DialogStyle::Resizable;
        r.controls = {
            {IDC_ATTRIBUTES, ControlKind::ListBox, 4, 4, 212, 112, "",
             ControlStyle::Border | ControlStyle::VScroll | ControlStyle::TabStop},
            {IDC_TREE, ControlKind::Custom, 4, 124, 212, 112, "", ControlStyle::Border | ControlStyle::TabStop},
        };
        return r;
    }();
    return resource;
}

CMNTMaxObjectInfoDlg::CMNTMaxObjectInfoDlg(ICMNTMaxObjectInfoDialogHolder* libraryHolder, const RECT& rect,
                                           const QPoint& clickPoint, QWidget* parent)
    : Dialog(dialogTemplate(), parent), holder(libraryHolder), clientRect(rect), point(clickPoint) {
    // Has to happen before tree() is used, which looks the control up as a TreeControl.
    subclassControl<TreeControl>(IDC_TREE);
    // The list is emptied first because showAttributes only appends, and it may return without
    // adding a row.
    connectCommand(IDC_TREE, Notify::SelChange, [this] {
        lists::resetContent(item(IDC_ATTRIBUTES));
        if (TreeControl* nodes = tree()) showAttributes(nodes->getSelectedItem());
    });
}

CMNTMaxObjectInfoDlg::~CMNTMaxObjectInfoDlg() = default;

TreeControl* CMNTMaxObjectInfoDlg::tree() const { return itemAs<TreeControl>(IDC_TREE); }

// The holder is called after the base class, so that the controls are there to be filled. Without
// a holder the dialog stays empty.
bool CMNTMaxObjectInfoDlg::onInitDialog() {
    Dialog::onInitDialog();
    if (holder != nullptr) holder->fillObjectInfoDialog(clientRect, point, *this);
    return true;
}

void CMNTMaxObjectInfoDlg::onSize(SizeType type, int width, int height) {
    Dialog::onSize(type, width, height);
    // The 24 pixels are the space not given to the two controls. At a height of 240 each gets 108:
    // the list runs from 6 to 114 and the tree from 120 to 228.
    const int half = (height - 24) / 2;
    if (QWidget* list = item(IDC_ATTRIBUTES)) list->setGeometry(6, 6, width - 12, half);
    if (QWidget* nodes = item(IDC_TREE)) nodes->setGeometry(6, half + 12, width - 12, half);
}

// The list is emptied after the nodes are deleted, so rows added by a selection change during the
// deletion would go as well. The references go last, because until then a node's index may still
// be looked up.
void CMNTMaxObjectInfoDlg::clearContents() {
    TreeControl* nodes = tree();
    if (nodes != nullptr) nodes->setRedraw(false);
    if (nodes != nullptr) nodes->deleteAllItems();
    lists::resetContent(item(IDC_ATTRIBUTES));
    references.clear();
    if (nodes != nullptr) nodes->setRedraw(true);
}

// Compares the id alone, so the same id counts as held whatever system it was added with.
bool CMNTMaxObjectInfoDlg::isHeld(const Guid& id) const {
    for (const auto& [held, system] : references)
        if (held == id) return true;
    return false;
}

// The ids come in the order their nodes were added, so an object stands before those shown below
// it.
std::vector<Guid> CMNTMaxObjectInfoDlg::heldIds() const {
    std::vector<Guid> ids;
    for (const auto& [id, system] : references) ids.push_back(id);
    return ids;
}

// Adds to what is already shown; call clearContents first for a fresh start. Without a tree or a
// system nothing changes.
void CMNTMaxObjectInfoDlg::addObjects(const std::vector<Guid>& ids) {
    TreeControl* nodes = tree();
    std::shared_ptr<SystemObject> system;
    if (nodes == nullptr || failed(CMapEnvironment::instance().getSystem(system))) return;
    nodes->setRedraw(false);
    std::shared_ptr<AttributeFormatter> formatter;
    // The result is not checked because the formatter is optional: names then come from the
    // dictionary or are plain numbers.
    CMapEnvironment::instance().createAttributeFormatter(formatter);
    // An object already shown below another one is not shown again.
    for (const Guid& id : ids)
        if (!isHeld(id) && !addObjectNode(nullptr, id, system, formatter.get())) break;
    // Reached even if the loop stopped at a failure, so the nodes added until then can be used.
    // The list is emptied after selecting because the selection handler may already have filled
    // it, and the attributes would otherwise appear twice.
    if (TreeControl::Handle first = nodes->getFirstVisibleItem()) {
        nodes->selectItem(first);
        lists::resetContent(item(IDC_ATTRIBUTES));
        showAttributes(first);
    }
    nodes->setRedraw(true);
}

// Adds the object and, recursively, its related objects. False means that an object or its class
// code could not be read; this passes up through all levels and also ends the loop in addObjects,
// but nodes already inserted stay.
bool CMNTMaxObjectInfoDlg::addObjectNode(TreeControl::Handle parent, const Guid& id,
                                         const std::shared_ptr<SystemObject>& system, AttributeFormatter* formatter) {
    std::shared_ptr<ChartObject> object;
    int code = 0;
    if (failed(system->objectById(id, object)) || !object || failed(object->classCode(code))) return false;
    std::shared_ptr<Dictionary> dictionary;
    system->dictionary(dictionary);
    std::string text;
    // The second class text replaces the first if it is not empty, and the formatter's text below
    // replaces both. The class number serves when the dictionary has no name.
    if (dictionary) {
        dictionary->classText(code, 0, text);
        std::string second;
        if (succeeded(dictionary->classText(code, 1, second)) && !second.empty()) text = second;
    }
    if (text.empty()) text = decimal(code);
    std::string formatted;
    if (formatter != nullptr && succeeded(formatter->classText(code, formatted)) && !formatted.empty())
        text = formatted;
    TreeControl* nodes = tree();
    TreeControl::Handle node = nodes->insertItem(text, parent);
    // The size before the new entry is added is the index that entry will get, so this line must
    // stay ahead of emplace_back.
    nodes->setItemData(node, static_cast<TreeControl::ItemData>(references.size()));
    // Entered before the related objects are visited. If A refers to B and B back to A, A is
    // already held when B is expanded, and the recursion ends.
    references.emplace_back(id, system);
    for (int which = 0; which < 2; ++which) {
        std::vector<Guid> related;
        // A relation that cannot be read is skipped, unlike an unreadable object, which stops
        // everything.
        if (failed(object->relatedObjects(which, related))) continue;
        for (const Guid& other : related)
            if (!isHeld(other) && !addObjectNode(node, other, system, formatter)) return false;
    }
    return true;
}

// Only appends, so the caller empties the list beforehand. If the node, its object or the
// attributes cannot be had, nothing is added.
void CMNTMaxObjectInfoDlg::showAttributes(TreeControl::Handle node) {
    TreeControl* nodes = tree();
    QWidget* list = item(IDC_ATTRIBUTES);
    if (nodes == nullptr || node == nullptr || list == nullptr) return;
    const auto index = static_cast<std::size_t>(nodes->getItemData(node));
    if (index >= references.size()) return;
    const auto& [id, system] = references[index];
    std::shared_ptr<ChartObject> object;
    if (!system || failed(system->objectById(id, object)) || !object) return;
    std::shared_ptr<Dictionary> dictionary;
    system->dictionary(dictionary);
    std::shared_ptr<AttributeFormatter> formatter;
    CMapEnvironment::instance().createAttributeFormatter(formatter);
    std::vector<std::pair<int, Variant>> attributes;
    if (failed(object->attributes(attributes))) return;
    for (const auto& [code, value] : attributes) {
        // Entries with the code -1 are left out of the list.
        if (code == -1) continue;
        std::string name;
        if (dictionary) dictionary->attributeName(code, name);
        if (name.empty()) name = decimal(code);
        std::string formatted;
        if (formatter && succeeded(formatter->attributeText(code, formatted)) && !formatted.empty()) name = formatted;
        // Each attribute takes two rows, its name and then its value. The name is chosen as for
        // classes: formatter, then dictionary, then number.
        lists::addString(list, name);
        lists::addString(list, formatAttributeValue(value, code, dictionary.get(), formatter.get()));
    }
}

// The type held decides the meaning. Unsigned 8-bit and 16-bit values are enumerated and shown by
// name, signed ones and fractions as numbers. The largest value of the signed 8-bit, signed
// 16-bit, float and double types stands for unknown; 32-bit integers have no such marker. An
// unsigned 32-bit value is printed as signed, so 4294967295 appears as "-1".
std::string CMNTMaxObjectInfoDlg::formatAttributeValue(const Variant& value, int attributeCode,
                                                       Dictionary* dictionary, AttributeFormatter* formatter) {
    std::string text;
    if (const auto* v = std::get_if<std::int16_t>(&value))
        text = *v == 0x7FFF ? "<unknown>" : decimal(*v);
    else if (const auto* v32 = std::get_if<std::int32_t>(&value))
        text = decimal(*v32);
    else if (const auto* u32 = std::get_if<std::uint32_t>(&value))
        text = decimal(static_cast<std::int32_t>(*u32));
    else if (const auto* f = std::get_if<float>(&value))
        text = *f == FLT_MAX ? "<unknown>" : threeDecimals(*f);
    else if (const auto* d = std::get_if<double>(&value))
        text = *d == DBL_MAX ? "<unknown>" : threeDecimals(*d);
    else if (const auto* date = std::get_if<AutomationDate>(&value))
        text = formatDate(date->days);
    else if (const auto* s = std::get_if<std::string>(&value))
        text = *s;
    else if (const auto* i8 = std::get_if<std::int8_t>(&value))
        text = *i8 == 127 ? "<unknown>" : decimal(*i8);
    else if (const auto* u8 = std::get_if<std::uint8_t>(&value))
        text = enumeratedName(attributeCode, *u8, dictionary, formatter);
    else if (const auto* u16 = std::get_if<std::uint16_t>(&value))
        text = enumeratedName(attributeCode, *u16, dictionary, formatter);
    else if (const auto* list8 = std::get_if<std::vector<std::uint8_t>>(&value))
        text = joinedNames(*list8, attributeCode, dictionary, formatter);
    else if (const auto* list16 = std::get_if<std::vector<std::uint16_t>>(&value))
        text = joinedNames(*list16, attributeCode, dictionary, formatter);
    // Covers types not handled above as well as empty strings and empty lists.
    return text.empty() ? std::string("Unprintable value") : text;
}

std::string CMNTMaxObjectInfoDlg::formatDate(double automationDate) {
    // Days since 30 December 1899 within the years 100..9999; the fraction is the
    // time of day whatever the sign.
    if (!std::isfinite(automationDate) || automationDate < -657434.0 || automationDate >= 2958466.0)
        return "<unknown>";
    const double magnitude = std::fabs(automationDate);
    const double dayFraction = magnitude - std::floor(magnitude);
    const double seconds = dayFraction * 86400.0;
    long milliseconds = std::lround((seconds - std::floor(seconds)) * 1000.0);
    // A rounded 1000 is a full second with no milliseconds. Left as it is, its low eight bits
    // would be 232, which contains 32 and 8 and would blank the year and the day.
    if (milliseconds == 1000) milliseconds = 0;
    // Six milliseconds set the bits 4 and 2, so both hour and minute are shown as dashes.
    const unsigned mask = static_cast<unsigned>(milliseconds) & 0xFFu;
    // The clock shows the nearest second (13:44:59.9999 is 13:45); a day's end
    // rounds into the next day.
    long wholeSeconds = std::lround(seconds);
    long carry = 0;
    // From 86399.5 seconds on, the rounded time is 86400, which becomes 00:00 with one day carried
    // into the date.
    if (wholeSeconds >= 86400) {
        wholeSeconds -= 86400;
        carry = 1;
    }
    using namespace std::chrono;
    // Truncation towards zero fits a fraction that counts forwards for either sign: -1.25 belongs
    // to day -1, where floor would give -2.
    const auto days = static_cast<long>(std::trunc(automationDate)) + carry;
    const year_month_day date{sys_days{year{1899} / December / 30} + std::chrono::days{days}};
    if (!date.ok()) return "<unknown>";
    char day[32];
    char time[32];
    std::snprintf(day, sizeof day, "%02u.%02u.%04d", static_cast<unsigned>(date.day()),
                  static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
    std::snprintf(time, sizeof time, "%02ld:%02ld", wholeSeconds / 3600, (wholeSeconds / 60) % 60);
    std::string dayText = day;
    std::string timeText = time;
    // Each replacement is as long as what it replaces, so the fixed positions stay valid for the
    // next one. With the bits 8 and 16, 05.07.2004 becomes "--.--.2004".
    if (mask & 8u) dayText.replace(0, 2, "--");
    if (mask & 16u) dayText.replace(3, 2, "--");
    if (mask & 32u) dayText.replace(6, 4, "----");
    if (mask & 4u) timeText.replace(0, 2, "--");
    if (mask & 2u) timeText.replace(3, 2, "--");
    return dayText + " " + timeText;
}
