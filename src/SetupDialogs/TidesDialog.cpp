/*
 * Shows and edits the moment of the tidal streams, with the manager as the owner of that moment
 * and the controls as its display. An arrow step or a change of the date ends in applyDateTime,
 * which reads the controls back and hands time and date to the manager without refresh. In the
 * other direction the manager calls setDateTime without recompute, so neither path loops. While
 * the kernel's automatic update is on, the fields are disabled and applyDateTime does nothing.
 * Closing tells the kernel once and detaches from the manager, whichever side starts it.
 */
#include "SetupDialogs/TidesDialog.h"

#include "ChartViewDialogs/ColorGradeCreatorDlg.h"
#include "ColorGrades/ColorGradesManager.h"
#include "SetupDialogs/SetupDialogsKernel.h"
#include "Utility/JulianDate.h"
#include "Utility/StringUtility.h"
#include "ZelvoDialog/DeferredDelete.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "platform/dialogs/DateTimePicker.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <tuple>
#include <utility>

using namespace zelvo::platform;

namespace {

// The arrows of the hour and minute fields hand every step to the dialog before moving.
class StepArrows : public UpDownControl {
public:
    using Handler = std::function<bool(const DeltaPos&)>;
    StepArrows(QWidget* parent, unsigned style, Handler handler) : UpDownControl(parent, style), m_handler(std::move(handler)) {}

protected:
    // The result of the handler goes back to the control. onStep returns true on every path, and
    // it is setPos in setDateTime that moves the arrows.
    bool onDeltaPos(DeltaPos& notice) override { return m_handler(notice); }

private:
    Handler m_handler;
};

// Division that rounds down, so that a count below zero borrows whole units:
// -60 minutes are one hour back, not two.
int floorDiv(int value, int unit) { return value / unit - ((value % unit) < 0 ? 1 : 0); }

} // namespace

const DialogResource& TidesDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Tides";
        r.cx = 155;
        r.cy = 96;
        // The hour and minute edits are read-only: the user changes them through the arrows, and
        // setDateTime writes their text, so they hold two-digit numbers once it has run.
        const unsigned field = ControlStyle::Border | ControlStyle::ReadOnly | ControlStyle::Center | ControlStyle::TabStop;
        r.controls = {
            {IDC_DATE_PLACEHOLDER, ControlKind::Static, 7, 7, 78, 14, "Static"},
            {IDC_HOUR, ControlKind::Edit, 7, 27, 26, 14, "", field},
            {IDC_HOUR_SPIN, ControlKind::UpDown, 33, 27, 10, 14, ""},
            {IDC_MINUTE, ControlKind::Edit, 49, 27, 26, 14, "", field},
            {IDC_MINUTE_SPIN, ControlKind::UpDown, 75, 27, 10, 14, ""},
            {IDC_NOW, ControlKind::CheckBox, 7, 49, 78, 18, "Now", ControlStyle::PushLike | ControlStyle::TabStop},
            {IDC_LEGEND, ControlKind::PushButton, 93, 7, 55, 82, "", ControlStyle::OwnerDraw | ControlStyle::TabStop},
        };
        return r;
    }();
    return resource;
}

TidesDialog::TidesDialog(QWidget* parent, TidesDialogManager* manager, SetupDialogsKernel* kernel)
    : Dialog(dialogTemplate(), parent), m_manager(manager), m_kernel(kernel) {
    for (const int spin : {IDC_HOUR_SPIN, IDC_MINUTE_SPIN})
        setControlFactory(spin, [this, spin](QWidget* parentWidget, const ControlResource& control) -> QWidget* {
            return new StepArrows(parentWidget, control.style,
                                  [this, spin](const UpDownControl::DeltaPos& notice) { return onStep(spin, notice); });
        });
    connectCommand(IDC_NOW, Notify::Clicked, [this] { OnNow(); });
    connectCommand(IDC_LEGEND, Notify::Clicked, [this] { OnLegend(); });
    // The date picker does not exist yet; the handler is bound to its id, under which onInitDialog
    // later adds the control.
    connectCommand(IDC_DATE, Notify::Change, [this] { applyDateTime(); });
    if (m_manager) m_manager->attachTidesDialog(this);
}

TidesDialog::~TidesDialog() { leaveManager(); }

// Clearing the pointer makes a second call harmless, as both onDestroy and the destructor come
// here. From then on applyDateTime and onStep find no manager and change nothing.
void TidesDialog::leaveManager() {
    if (m_manager) m_manager->detachTidesDialog();
    m_manager = nullptr;
}

bool TidesDialog::onInitDialog() {
    Dialog::onInitDialog();
    // The date picker takes the place of its placeholder.
    for (const ControlResource& control : dialogResource().controls) {
        if (control.id != IDC_DATE_PLACEHOLDER) continue;
        // The placeholder goes first; the picker then takes over the rectangle that the template
        // gave it.
        delete item(IDC_DATE_PLACEHOLDER);
        addControl({IDC_DATE, ControlKind::DatePicker, control.x, control.y, control.cx, control.cy, "",
                    ControlStyle::TabStop});
    }
    for (const auto& [spin, edit, upper] : {std::tuple{IDC_HOUR_SPIN, IDC_HOUR, 23}, std::tuple{IDC_MINUTE_SPIN, IDC_MINUTE, 59}})
        if (auto* arrows = itemAs<UpDownControl>(spin)) {
            arrows->setRange(0, upper);
            arrows->setBuddy(item(edit));
        }
    updateNowState();
    if (m_manager) {
        int hour = 0, minute = 0, second = 0, day = 1, month = 1, year = 2000;
        m_manager->getTime(hour, minute, second);
        m_manager->getDate(day, month, year);
        // No recompute here: the values have just come from the manager, and applying them would
        // set its seconds to 0.
        setDateTime(year, month, day, hour, minute, second, false);
    }
    if (window()) window()->show();
    setLanguageTexts(*this, "str_TIDESDLG_TITLE", {{IDC_NOW, "str_TIDESDLG_NOW"}});
    return true;
}

