/*
 * Edits the settings of the depth filters. Initialisation copies them from the depth database into
 * the controls, idle processing enables the fields that the check boxes call for, and OK writes
 * them back. The depth limits are stored in whole metres but shown in whole display units, so
 * their first texts are remembered and an untouched limit keeps its exact setting. Cancel leaves
 * the settings alone, as nothing is written before OK.
 */
#include "DepthDBDialogs/DepthDBFilter.h"

#include "DepthDB/DepthDB.h"
#include "DepthDBDialogs/DepthDialogTexts.h"
#include "FastPlot/UserPlotSettings.h"
#include "Vector2D/Units.h"

#include <cmath>
#include <utility>

using namespace zelvo::platform;
using namespace depthdialogs;

namespace {

// Rounds to the nearest whole unit: with feet as the display unit, 10 m is 32.8 and shows as 33.
int displayFromMetres(int metres) {
    return static_cast<int>(std::lround(distanceFromMetres(metres, UserPlotSettings::getDepthDisplayUnit())));
}

// The way back is rounded as well, so the round trip need not return the same number: in fathoms,
// 10 m would show as 5, and 5 comes back as 9 m.
int metresFromDisplay(int value) {
    return static_cast<int>(std::lround(distanceToMetres(value, UserPlotSettings::getDepthDisplayUnit())));
}

} // namespace

const DialogResource& DepthDBFilter::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Depth filter";
        r.cx = 200;
        r.cy = 164;
        const unsigned check = ControlStyle::TabStop;
        const unsigned digits = ControlStyle::Border | ControlStyle::Number | ControlStyle::TabStop;
        // Each spin control stands directly after its edit in the list below; automatic buddying
        // pairs a spin with the control before it, so keep the two together.
        const unsigned spin = ControlStyle::AutoBuddy | ControlStyle::SetBuddyInt;
        r.controls = {
            {IDC_ERROR_GROUP, ControlKind::GroupBox, 7, 7, 186, 76, "Error filter"},
            {IDC_ERROR_ACTIVE, ControlKind::CheckBox, 14, 19, 100, 10, "Active", check},
            {IDC_PERCENTAGE_LABEL, ControlKind::Static, 14, 35, 80, 8, "Largest deviation:"},
            {IDC_PERCENTAGE, ControlKind::Edit, 100, 33, 40, 12, "", digits},
            {IDC_PERCENTAGE_SPIN, ControlKind::UpDown, 140, 33, 10, 12, "", spin},
            {IDC_PERCENTAGE_UNIT, ControlKind::Static, 154, 35, 30, 8, "[ % ]"},
            {IDC_SAMPLES_LABEL, ControlKind::Static, 14, 51, 80, 8, "Number of samples:"},
            {IDC_SAMPLES, ControlKind::Edit, 100, 49, 40, 12, "", digits},
            {IDC_SAMPLES_SPIN, ControlKind::UpDown, 140, 49, 10, 12, "", spin},
            {IDC_INTERVAL_ACTIVE, ControlKind::CheckBox, 14, 67, 60, 10, "Interval active", check},
            {IDC_INTERVAL_LABEL, ControlKind::Static, 76, 68, 22, 8, "Interval:"},
            {IDC_INTERVAL, ControlKind::Edit, 100, 65, 40, 12, "", digits},
            {IDC_INTERVAL_SPIN, ControlKind::UpDown, 140, 65, 10, 12, "", spin},
            {IDC_INTERVAL_UNIT, ControlKind::Static, 154, 67, 30, 8, "[ s ]"},
            {IDC_LIMIT_GROUP, ControlKind::GroupBox, 7, 88, 186, 50, "Limit filter"},
            {IDC_LIMIT_ACTIVE, ControlKind::CheckBox, 14, 100, 100, 10, "Active", check},
            {IDC_MIN_LABEL, ControlKind::Static, 14, 118, 40, 8, "Least depth:"},
            {IDC_MIN, ControlKind::Edit, 56, 116, 30, 12, "", digits},
            {IDC_MIN_UNIT, ControlKind::Static, 88, 118, 12, 8, "[m]"},
            {IDC_MAX_LABEL, ControlKind::Static, 104, 118, 44, 8, "Greatest depth:"},
            {IDC_MAX, ControlKind::Edit, 148, 116, 30, 12, "", digits},
            {IDC_MAX_UNIT, ControlKind::Static, 180, 118, 12, 8, "[m]"},
            {IDOK, ControlKind::DefPushButton, 89, 144, 50, 14, "OK", check},
            {IDCANCEL, ControlKind::PushButton, 143, 144, 50, 14, "Cancel", check},
        };
        return r;
    }();
    return resource;
}

