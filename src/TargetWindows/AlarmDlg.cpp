#include "TargetWindows/AlarmDlg.h"

#include "KernalSettings/KernalSettings.h"
#include "TargetWindows/AlarmSoundNotice.h"
#include "TargetWindows/TargetWindowsKernel.h"
#include "ZelvoDialog/CListCtrlEx.h"
#include "ZelvoDialog/DeferredDelete.h"
#include "platform/X11InSight.h"
#include "platform/X11WindowManager.h"

#include <QDialog>
#include <QKeyEvent>

#include <set>

using namespace zelvo::platform;

const DialogResource& AlarmDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "ALARM";
        r.cx = 252;
        r.cy = 166;
        r.style = DialogStyle::Resizable;
        r.controls = {
            {IDC_LIST, ControlKind::ListView, 6, 6, 240, 132, "",
             ControlStyle::Border | ControlStyle::TabStop | ControlStyle::ExtendedSel},
            {IDOK, ControlKind::DefPushButton, 162, 144, 54, 14, "Acknowledge"},
            {IDC_SOUND_NOTICE, ControlKind::Static, 6, 142, 150, 20, ""},
        };
        return r;
    }();
    return resource;
}

AlarmDlg::AlarmDlg(TargetWindowsKernel* kernel, QWidget* parent) : CResizingDialog(dialogTemplate(), parent), m_kernel(kernel) {
    subclassControl<CListCtrlEx>(IDC_LIST);
    anchorControl(IDC_LIST, GrowWidth | GrowHeight);
    anchorControl(IDOK, MoveRight | MoveDown);
    anchorControl(IDC_SOUND_NOTICE, GrowWidth | MoveDown);
}

void AlarmDlg::showUnasked() {
    QWidget* shown = window();
    if (!shown) return;
    // Mapped with a user time of 0: the window managers that prevent focus
    // stealing (mutter, metacity, xfwm4, kwin) then give it no focus, and
    // open it under the window that has it. Kept above the other windows
    // before it is first mapped, it is above them from its first showing.
    // Not raised: a manager may answer a raise by activating the window.
    shown->setAttribute(Qt::WA_ShowWithoutActivating);
    keepAboveWithoutActivating(*shown);
    // A manager that offers no keep-above, or does not honour it, lets a
    // click on the chart stack the main window over it.
    keepAboveTheProgramsWindows(*shown);
    if (shown->isVisible()) {
        // Shown already, it may lie under the chart or another program:
        // every new alarm brings it into sight.
        if (!shown->isMinimized()) {
            bringIntoSightWithoutActivating(*shown);
            return;
        }
        // Withdrawn and mapped anew rather than restored: a manager treats a
        // restored window as one the navigator asked for and activates it.
        shown->hide();
    }
    shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
    shown->show();
}

CListCtrlEx* AlarmDlg::list() const { return itemAs<CListCtrlEx>(IDC_LIST); }

bool AlarmDlg::onInitDialog() {
    CResizingDialog::onInitDialog();
    centerWindow();
    if (CListCtrlEx* alarms = list()) {
        alarms->setRootIsDecorated(false);
        alarms->setSelectionBehavior(QAbstractItemView::SelectRows);
        alarms->insertColumn(0, "Status");
        alarms->insertColumn(1, "Alarm");
    }
    fillList();
    if (CListCtrlEx* alarms = list()) alarms->autoSizeColumns();
    return true;
}

void AlarmDlg::fillList() {
    CListCtrlEx* alarms = list();
    if (!alarms) return;
    alarms->setUpdatesEnabled(false);
    alarms->deleteAllItems();
    // Inserted at the top one by one: the highest kind and id end up first.
    for (const AlarmEntry& entry : KernalSettings::getInstance()->getAlarms()) {
        alarms->insertItem(0, entry.acknowledged ? "ACK" : "ALARM");
        alarms->setItemText(0, 1, entry.text);
        alarms->setItemData(0, entry.kind);
    }
    alarms->setUpdatesEnabled(true);
    showAlarmSoundNotice(item(IDC_SOUND_NOTICE));
}

bool AlarmDlg::showsAlarms(const CListCtrlEx& alarms) {
    const std::vector<AlarmEntry> entries = KernalSettings::getInstance()->getAlarms();
    const int count = static_cast<int>(entries.size());
    if (alarms.getItemCount() != count) return false;
    // fillList puts each entry on top: the last one is the first row.
    for (int row = 0; row < count; ++row) {
        const AlarmEntry& entry = entries[static_cast<std::size_t>(count - 1 - row)];
        if (alarms.getItemText(row, 0) != (entry.acknowledged ? "ACK" : "ALARM") ||
            alarms.getItemText(row, 1) != entry.text || alarms.getItemData(row) != entry.kind)
            return false;
    }
    return true;
}

void AlarmDlg::refreshAlarms() {
    CListCtrlEx* alarms = list();
    if (!alarms) return;
    // Twice a second while an alarm stands: the list is rebuilt and its columns
    // sized only when an alarm came, went or was acknowledged.
    if (showsAlarms(*alarms)) {
        showAlarmSoundNotice(item(IDC_SOUND_NOTICE));
        return;
    }
    std::set<CListCtrlEx::ItemData> kinds;
    for (const int item : alarms->selectedRows()) kinds.insert(alarms->getItemData(item));
    fillList();
    alarms->autoSizeColumns();
    for (int item = 0; item < alarms->getItemCount(); ++item)
        if (kinds.count(alarms->getItemData(item))) alarms->setItemSelected(item, true);
}

void AlarmDlg::onOK() {
    KernalSettings* settings = KernalSettings::getInstance();
    for (const AlarmEntry& entry : settings->getAlarms()) settings->acknowledgeAlarm(entry.kind, entry.id);
    if (m_kernel) m_kernel->alarmDialogCloses();
    deleteDialogLater(this);
}

void AlarmDlg::OnClose() {
    if (m_kernel) m_kernel->alarmDialogCloses();
    deleteDialogLater(this);
}

bool AlarmDlg::onPreTranslateKey(QWidget*, QKeyEvent& event) { return event.key() == Qt::Key_Escape; }

void AlarmDlg::onSize(SizeType type, int width, int height) {
    CResizingDialog::onSize(type, width, height);
    if (CListCtrlEx* alarms = list()) alarms->autoSizeColumns();
}
