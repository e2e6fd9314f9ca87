/*
 * Runs the dialog that edits one colour grade and keeps three things in step: the texts in the
 * edits, the params member and the preview gradient. Apply and OK read the edits into params,
 * write the corrected numbers back and rebuild the preview from them. Choosing a theme rebuilds
 * the preview at once but leaves typed numbers unread until Apply or OK. Nothing is stored here;
 * the caller fetches the result from getParams.
 */
#include "ChartViewDialogs/ColorGradeCreatorDlg.h"

#include "ColorGrades/ColorGradesManager.h"
#include "ColorGrades/ColorGradient.h"
#include "LanguageManager/LanguageManager.h"
#include "Utility/NumericHelpers.h"
#include "Utility/StringUtility.h"

#include <QDialog>

#include <algorithm>
#include <utility>

using namespace zelvo::platform;

namespace {

// The number the text begins with (0 when none); an empty text keeps the value.
double leadingNumber(const std::string& text, double value) {
    // The parameter is both fallback and output: if nothing is written to it, the caller's default
    // is returned.
    stringToDouble(text, value);
    return value;
}

std::string twoDecimals(double value) { return formatDouble(value, 2, 0, 0); }

} // namespace

const DialogResource& ColorGradeCreatorDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Colour grade";
        r.cx = 200;
        r.cy = 170;
        const unsigned edit = ControlStyle::Border | ControlStyle::AutoHScroll | ControlStyle::TabStop;
        r.controls = {
            {IDC_THEME_LABEL, ControlKind::Static, 7, 9, 60, 8, "Theme"},
            {IDC_THEME, ControlKind::DropDownList, 70, 7, 123, 80, "", ControlStyle::TabStop | ControlStyle::VScroll},
            {IDC_MIN_LABEL, ControlKind::Static, 7, 29, 30, 8, "min"},
            {IDC_MIN, ControlKind::Edit, 40, 27, 50, 12, "", edit},
            {IDC_MAX_LABEL, ControlKind::Static, 7, 47, 30, 8, "max"},
            {IDC_MAX, ControlKind::Edit, 40, 45, 50, 12, "", edit},
            {IDC_STEP_LABEL, ControlKind::Static, 7, 65, 30, 8, "step"},
            {IDC_STEP, ControlKind::Edit, 40, 63, 50, 12, "", edit},
            {IDC_APPLY, ControlKind::PushButton, 7, 85, 83, 14, "Apply", ControlStyle::TabStop},
            {IDC_PREVIEW, ControlKind::PushButton, 100, 27, 93, 115, "", ControlStyle::OwnerDraw},
            {IDOK, ControlKind::DefPushButton, 89, 149, 50, 14, "OK", ControlStyle::TabStop},
            {IDCANCEL, ControlKind::PushButton, 143, 149, 50, 14, "Cancel", ControlStyle::TabStop},
        };
        return r;
    }();
    return resource;
}

ColorGradeCreatorDlg::ColorGradeCreatorDlg(const ColorGradeParams& initial, QWidget* parent)
    : Dialog(dialogTemplate(), parent), params(initial), preview(std::make_unique<ColorGradient>(initial)) {
    // The edits are read first because the preview is built from params and not from the texts.
    connectCommand(IDC_APPLY, Notify::Clicked, [this] {
        readEdits();
        rebuildPreview();
    });
    connectCommand(IDC_THEME, Notify::SelChange, [this] { themeChanged(); });
}

// Defined here because the unique_ptr needs the complete ColorGradient to delete it, and the
// header only declares that class.
ColorGradeCreatorDlg::~ColorGradeCreatorDlg() = default;

