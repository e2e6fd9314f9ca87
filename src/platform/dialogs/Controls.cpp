/*
 * Reads and changes dialog controls through one set of functions, whatever Qt widget stands behind
 * them. A function tries the widget kinds it knows by casting in turn, and a widget that fits none
 * gets false, -1, 0 or an empty text. What Qt has no place for (id, style bits, text limit) is
 * kept in dynamic properties on the widget itself, so it lives as long as the widget does. The
 * functions in lists build on count and valid for their index checks, and they block the widget's
 * signals while they change items or selection.
 */
#include "platform/dialogs/Controls.h"

#include "platform/dialogs/DialogResource.h"
#include "platform/dialogs/UpDownControl.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QAbstractSpinBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QTextCursor>

#include <algorithm>

namespace zelvo::platform {

namespace {

QString toQt(const std::string& text) { return QString::fromStdString(text); }

// A widget that never had a style set has no such property, and the invalid QVariant reads as 0:
// no style bits.
unsigned styleOf(const QWidget* widget) { return widget->property("zelvoStyle").toUInt(); }

// Uppercase wins where both bits are set. Only text that setWindowText puts into an edit passes
// through here.
QString caseConverted(const QWidget* widget, QString text) {
    const unsigned style = styleOf(widget);
    if (style & ControlStyle::Uppercase) return text.toUpper();
    if (style & ControlStyle::Lowercase) return text.toLower();
    return text;
}

} // namespace

void setControlId(QWidget* control, int id) {
    if (control) control->setProperty("zelvoCtrlId", id);
}

// 0 stands for both a null control and one that was never given an id.
int controlId(const QWidget* control) {
    if (!control) return 0;
    const QVariant id = control->property("zelvoCtrlId");
    return id.isValid() ? id.toInt() : 0;
}

std::string windowText(const QWidget* control) {
    if (!control) return {};
    // A control with its own ControlAccess answers first. When it returns no value, the search
    // goes on with the Qt kinds below.
    if (const auto* access = dynamic_cast<const ControlAccess*>(control))
        if (auto text = access->accessText()) return *text;
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text().toStdString();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(control)) return text->toPlainText().toStdString();
    // Date and time pickers: the text as shown.
    if (const auto* picker = qobject_cast<const QAbstractSpinBox*>(control)) return picker->text().toStdString();
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        if (combo->isEditable()) return combo->currentText().toStdString();
        return combo->currentIndex() < 0 ? std::string() : combo->currentText().toStdString();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text().toStdString();
    if (const auto* group = qobject_cast<const QGroupBox*>(control)) return group->title().toStdString();
    if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text().toStdString();
    // Asked last, so a label or button that happens to be a top-level window still gives its own
    // text and not its window title.
    if (control->isWindow()) return control->windowTitle().toStdString();
    return {};
}

// Mirrors windowText: the control's own ControlAccess may take the text, and the Qt kinds follow
// only when it declines. False means that nothing took the text.
bool setWindowText(QWidget* control, const std::string& text) {
    if (!control) return false;
    if (auto* access = dynamic_cast<ControlAccess*>(control))
        if (access->accessSetText(text)) return true;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(caseConverted(control, toQt(text)));
        // setText leaves the cursor at the end, which would scroll a long text to its tail; at 0
        // the field shows its beginning.
        edit->setCursorPosition(0);
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        QString value = caseConverted(control, toQt(text));
        // toPlainText gives lines back with a bare line feed, so a text set with carriage returns
        // reads back through windowText without them.
        value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Setting a multi-line edit's text is not a change the user made.
        const QSignalBlocker blocker(plain);
        plain->setPlainText(value);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->isEditable()) {
            combo->setEditText(toQt(text));
            return true;
        }
        // MatchFixedString compares the whole text without regard to case, so "red" finds "Red"
        // but not "Dark red". A fixed list cannot show a text it lacks: with no match the
        // selection stays and the caller gets false.
        const int index = combo->findText(toQt(text), Qt::MatchFixedString);
        if (index < 0) return false;
        combo->setCurrentIndex(index);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(toQt(text));
        return true;
    }
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(toQt(text));
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(toQt(text));
        return true;
    }
    if (control->isWindow()) {
        control->setWindowTitle(toQt(text));
        return true;
    }
    return false;
}

