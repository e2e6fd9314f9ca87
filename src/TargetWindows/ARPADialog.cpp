/*
 * Shows the targets in a list control and turns button presses and double clicks into kernel
 * calls. Target news takes two steps: targetUpdated only alters the row records kept by the list
 * control, and refreshTargets later writes the changed ones to the visible rows. The buttons for
 * starting and stopping, and the double click, find their targets through the numbers of the
 * selected rows. Closing detaches from the instrument, lets the kernel forget the window and saves
 * the layout before the deferred deletion.
 */
#include "TargetWindows/ARPADialog.h"

#include "GuiUtility/APIUtility.h"
#include "TargetWindows/ArpaTargetListCtrl.h"
#include "TargetWindows/TargetTexts.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "TargetWindows/TargetWindowsKernel.h"
#include "TargetWindows/WindowActivation.h"
#include "Utility/StringUtility.h"
#include "ZelvoDialog/DeferredDelete.h"

#include <QDialog>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

using namespace zelvo::platform;

const DialogResource& ARPADialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "ARPA / AIS";
        r.cx = 330;
        r.cy = 150;
        r.style = DialogStyle::Resizable;
        // The template adds up in its own units: a list 136 high plus buttons 14 high fill the
        // height of 150. onSize lays the same four controls out again for the real window size.
        r.controls = {
            {IDC_LIST, ControlKind::ListView, 0, 0, 330, 136, "",
             ControlStyle::Border | ControlStyle::TabStop | ControlStyle::ExtendedSel},
            {IDC_START, ControlKind::PushButton, 0, 136, 50, 14, "start"},
            {IDC_STOP, ControlKind::PushButton, 50, 136, 50, 14, "stop"},
            {IDC_AIS_ALARM, ControlKind::PushButton, 100, 136, 50, 14, "AIS ALARM"},
        };
        return r;
    }();
    return resource;
}

ARPADialog::ARPADialog(TargetWindowsKernel* kernel, Arpa* instrument, QWidget* parent)
    : Dialog(dialogTemplate(), parent), m_kernel(kernel), m_instrument(instrument) {
    subclassControl<ArpaTargetListCtrl>(IDC_LIST);
    connectCommand(IDC_START, Notify::Clicked, [this] { OnStart(); });
    connectCommand(IDC_STOP, Notify::Clicked, [this] { OnStop(); });
    connectCommand(IDC_AIS_ALARM, Notify::Clicked, [this] { OnAisAlarm(); });
    connectCommand(IDC_LIST, Notify::SelChange, [this] {
        if (ArpaTargetListCtrl* targets = list()) targets->OnItemChanged();
    });
    // The list control noted the column when the mouse event arrived; it is asked for here because
    // the notification itself carries none.
    connectCommand(IDC_LIST, Notify::DblClk, [this] {
        if (ArpaTargetListCtrl* targets = list()) OnDblClkList(targets->lastDoubleClickColumn());
    });
}

ARPADialog::~ARPADialog() {
    // Deleted with its window open (the program ends, the menu command closes
    // the list): the list keeps its place, size and columns as a closed one does.
    destroyWindow();
    // After OnClose the pointer is null, so the observer is not detached a second time.
    if (m_instrument) m_instrument->detachObserver(this);
}

ArpaTargetListCtrl* ARPADialog::list() const { return itemAs<ArpaTargetListCtrl>(IDC_LIST); }

// The order matters: loadTargets finds nothing without the kernel, and the rows need their columns
// before refreshTargets writes texts into them.
bool ARPADialog::onInitDialog() {
    Dialog::onInitDialog();
    ArpaTargetListCtrl* targets = list();
    if (targets) {
        targets->setKernel(m_kernel);
        targets->setSelectionBehavior(QAbstractItemView::SelectRows);
        targets->insertColumns();
        targets->loadTargets();
    }
    // loadTargets marked every record as changed, so this first call writes them all and the
    // column sizing below has real texts to measure.
    refreshTargets();
    if (targets) {
        targets->autoSizeColumns();
        fitColumnsToFigures(*targets);
    }
    APIUtility::restoreWindowPlacement(window(), PlacementKey, true, true);
    // Nothing stored: the list opens wide enough for every column, within its
    // owner and the screen.
    if (targets && !window()->testAttribute(Qt::WA_Moved)) {
        // For example, columns needing 900 on a screen 1280 wide with a visible owner 800 wide
        // give 800. The final maximum keeps the window from becoming narrower than it already is.
        int width = targets->widthForAllColumns();
        if (const QScreen* screen = window()->screen()) width = std::min(width, screen->availableGeometry().width());
        if (const QWidget* owner = window()->parentWidget(); owner && owner->isVisible())
            width = std::min(width, owner->width());
        window()->resize(std::max(width, window()->width()), window()->height());
    }
    // Read after the automatic sizing, so that the sizing cannot overwrite what was stored.
    if (targets) targets->readSettingsFromRegistry(PlacementKey);
    setItemText(IDC_START, languageText("str_ARPADLG_BUT_START"));
    setItemText(IDC_STOP, languageText("str_ARPADLG_BUT_STOP"));
    setItemText(IDC_AIS_ALARM, languageText("str_ARPADLG_BUT_AIS_ALARM"));
    m_activation = std::make_unique<WindowActivation>(window(), [this](bool active) { OnActivate(active); });
    return true;
}

