/*
 * Edits three light-sector settings with live effect through the KernalSettings singleton.
 * onInitDialog keeps a copy of the values it finds and fills the controls; from then on the change
 * handlers write each edit straight to the settings. Numbers pass through the up-down controls,
 * which hold them to their ranges. OK writes all the controls once more, and Cancel writes the
 * copies back.
 */
#include "ChartEngineDialogs/LightSectorsDlg.h"

#include "KernalSettings/KernalSettings.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "platform/dialogs/UpDownControl.h"

using namespace zelvo::platform;

const DialogResource& LightSectorsDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Light Sectors";
        r.cx = 170;
        r.cy = 92;
        const unsigned edit = ControlStyle::Border | ControlStyle::Number | ControlStyle::TabStop;
        const unsigned spin = ControlStyle::AutoBuddy | ControlStyle::SetBuddyInt;
        r.controls = {
            {IDC_SHOW, ControlKind::CheckBox, 7, 7, 150, 10, "Vis Sektor Fyr", ControlStyle::TabStop},
            {IDC_RADIUS_LABEL, ControlKind::Static, 7, 26, 60, 8, "Radius:"},
            {IDC_RADIUS, ControlKind::Edit, 70, 24, 36, 12, "", edit},
            {IDC_RADIUS_SPIN, ControlKind::UpDown, 106, 24, 10, 12, "", spin},
            {IDC_RADIUS_UNIT, ControlKind::Static, 120, 26, 40, 8, "[pixels]"},
            {IDC_TRANSPARENCY_LABEL, ControlKind::Static, 7, 45, 60, 8, "Gennemsigtighed:"},
            {IDC_TRANSPARENCY, ControlKind::Edit, 70, 43, 36, 12, "", edit},
            {IDC_TRANSPARENCY_SPIN, ControlKind::UpDown, 106, 43, 10, 12, "", spin},
            {IDC_PERCENT, ControlKind::Static, 120, 45, 20, 8, "%"},
            {IDOK, ControlKind::DefPushButton, 59, 71, 50, 14, "OK", ControlStyle::TabStop},
            {IDCANCEL, ControlKind::PushButton, 113, 71, 50, 14, "Cancel", ControlStyle::TabStop},
        };
        return r;
    }();
    return resource;
}

// The two number handlers go through position(), so the settings receive the up-down's value and
// not the raw text of the edit.
LightSectorsDlg::LightSectorsDlg(QWidget* parent) : Dialog(dialogTemplate(), parent) {
    connectCommand(IDC_SHOW, Notify::Clicked,
                   [this] { KernalSettings::getInstance()->setShowLightSectors(buttonCheck(IDC_SHOW) == 1); });
    connectCommand(IDC_RADIUS, Notify::Change, [this] {
        KernalSettings::getInstance()->setPixelRadiusLightSectors(position(IDC_RADIUS, IDC_RADIUS_SPIN));
    });
    connectCommand(IDC_TRANSPARENCY, Notify::Change, [this] {
        KernalSettings::getInstance()->setTransparencyLightSectors(position(IDC_TRANSPARENCY, IDC_TRANSPARENCY_SPIN));
    });
}

bool LightSectorsDlg::onInitDialog() {
    Dialog::onInitDialog();
    setLanguageTexts(*this, "str_LIGHT_SECTORS_DLG_TITLE",
                     {{IDC_SHOW, "str_LIGHT_SECTORS_DLG_SHOW_CB"},
                      {IDC_RADIUS_LABEL, "str_LIGHT_SECTORS_DLG_RADIUS_STATIC"},
                      {IDC_RADIUS_UNIT, "str_LIGHT_SECTORS_DLG_PXLUNITS"},
                      {IDC_TRANSPARENCY_LABEL, "str_LIGHT_SECTORS_DLG_TRANSPARENCY"}});
    const KernalSettings* settings = KernalSettings::getInstance();
    // These copies are what onCancel restores, so they are read before any control is filled and
    // are not changed afterwards.
    initialShow = settings->getShowLightSectors();
    initialRadius = settings->getPixelRadiusLightSectors();
    initialTransparency = settings->getTransparencyLightSectors();
    setButtonCheck(IDC_SHOW, initialShow ? 1 : 0);
    const struct {
        int spin;
        int edit;
        int lower;
        int upper;
        int value;
    } spins[] = {{IDC_RADIUS_SPIN, IDC_RADIUS, 10, 500, initialRadius},
                 {IDC_TRANSPARENCY_SPIN, IDC_TRANSPARENCY, 10, 90, initialTransparency}};
    for (const auto& s : spins) {
        auto* upDown = itemAs<UpDownControl>(s.spin);
        if (upDown == nullptr) continue;
        // The range comes before the position, which is held to it: a stored radius of 600 shows
        // as 500, while initialRadius keeps 600 for Cancel.
        upDown->setRange(s.lower, s.upper);
        upDown->setBuddy(item(s.edit));
        upDown->setPos(s.value);
        // The buddy shows the position; the kept value must not be overwritten
        // by the change this text reports.
        const QSignalBlocker quiet(item(s.edit));
        setItemInt(s.edit, upDown->pos());
    }
    return true;
}

// Brings the up-down in line with the edit and returns the result: typing 700 as the radius gives
// 500, and clearing the edit after 120 still gives 120. If the up-down does not exist the result
// is 0, which lies below both ranges.
int LightSectorsDlg::position(int editId, int upDownId) {
    auto* upDown = itemAs<UpDownControl>(upDownId);
    if (upDown == nullptr) return 0;
    bool ok = false;
    const int typed = itemInt(editId, &ok);
    // A number out of range or no number: the control keeps its last position
    // (a number beyond the range is clamped by the control and again by the setter).
    if (ok) upDown->setPos(typed);
    return upDown->pos();
}

// Greys the number controls while the box is off. Reading the box here, and not in its click
// handler, also covers the state onInitDialog gives it.
void LightSectorsDlg::onKickIdle() {
    const bool on = buttonCheck(IDC_SHOW) == 1;
    for (int id : {IDC_RADIUS, IDC_RADIUS_SPIN, IDC_TRANSPARENCY, IDC_TRANSPARENCY_SPIN}) enableItem(id, on);
}

void LightSectorsDlg::applyAll() {
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setShowLightSectors(buttonCheck(IDC_SHOW) == 1);
    // The up-down's position is enough here, because position() has already taken over typed
    // numbers as they changed. If a control does not exist, its setting is left as it is.
    if (auto* radius = itemAs<UpDownControl>(IDC_RADIUS_SPIN)) settings->setPixelRadiusLightSectors(radius->pos());
    if (auto* transparency = itemAs<UpDownControl>(IDC_TRANSPARENCY_SPIN))
        settings->setTransparencyLightSectors(transparency->pos());
}

// The settings are written while the controls can still be read, before the base class ends the
// dialog.
void LightSectorsDlg::onOK() {
    applyAll();
    Dialog::onOK();
}

// The handlers have already changed the settings, so leaving them alone would keep the edits; all
// three copies are written back, whether or not anything was changed.
void LightSectorsDlg::onCancel() {
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setShowLightSectors(initialShow);
    settings->setPixelRadiusLightSectors(initialRadius);
    settings->setTransparencyLightSectors(initialTransparency);
    Dialog::onCancel();
}