// The states are 0 unchecked, 1 checked and 2 partially checked; 2 comes from a QCheckBox or from
// a control's own ControlAccess. QCheckBox must be tried before QAbstractButton, its base, which
// knows only checked or not.
int buttonCheck(const QWidget* control) {
    if (!control) return 0;
    if (const auto* access = dynamic_cast<const ControlAccess*>(control))
        if (auto state = access->accessCheck()) return *state;
    if (const auto* check = qobject_cast<const QCheckBox*>(control)) {
        switch (check->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
        }
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->isCheckable() && button->isChecked() ? 1 : 0;
    return 0;
}

bool setButtonCheck(QWidget* control, int state) {
    if (!control) return false;
    if (auto* access = dynamic_cast<ControlAccess*>(control))
        if (access->accessSetCheck(state)) return true;
    // Keeps a check set by the program from being reported as a click or toggle of this control.
    // Other buttons are not covered: one that the group unchecks in exchange may still signal.
    const QSignalBlocker blocker(control);
    if (auto* check = qobject_cast<QCheckBox*>(control)) {
        // State 2 needs a tristate box; on a plain one it ends as unchecked.
        check->setCheckState(state == 1 ? Qt::Checked : (state == 2 && check->isTristate()) ? Qt::PartiallyChecked
                                                                                           : Qt::Unchecked);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (!button->isCheckable()) return false;
        // An exclusive group refuses to lose its checked button; the program may
        // clear every radio button of a group.
        QButtonGroup* group = button->group();
        const bool exclusive = group && group->exclusive();
        // Exclusiveness is lifted only for clearing. When a button is being checked it must stay
        // on, since it is what unchecks the button checked before. Turning it back on afterwards
        // checks nothing, so the group can stand with no button checked.
        if (exclusive && state == 0) group->setExclusive(false);
        button->setChecked(state != 0);
        if (exclusive && state == 0) group->setExclusive(true);
        return true;
    }
    return false;
}

unsigned controlStyle(const QWidget* control) { return control ? styleOf(control) : 0u; }

// Bits are removed before others are added, so a bit named in both ends up set: style 6 with
// remove 2 and add 8 gives 12. The full value is stored, but only ReadOnly and Password are passed
// on to Qt here; Sort, Uppercase and Lowercase take effect when addString and setWindowText read
// them.
bool modifyControlStyle(QWidget* control, unsigned remove, unsigned add) {
    if (!control) return false;
    const unsigned style = (styleOf(control) & ~remove) | add;
    control->setProperty("zelvoStyle", style);
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setReadOnly(style & ControlStyle::ReadOnly);
        if (style & ControlStyle::Password) {
            line->setEchoMode(QLineEdit::Password);
            // 42 is the character code of the asterisk, shown in place of the platform's own
            // password character.
            line->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
        } else if (line->echoMode() == QLineEdit::Password) {
            // Reached only when the edit was showing a password, so a change of other bits leaves
            // the echo mode and style sheet of an ordinary edit alone.
            line->setEchoMode(QLineEdit::Normal);
            line->setStyleSheet(QString());
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setReadOnly(style & ControlStyle::ReadOnly);
    }
    return true;
}

void setReportsOwnChanges(QWidget* control) {
    if (control) control->setProperty("zelvoOwnNotify", true);
}

bool reportsOwnChanges(const QWidget* control) { return control && control->property("zelvoOwnNotify").toBool(); }

bool setEditReadOnly(QWidget* edit, bool readOnly) {
    if (edit) {
        const unsigned style = styleOf(edit);
        // The style must follow the widget's state: modifyControlStyle sets read-only anew from
        // the stored bits, and a stale bit would undo this call at the next change of any other
        // style.
        edit->setProperty("zelvoStyle", readOnly ? style | ControlStyle::ReadOnly : style & ~ControlStyle::ReadOnly);
    }
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->setReadOnly(readOnly);
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) {
        plain->setReadOnly(readOnly);
        return true;
    }
    return false;
}