void ARPADialog::fitColumnsToFigures(ArpaTargetListCtrl& targets) {
    using L = ArpaTargetListCtrl;
    constexpr double Infinite = std::numeric_limits<double>::infinity();
    // The widest texts each column shows: ranges, CPAs and speeds below a
    // thousand, a CPA on either side, a TCPA before or after the closest point
    // (within a hundred hours: a longer one shows shortened), and the texts of
    // figures not known.
    const std::vector<std::pair<int, std::vector<std::string>>> widest = {
        {L::ColNumber, {formatInt(888888888, 9, '0')}},
        {L::ColBearing, {formatTargetBearing(358.8)}},
        {L::ColDistance, {formatTargetDistance(888.8)}},
        {L::ColCourse, {formatTargetCourse(358.8), NotAvailableText}},
        {L::ColSpeed, {formatTargetSpeed(888.8), NotAvailableText}},
        {L::ColCpa, {formatCpaText(888.88), formatCpaText(-888.88)}},
        {L::ColTcpa, {formatTcpaText(88.8, true), formatTcpaText(-88.8, true), formatTcpaText(Infinite, true),
                      formatTcpaText(0.0, false)}},
    };
    // The samples pass through the same formatters that buildRow uses, so a changed format changes
    // the widths with it.
    for (const auto& [column, texts] : widest)
        for (const std::string& text : texts) targets.fitColumnToText(column, text);
}

// Nothing visible changes yet: the record waits for the next refreshTargets, however many updates
// arrive before it.
void ARPADialog::targetUpdated(ArpaTarget* target) {
    if (ArpaTargetListCtrl* targets = list()) targets->updateTarget(target);
}

// Unlike an update, a loss is not put off: record and visible row go at once.
void ARPADialog::targetLost(ArpaTarget* target) {
    if (ArpaTargetListCtrl* targets = list()) targets->removeTarget(target);
}

// The numbers come from the displayed text. atoi skips leading blanks and reads leading zeros as
// decimal, so "002345678" gives 2345678.
std::vector<int> ARPADialog::getSelectedTargetNumbers() const {
    std::vector<int> numbers;
    if (ArpaTargetListCtrl* targets = list())
        for (const int item : targets->selectedRows())
            numbers.push_back(std::atoi(targets->getItemText(item, ArpaTargetListCtrl::ColNumber).c_str()));
    return numbers;
}

// Adds to the present selection without clearing it. Numbers that are no longer in the list are
// passed over.
void ARPADialog::selectTargets(const std::vector<int>& numbers) {
    ArpaTargetListCtrl* targets = list();
    if (!targets) return;
    for (const int number : numbers)
        for (int item = 0; item < targets->getItemCount(); ++item)
            if (std::atoi(targets->getItemText(item, ArpaTargetListCtrl::ColNumber).c_str()) == number) {
                targets->setItemSelected(item, true);
                break;
            }
}

void ARPADialog::refreshTargets() {
    ArpaTargetListCtrl* targets = list();
    // Nothing shown changed: the list is left alone, neither sorted nor
    // repainted.
    if (!targets || !targets->hasChangedRows()) return;
    const int horizontal = targets->horizontalScrollBar()->value();
    const int vertical = targets->verticalScrollBar()->value();
    // Target numbers are kept instead of row indexes, because the sort inside applyChangedRows can
    // give a row to another target.
    const std::vector<int> selected = getSelectedTargetNumbers();
    targets->applyChangedRows();
    // Sorting moves the texts but not the selection: the selection follows its
    // targets, not the places they had.
    for (const int item : targets->selectedRows()) targets->setItemSelected(item, false);
    selectTargets(selected);
    // The selection was changed by code, so the highlight flags of the targets are brought into
    // line with it.
    targets->OnItemChanged();
    // Restored last, after the sorting, the new rows and the selecting that could move the view.
    targets->horizontalScrollBar()->setValue(horizontal);
    targets->verticalScrollBar()->setValue(vertical);
}