DepthDBFilter::DepthDBFilter(QWidget* parent) : Dialog(dialogTemplate(), parent) {}

bool DepthDBFilter::onInitDialog() {
    Dialog::onInitDialog();
    setCaption(text("str_DEPTHDBFILTER_DIALOG_TITLE"));
    // Pairs of control id and text key. A new label needs a row here, or it keeps the English text
    // of the template.
    const std::pair<int, const char*> texts[] = {
        {IDC_ERROR_GROUP, "str_DEPTHDBFILTER_ERROR_GRPBX"},
        {IDC_ERROR_ACTIVE, "str_DEPTHDBFILTER_ERROR_ACTIVE"},
        {IDC_PERCENTAGE_LABEL, "str_DEPTHDBFILTER_ERROR_PERCENTAGE"},
        {IDC_PERCENTAGE_UNIT, "str_DEPTHDBFILTER_ERROR_PERCENTAGE_UNIT"},
        {IDC_SAMPLES_LABEL, "str_DEPTHDBFILTER_ERROR_SAMPLES"},
        {IDC_INTERVAL_ACTIVE, "str_DEPTHDBFILTER_ERROR_INTERVAL_ACTIVE"},
        {IDC_INTERVAL_LABEL, "str_DEPTHDBFILTER_ERROR_INTERVAL"},
        {IDC_INTERVAL_UNIT, "str_UNIT_SECONDS_WITH_BRACKET"},
        {IDC_LIMIT_GROUP, "str_DEPTHDBFILTER_LIMIT_FILTER"},
        {IDC_LIMIT_ACTIVE, "str_DEPTHDBFILTER_LIMIT_ACTIVE"},
        {IDC_MIN_LABEL, "str_DEPTHDBFILTER_LIMIT_MIN"},
        {IDC_MAX_LABEL, "str_DEPTHDBFILTER_LIMIT_MAX"},
    };
    for (const auto& [id, key] : texts) setItemText(id, text(key));
    setItemText(IDC_MIN_UNIT, depthUnitName());
    setItemText(IDC_MAX_UNIT, depthUnitName());

    setButtonCheck(IDC_ERROR_ACTIVE, DepthDB::getDepthErrorFilterActive() ? 1 : 0);
    setButtonCheck(IDC_INTERVAL_ACTIVE, DepthDB::getDepthErrorFilterIntervalActive() ? 1 : 0);
    setButtonCheck(IDC_LIMIT_ACTIVE, DepthDB::getDepthLimitFilterActive() ? 1 : 0);
    // One row for each edit with a spin control: the ids, the spin's range and the current
    // setting. The depth limits have no spin and are filled separately below.
    const struct {
        int spin, edit, lower, upper, value;
    } steppers[] = {
        {IDC_PERCENTAGE_SPIN, IDC_PERCENTAGE, 0, 90, DepthDB::getDepthErrorFilterPercentage()},
        {IDC_SAMPLES_SPIN, IDC_SAMPLES, 0, 9999, DepthDB::getDepthErrorFilterSamples()},
        {IDC_INTERVAL_SPIN, IDC_INTERVAL, 1, 9999, DepthDB::getDepthErrorFilterInterval()},
    };
    for (const auto& s : steppers) {
        setRange(item(s.spin), s.lower, s.upper);
        setPos(item(s.spin), s.value);
        // The edit gets the setting directly as well, so the text does not depend on the spin
        // passing its position on.
        setItemInt(s.edit, s.value);
    }
    setItemInt(IDC_MIN, displayFromMetres(DepthDB::getDepthLimitFilterMin()));
    setItemInt(IDC_MAX, displayFromMetres(DepthDB::getDepthLimitFilterMax()));
    // Read back from the controls after they are set, so that limitInMetres later compares the
    // control's own text with itself.
    shownMin = itemText(IDC_MIN);
    shownMax = itemText(IDC_MAX);
    return true;
}