bool ColorGradeCreatorDlg::onInitDialog() {
    Dialog::onInitDialog();
    LanguageManager::getInstance();
    setCaption(LanguageManager::getStr("str_COLORGRADECREATORDLG_TITLE"));
    setItemText(IDC_THEME_LABEL, LanguageManager::getStr("str_COLORGRADECREATORDLG_THEME"));
    setItemText(IDC_APPLY, LanguageManager::getStr("str_COLORGRADECREATORDLG_APPLY_BTN"));
    rebuildPreview();
    showRange();
    QWidget* combo = item(IDC_THEME);
    for (int theme = 0; theme < ColorGradesManager::ThemeCount; ++theme) {
        const int index = lists::addString(combo, getColorThemeName(theme));
        // The theme number travels as item data, so themeChanged does not depend on the position
        // in the list. A theme outside the loop's range leaves the list without a selection.
        lists::setItemData(combo, index, theme);
        if (theme == params.theme) lists::setCurSel(combo, index);
    }
    return true;
}

// Texts "20", "5" and "0.5" become the range 5 to 20. Its width is 15, so the step must lie
// between 1.5 and 15 and is raised to 1.5.
ColorGradeParams ColorGradeCreatorDlg::readRange(const std::string& minText, const std::string& maxText,
                                                 const std::string& stepText, int theme) {
    double min = minText.empty() ? 0.0 : leadingNumber(minText, 0.0);
    double max = maxText.empty() ? 10.0 : leadingNumber(maxText, 10.0);
    double step = stepText.empty() ? 1.0 : leadingNumber(stepText, 1.0);
    // Equal ends are moved apart before the width is taken: 4 and 4 become 4 to 5. After this and
    // the swap the width is positive, as clamp needs a lower bound that is not above the upper
    // one.
    if (isNearlyEqual(min, max)) max = min + 1.0;
    if (min > max) std::swap(min, max);
    const double d = max - min;
    step = std::clamp(step, d * 0.1, d);
    return ColorGradeParams{static_cast<float>(min), static_cast<float>(max), static_cast<float>(step), theme};
}

// The theme is carried over because the edits do not hold it. The numbers are written back with
// two decimals while params keeps the finer value, so the next reading takes the rounded text:
// 0.333 is then read as 0.33.
void ColorGradeCreatorDlg::readEdits() {
    params = readRange(itemText(IDC_MIN), itemText(IDC_MAX), itemText(IDC_STEP), params.theme);
    showRange();
}

void ColorGradeCreatorDlg::showRange() {
    setItemText(IDC_MIN, twoDecimals(params.min));
    setItemText(IDC_MAX, twoDecimals(params.max));
    setItemText(IDC_STEP, twoDecimals(params.step));
}

// Must follow each change of params, since the gradient is built from the values at this moment
// and does not follow them later.
void ColorGradeCreatorDlg::rebuildPreview() {
    preview = std::make_unique<ColorGradient>(params);
    if (hasWindow()) window()->update();
    if (QWidget* legend = item(IDC_PREVIEW)) legend->update();
}

void ColorGradeCreatorDlg::themeChanged() {
    QWidget* combo = item(IDC_THEME);
    const int selected = lists::curSel(combo);
    const auto theme = selected < 0 ? 0 : static_cast<int>(lists::itemData(combo, selected));
    // Themes 1 to 5 are kept; anything else, including no selection, becomes 0.
    params.theme = theme >= 1 && theme <= 5 ? theme : 0;
    rebuildPreview();
}

// Reads the edits again, so numbers typed without pressing Apply count too. The preview is rebuilt
// so that getPreview matches getParams after closing.
void ColorGradeCreatorDlg::onOK() {
    readEdits();
    rebuildPreview();
    Dialog::onOK();
}

void ColorGradeCreatorDlg::onDrawItem(DrawItemInfo& info) {
    if (info.controlId == IDC_PREVIEW && info.painter) {
        // The preview is never null here: the constructor makes one and rebuildPreview only swaps
        // it for another.
        preview->drawLegend(*info.painter, info.rect, true, true, true);
        return;
    }
    Dialog::onDrawItem(info);
}