bool setEditLimit(QWidget* edit, int maxChars) {
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        // Zero or less lifts the limit, which for a QLineEdit means going back to Qt's default
        // maximum of 32767.
        line->setMaxLength(maxChars > 0 ? maxChars : 32767);
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) {
        plain->setProperty("zelvoLimit", maxChars > 0 ? maxChars : 0);
        // The handler is connected once per widget and reads the limit from the property each time
        // it runs, so later calls only change the number. A stored 0 switches the cut off without
        // disconnecting anything.
        if (!plain->property("zelvoLimitHooked").toBool()) {
            plain->setProperty("zelvoLimitHooked", true);
            // A text that grew beyond the limit loses the characters just before
            // the caret, the part of the insertion that does not fit: a full text
            // takes no more characters and keeps its end. The cut is a change like
            // any other, so whoever heard of the longer text hears of the text as
            // it stays.
            QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [plain] {
                const int limit = plain->property("zelvoLimit").toInt();
                const int excess = static_cast<int>(plain->toPlainText().size()) - limit;
                if (limit <= 0 || excess <= 0) return;
                const int caret = plain->textCursor().position();
                // With limit 5, typing X after "ab" in "abcde" gives "abXcde": excess 1, caret 3,
                // so start is 2 and just the X goes. When fewer characters than the excess stand
                // before the caret, the cut takes the end instead: 8 characters with the caret at
                // 0 lose positions 5 to 8.
                const int start = caret >= excess ? caret - excess : limit;
                QTextCursor cut(plain->document());
                cut.setPosition(start);
                cut.setPosition(start + excess, QTextCursor::KeepAnchor);
                // This emits textChanged again and so enters the handler a second time, where the
                // excess is now 0 and it returns at once.
                cut.removeSelectedText();
                QTextCursor moved = plain->textCursor();
                moved.setPosition(std::min(start, limit));
                plain->setTextCursor(moved);
            });
        }
        return true;
    }
    return false;
}

// A negative end, or one past the text, means the end of the text, so 0 and -1 select everything.
// The start is held within 0 and the text's length.
bool setEditSelection(QWidget* edit, int start, int end) {
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        const int size = static_cast<int>(line->text().size());
        if (end < 0 || end > size) end = size;
        start = std::clamp(start, 0, size);
        line->setSelection(start, end - start);
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) {
        const int size = static_cast<int>(plain->toPlainText().size());
        if (end < 0 || end > size) end = size;
        start = std::clamp(start, 0, size);
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(start);
        // The anchor stays at start and the caret goes to end, which is the place
        // ensureCursorVisible then scrolls to.
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
        plain->ensureCursorVisible();
        return true;
    }
    return false;
}

// Gives start and end, with the end exclusive; both are the caret's position when nothing is
// selected. Positions count QString's UTF-16 units, not the bytes of the UTF-8 text that
// windowText returns.
std::pair<int, int> editSelection(const QWidget* edit) {
    if (const auto* line = qobject_cast<const QLineEdit*>(edit)) {
        // Needed because QLineEdit gives -1 as selectionStart when there is no selection.
        if (!line->hasSelectedText()) return {line->cursorPosition(), line->cursorPosition()};
        const int start = line->selectionStart();
        return {start, start + static_cast<int>(line->selectedText().size())};
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(edit)) {
        const QTextCursor cursor = plain->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd()};
    }
    return {0, 0};
}

namespace lists {

namespace {

// Casting a null pointer gives null, so in the functions below a null list ends like a widget of
// another kind, with the failure value.
QComboBox* combo(QWidget* w) { return qobject_cast<QComboBox*>(w); }
const QComboBox* combo(const QWidget* w) { return qobject_cast<const QComboBox*>(w); }
QListWidget* listBox(QWidget* w) { return qobject_cast<QListWidget*>(w); }
const QListWidget* listBox(const QWidget* w) { return qobject_cast<const QListWidget*>(w); }
QTabBar* tabBar(QWidget* w) { return qobject_cast<QTabBar*>(w); }
const QTabBar* tabBar(const QWidget* w) { return qobject_cast<const QTabBar*>(w); }

// For a widget that is no list, count is -1 and no index passes. Code behind this check can
// therefore use the item at the index without testing it for null.
bool valid(const QWidget* list, int index) { return index >= 0 && index < count(list); }

int find(const QWidget* list, int start, const std::string& text, bool exact) {
    const int n = count(list);
    if (n <= 0) return -1;
    const QString wanted = QString::fromStdString(text);
    // The search begins after start and wraps round, looking at start itself last: with 4 items
    // and start 1 the order is 2, 3, 0, 1. A start outside the list, such as -1, begins at item 0.
    // An empty prefix matches the first item looked at.
    const int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        const int index = (first + k) % n;
        const QString candidate = QString::fromStdString(itemText(list, index));
        const bool match = exact ? candidate.compare(wanted, Qt::CaseInsensitive) == 0
                                 : candidate.startsWith(wanted, Qt::CaseInsensitive);
        if (match) return index;
    }
    return -1;
}

} // namespace