// Works out the enabled state afresh from the check boxes at each call, so no click handlers are
// needed.
void DepthDBFilter::onKickIdle() {
    const bool errorFilter = buttonCheck(IDC_ERROR_ACTIVE) == 1;
    for (const int id : {IDC_PERCENTAGE, IDC_PERCENTAGE_SPIN, IDC_SAMPLES, IDC_SAMPLES_SPIN, IDC_INTERVAL_ACTIVE})
        enableItem(id, errorFilter);
    // The interval needs both boxes. With the error filter off, the interval box keeps its check
    // mark but its fields are disabled, and they come back when the filter is turned on again.
    const bool interval = errorFilter && buttonCheck(IDC_INTERVAL_ACTIVE) == 1;
    enableItem(IDC_INTERVAL, interval);
    enableItem(IDC_INTERVAL_SPIN, interval);
    const bool limits = buttonCheck(IDC_LIMIT_ACTIVE) == 1;
    enableItem(IDC_MIN, limits);
    enableItem(IDC_MAX, limits);
}

// Gives the limit in metres, or false when the field holds no number; metres is then left
// untouched. An unchanged text returns the stored setting without conversion. With fathoms shown,
// a limit of 10 m would otherwise turn into 9 m just by pressing OK.
bool DepthDBFilter::limitInMetres(int id, const std::string& shown, int setting, int& metres) const {
    if (itemText(id) == shown) {
        metres = setting;
        return true;
    }
    bool ok = false;
    const int value = itemInt(id, &ok);
    if (ok) metres = metresFromDisplay(value);
    return ok;
}

// Each value is stored on its own, and a field without a readable number leaves its setting as it
// was. Values of disabled fields are stored too, so they are there when the filter is turned on
// again.
void DepthDBFilter::onOK() {
    bool ok = false;
    DepthDB::setDepthErrorFilterActive(buttonCheck(IDC_ERROR_ACTIVE) == 1);
    const int percentage = itemInt(IDC_PERCENTAGE, &ok);
    if (ok) DepthDB::setDepthErrorFilterPercentage(percentage);
    const int samples = itemInt(IDC_SAMPLES, &ok);
    if (ok) DepthDB::setDepthErrorFilterSamples(samples);
    DepthDB::setDepthErrorFilterIntervalActive(buttonCheck(IDC_INTERVAL_ACTIVE) == 1);
    const int interval = itemInt(IDC_INTERVAL, &ok);
    if (ok) DepthDB::setDepthErrorFilterInterval(interval);
    DepthDB::setDepthLimitFilterActive(buttonCheck(IDC_LIMIT_ACTIVE) == 1);
    int minimum = 0;
    int maximum = 0;
    // The limits are stored as a pair or not at all: one new limit beside an old one could give a
    // range nobody entered. If the least depth cannot be read, the greatest is not looked at.
    if (limitInMetres(IDC_MIN, shownMin, DepthDB::getDepthLimitFilterMin(), minimum) &&
        limitInMetres(IDC_MAX, shownMax, DepthDB::getDepthLimitFilterMax(), maximum)) {
        // Limits typed the wrong way round are exchanged: 50 and 5 are stored as 5 to 50.
        if (maximum < minimum) std::swap(minimum, maximum);
        DepthDB::setDepthLimitFilterMin(minimum);
        DepthDB::setDepthLimitFilterMax(maximum);
    }
    endDialog(IDOK);
}