// The numbers are copied before the first kernel call, so changes to the list during the loop do
// not disturb it.
void ARPADialog::OnStart() {
    if (m_kernel)
        for (const int number : getSelectedTargetNumbers()) m_kernel->cmStartArpaTargetTrack(number, true);
    setFocusTo(IDC_LIST);
}

void ARPADialog::OnStop() {
    if (m_kernel)
        for (const int number : getSelectedTargetNumbers()) m_kernel->cmStopArpaTargetTrack(number);
    setFocusTo(IDC_LIST);
}

// Acts on every target, selected or not. Only state 1 moves on to 2; since paintCell draws red for
// any state but 0, the cells stay red afterwards.
void ARPADialog::OnAisAlarm() {
    std::vector<ArpaTarget*> all;
    if (!m_kernel || !m_kernel->getArpaTargets(all)) return;
    for (ArpaTarget* target : all)
        if (target && target->aisWatchState == 1) target->aisWatchState = 2;
}

// Needs exactly one selected row. A double click in a column not listed here, or beside the
// columns, does nothing.
void ARPADialog::OnDblClkList(int column) {
    const std::vector<int> selected = getSelectedTargetNumbers();
    if (!m_kernel || selected.size() != 1) return;
    const int number = selected.front();
    switch (column) {
    case ArpaTargetListCtrl::ColNumber: m_kernel->cmOpenArpaTargetDetails(number); break;
    case ArpaTargetListCtrl::ColTrackStyle: m_kernel->cmArpaTrackSetup(number); break;
    case ArpaTargetListCtrl::ColName: m_kernel->cmModifyArpaTargetName(number); break;
    default: break;
    }
}

void ARPADialog::OnActivate(bool active) {
    ArpaTargetListCtrl* targets = list();
    if (!targets) return;
    if (active) {
        targets->setFocus();
        return;
    }
    // Leaving the window drops the selection, and OnItemChanged then takes the highlight off the
    // targets.
    for (const int item : targets->selectedRows()) targets->setItemSelected(item, false);
    targets->OnItemChanged();
}

// Detaching comes first, so that no target news reaches a window on its way out. Deletion is
// deferred because this runs inside one of the dialog's own handlers.
void ARPADialog::OnClose() {
    if (m_instrument) m_instrument->detachObserver(this);
    m_instrument = nullptr;
    if (m_kernel) m_kernel->arpaDialogCloses();
    saveSettings();
    deleteDialogLater(this);
}

// Runs from OnClose and from onDestroy, so possibly twice for one window; the checks cover a
// window or list that no longer exists.
void ARPADialog::saveSettings() {
    if (window()) APIUtility::saveWindowPlacement(window(), PlacementKey);
    if (ArpaTargetListCtrl* targets = list()) targets->writeSettingsToRegistry(PlacementKey);
}

bool ARPADialog::onPreTranslateKey(QWidget*, QKeyEvent& event) {
    // Enter and Escape do nothing here: only the close box closes the window.
    return event.key() == Qt::Key_Escape || event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

void ARPADialog::onSize(SizeType type, int width, int height) {
    if (type == SizeType::Minimized) return;
    QWidget* buttons[] = {item(IDC_START), item(IDC_STOP), item(IDC_AIS_ALARM)};
    QWidget* targets = item(IDC_LIST);
    if (!targets || !buttons[0] || !buttons[1] || !buttons[2]) return;
    // The buttons keep their height and share the width. At 331 by 200 with buttons 20 high, they
    // stand at 0, 110 and 220, each 110 wide, from 180 down, and the list gets 331 by 180.
    const int b = buttons[0]->height();
    const int third = width / 3;
    for (int i = 0; i < 3; ++i) buttons[i]->setGeometry(i * third, height - b, third, b);
    targets->setGeometry(0, 0, width, height - b);
}

void ARPADialog::onDestroy() { saveSettings(); }