int insertString(QWidget* list, int index, const std::string& text) {
    const QString value = QString::fromStdString(text);
    const int n = count(list);
    // A negative index or one past the end appends. For a widget that is no list this makes the
    // index -1, and none of the branches below takes it.
    if (index < 0 || index > n) index = n;
    if (auto* c = combo(list)) {
        const QSignalBlocker blocker(c);
        // Read before the insertion, because Qt may select the first item put into an empty combo
        // box. Undoing that with index -1 also empties the edit field, hence the saved text.
        const int selected = c->currentIndex();
        const QString editText = c->isEditable() ? c->currentText() : QString();
        c->insertItem(index, value);
        c->setItemData(index, QVariant::fromValue<qlonglong>(0), Qt::UserRole);
        // A new item selects nothing by itself.
        if (selected < 0) {
            c->setCurrentIndex(-1);
            if (c->isEditable()) c->setEditText(editText);
        }
        return index;
    }
    if (auto* l = listBox(list)) {
        const QSignalBlocker blocker(l);
        auto* item = new QListWidgetItem(value);
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(0));
        l->insertItem(index, item);
        return index;
    }
    if (auto* t = tabBar(list)) {
        const QSignalBlocker blocker(t);
        return t->insertTab(index, value);
    }
    return -1;
}