// The kernel's state decides, not the box. Without a kernel the streams count as not following the
// clock, so the box is cleared and the fields stay enabled.
void TidesDialog::updateNowState() {
    const bool now = m_kernel && m_kernel->getAutoTidalUpdate();
    setButtonCheck(IDC_NOW, now ? 1 : 0);
    for (const int id : {IDC_HOUR, IDC_HOUR_SPIN, IDC_MINUTE, IDC_MINUTE_SPIN, IDC_DATE}) enableItem(id, !now);
}

void TidesDialog::OnNow() {
    if (m_kernel) m_kernel->setAutoTidalUpdate(buttonCheck(IDC_NOW) == 1);
    updateNowState();
}

void TidesDialog::setDateTime(int year, int month, int day, int hour, int minute, int /*second*/, bool recompute) {
    // Minutes carry into hours before hours carry into days. For 00:00 stepped back one minute,
    // minute is -1: floorDiv gives -1, so hour becomes -1 and minute 59; then days is -1, hour
    // becomes 23 and the date moves back one day.
    hour += floorDiv(minute, 60);
    minute -= floorDiv(minute, 60) * 60;
    if (const int days = floorDiv(hour, 24); days != 0) {
        hour -= days * 24;
        // Going through the Julian day number leaves month ends and leap years to the conversion.
        const JulianDate moved(JulianDate(day, month, year).getJulianDay() + days);
        day = moved.getDay();
        month = moved.getMonth();
        year = moved.getYear();
    }
    setItemText(IDC_HOUR, formatInt(hour, 2, '0'));
    setItemText(IDC_MINUTE, formatInt(minute, 2, '0'));
    if (auto* arrows = itemAs<UpDownControl>(IDC_HOUR_SPIN)) arrows->setPos(hour);
    if (auto* arrows = itemAs<UpDownControl>(IDC_MINUTE_SPIN)) arrows->setPos(minute);
    PickerDateTime date;
    date.year = year;
    date.month = month;
    date.day = day;
    setPickerDateTime(item(IDC_DATE), date);
    if (window()) window()->update();
    // Must come last, because applyDateTime takes its values from the controls filled above, not
    // from the arguments.
    if (recompute) applyDateTime();
}

void TidesDialog::applyDateTime() {
    if (!m_manager || (m_kernel && m_kernel->getAutoTidalUpdate())) return;
    const std::optional<PickerDateTime> date = pickerDateTime(item(IDC_DATE));
    bool hourRead = false;
    bool minuteRead = false;
    const int hour = itemInt(IDC_HOUR, &hourRead, false);
    const int minute = itemInt(IDC_MINUTE, &minuteRead, false);
    // An unreadable field stops the whole transfer, so the manager never gets a new time without
    // its date.
    if (!date || !hourRead || !minuteRead) return;
    m_manager->setTime(hour, minute, 0, false);
    m_manager->setDate(date->day, date->month, date->year, false);
}

// Starts from the manager's moment rather than the shown text. The sum may leave the field's
// range: hour 23 plus 1 gives 24, which setDateTime turns into hour 0 of the next day.
bool TidesDialog::onStep(int spinId, const UpDownControl::DeltaPos& notice) {
    if (!m_manager) return true;
    int hour = 0, minute = 0, second = 0, day = 1, month = 1, year = 2000;
    m_manager->getTime(hour, minute, second);
    m_manager->getDate(day, month, year);
    (spinId == IDC_HOUR_SPIN ? hour : minute) = notice.pos + notice.delta;
    setDateTime(year, month, day, hour, minute, second, true);
    return true;
}

void TidesDialog::OnLegend() {
    ColorGradeCreatorDlg editor(getTidalWaveColorGrade(), window());
    if (editor.doModal() != IDOK) return;
    setTidalWaveColorGrade(editor.getParams());
    if (m_kernel) m_kernel->forceRepaintOfAllObjects();
    if (window()) window()->update();
    if (QWidget* legend = item(IDC_LEGEND)) legend->update();
}

void TidesDialog::onDrawItem(DrawItemInfo& info) {
    if (info.controlId != IDC_LEGEND || !info.painter) return;
    // The returned manager is not used; the call is made for its effect before the gradient is
    // drawn.
    ColorGradesManager::getInstance();
    tidalWaveGradient.drawLegend(*info.painter, info.rect, true, true, true);
}

void TidesDialog::tellKernelOnce() {
    if (m_kernelTold || !m_kernel) return;
    // Set before the call, so that a kernel which destroys the window in response does not get a
    // second notice through onDestroy.
    m_kernelTold = true;
    m_kernel->tidesDialogCloses();
}

void TidesDialog::OnClose() {
    tellKernelOnce();
    // Deletion is deferred because the dialog is still running one of its own handlers.
    deleteDialogLater(this);
}

void TidesDialog::onDestroy() {
    // The kernel may destroy the window itself (its command toggles the dialog);
    // it hears of it all the same, and the manager stops showing its moments here.
    tellKernelOnce();
    leaveManager();
}