int addString(QWidget* list, const std::string& text) {
    // Tested here because styleOf reads a property of the widget and, unlike count, cannot be
    // given null.
    if (!list) return -1;
    int index = count(list);
    if (styleOf(list) & ControlStyle::Sort) {
        const QString value = QString::fromStdString(text);
        // Finds the first item that sorts after the new text, ignoring case, which counts on the
        // items being in order already. Equal texts keep their order of arrival: "apple" added to
        // "Apple", "Pear" goes to index 1.
        index = 0;
        while (index < count(list) &&
               QString::fromStdString(itemText(list, index)).compare(value, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    return insertString(list, index, text);
}

// Gives the number of items left, so 0 means the last one is gone and -1 that the index was bad.
int deleteString(QWidget* list, int index) {
    if (!valid(list, index)) return -1;
    if (auto* c = combo(list)) {
        const QSignalBlocker blocker(c);
        c->removeItem(index);
    } else if (auto* l = listBox(list)) {
        const QSignalBlocker blocker(l);
        // takeItem hands the item over to the caller, who must delete it.
        delete l->takeItem(index);
    } else if (auto* t = tabBar(list)) {
        const QSignalBlocker blocker(t);
        t->removeTab(index);
    }
    return count(list);
}

void resetContent(QWidget* list) {
    if (auto* c = combo(list)) {
        const QSignalBlocker blocker(c);
        c->clear();
    } else if (auto* l = listBox(list)) {
        const QSignalBlocker blocker(l);
        l->clear();
    } else if (auto* t = tabBar(list)) {
        const QSignalBlocker blocker(t);
        while (t->count() > 0) t->removeTab(t->count() - 1);
    }
}

int count(const QWidget* list) {
    if (const auto* c = combo(list)) return c->count();
    if (const auto* l = listBox(list)) return l->count();
    if (const auto* t = tabBar(list)) return t->count();
    return -1;
}

std::string itemText(const QWidget* list, int index) {
    if (!valid(list, index)) return {};
    if (const auto* c = combo(list)) return c->itemText(index).toStdString();
    if (const auto* l = listBox(list)) return l->item(index)->text().toStdString();
    if (const auto* t = tabBar(list)) return t->tabText(index).toStdString();
    return {};
}

// The value passes through QVariant as a qlonglong, in step with setItemData and insertString. A
// tab that was given no data reads as 0, which cannot be told from a stored 0 or a bad index.
ItemData itemData(const QWidget* list, int index) {
    if (!valid(list, index)) return 0;
    if (const auto* c = combo(list)) return static_cast<ItemData>(c->itemData(index, Qt::UserRole).toLongLong());
    if (const auto* l = listBox(list)) return static_cast<ItemData>(l->item(index)->data(Qt::UserRole).toLongLong());
    if (const auto* t = tabBar(list)) return static_cast<ItemData>(t->tabData(index).toLongLong());
    return 0;
}

bool setItemData(QWidget* list, int index, ItemData data) {
    if (!valid(list, index)) return false;
    const QVariant value = QVariant::fromValue<qlonglong>(static_cast<qlonglong>(data));
    if (auto* c = combo(list)) {
        const QSignalBlocker blocker(c);
        c->setItemData(index, value, Qt::UserRole);
    } else if (auto* l = listBox(list)) {
        const QSignalBlocker blocker(l);
        l->item(index)->setData(Qt::UserRole, value);
    } else if (auto* t = tabBar(list)) {
        t->setTabData(index, value);
    }
    return true;
}

int curSel(const QWidget* list) {
    if (const auto* c = combo(list)) return c->currentIndex();
    if (const auto* l = listBox(list)) {
        // In a single-selection list the current row can be unselected, so the selection itself is
        // asked. In the other modes the result is the current row, whether it is selected or not;
        // selectedIndices gives the selection there.
        if (l->selectionMode() == QAbstractItemView::SingleSelection) {
            const auto selected = l->selectedItems();
            return selected.isEmpty() ? -1 : l->row(selected.front());
        }
        return l->currentRow();
    }
    if (const auto* t = tabBar(list)) return t->currentIndex();
    return -1;
}

bool setCurSel(QWidget* list, int index) {
    const bool ok = valid(list, index);
    // A bad index clears the selection of a combo box or list box and still returns false, so -1
    // is the way to select nothing. A tab bar keeps its current tab.
    if (!ok) index = -1;
    if (auto* c = combo(list)) {
        const QSignalBlocker blocker(c);
        c->setCurrentIndex(index);
    } else if (auto* l = listBox(list)) {
        const QSignalBlocker blocker(l);
        l->clearSelection();
        if (index >= 0) {
            l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
            l->scrollToItem(l->item(index));
        } else {
            // Clears the current row as well as the selection, since curSel reads the current row
            // in lists that allow several selected items.
            l->setCurrentRow(-1, QItemSelectionModel::Clear);
        }
    } else if (auto* t = tabBar(list)) {
        if (index < 0) return false;
        const QSignalBlocker blocker(t);
        t->setCurrentIndex(index);
    }
    return ok;
}

int findString(const QWidget* list, int start, const std::string& prefix) { return find(list, start, prefix, false); }

int findStringExact(const QWidget* list, int start, const std::string& text) { return find(list, start, text, true); }

int selectString(QWidget* list, int start, const std::string& prefix) {
    const int index = findString(list, start, prefix);
    // Without a match the selection stays as it was, where passing -1 on to setCurSel would clear
    // it.
    if (index >= 0) setCurSel(list, index);
    return index;
}

bool isSelected(const QWidget* list, int index) {
    if (!valid(list, index)) return false;
    if (const auto* l = listBox(list)) return l->item(index)->isSelected();
    return curSel(list) == index;
}

bool setSel(QWidget* list, int index, bool selected) {
    auto* l = listBox(list);
    if (!l) return false;
    const QSignalBlocker blocker(l);
    // Index -1 addresses every item at once, so it has to be handled before valid would reject it.
    if (index == -1) {
        for (int i = 0; i < l->count(); ++i) l->item(i)->setSelected(selected);
        return true;
    }
    if (!valid(list, index)) return false;
    l->item(index)->setSelected(selected);
    return true;
}

// The indices of a list box come in ascending order. A combo box or tab bar gives its current
// index alone, or nothing when it has none.
std::vector<int> selectedIndices(const QWidget* list) {
    std::vector<int> indices;
    if (const auto* l = listBox(list)) {
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected()) indices.push_back(i);
    } else if (const int sel = curSel(list); sel >= 0) {
        indices.push_back(sel);
    }
    return indices;
}

} // namespace lists

bool setRange(QWidget* control, int lower, int upper) {
    if (auto* progress = qobject_cast<QProgressBar*>(control)) {
        progress->setRange(lower, upper);
        return true;
    }
    if (auto* slider = qobject_cast<QSlider*>(control)) {
        // A new range can push the slider's value inside it, which would otherwise be signalled as
        // a move.
        const QSignalBlocker blocker(slider);
        slider->setRange(lower, upper);
        return true;
    }
    if (auto* upDown = dynamic_cast<UpDownControl*>(control)) {
        upDown->setRange(lower, upper);
        return true;
    }
    return false;
}

bool setPos(QWidget* control, int value) {
    if (auto* progress = qobject_cast<QProgressBar*>(control)) {
        // QProgressBar ignores a value outside its range instead of limiting it: without the
        // clamp, 120 on a bar of 0 to 100 would leave the old value standing. QSlider limits the
        // value by itself.
        progress->setValue(std::clamp(value, progress->minimum(), progress->maximum()));
        return true;
    }
    if (auto* slider = qobject_cast<QSlider*>(control)) {
        const QSignalBlocker blocker(slider);
        slider->setValue(value);
        return true;
    }
    if (auto* upDown = dynamic_cast<UpDownControl*>(control)) {
        upDown->setPos(value);
        return true;
    }
    return false;
}

// 0 is also the answer for a control without a position, so it does not prove that one stands at
// 0.
int pos(const QWidget* control) {
    if (const auto* progress = qobject_cast<const QProgressBar*>(control)) return progress->value();
    if (const auto* slider = qobject_cast<const QSlider*>(control)) return slider->value();
    if (const auto* upDown = dynamic_cast<const UpDownControl*>(control)) return upDown->pos();
    return 0;
}

} // namespace zelvo::platform
