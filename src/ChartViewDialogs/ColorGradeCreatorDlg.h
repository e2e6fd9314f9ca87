#pragma once
// Edits one colour grade (minimum, maximum, step and colour theme) with a live
// legend of the result. The caller reads the parameters back after OK and
// stores them where they belong.
#include "ColorGrades/ColorGradeParams.h"
#include "platform/dialogs/Dialog.h"

#include <memory>

class ColorGradient;

class ColorGradeCreatorDlg : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 330;
    static constexpr int IDC_THEME = 167, IDC_THEME_LABEL = 1555, IDC_MIN = 1556, IDC_MIN_LABEL = 1403,
                         IDC_MAX = 1557, IDC_MAX_LABEL = 1402, IDC_STEP = 1558, IDC_STEP_LABEL = 1559,
                         IDC_PREVIEW = 1561, IDC_APPLY = 1564;
    static const zelvo::platform::DialogResource& dialogTemplate();

    ColorGradeCreatorDlg(const ColorGradeParams& params, QWidget* parent = nullptr);
    ~ColorGradeCreatorDlg() override;

    const ColorGradeParams& getParams() const { return params; }
    const ColorGradient& getPreview() const { return *preview; }

    // The edits read as the dialog reads them: empty ones keep 0, 10 and 1, the
    // range is made at least 1 wide and ascending, and the step 0.1 to 1 times it.
    static ColorGradeParams readRange(const std::string& minText, const std::string& maxText,
                                      const std::string& stepText, int theme);

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onDrawItem(zelvo::platform::DrawItemInfo& info) override;

private:
    void readEdits();
    void showRange();
    void rebuildPreview();
    void themeChanged();

    ColorGradeParams params;
    std::unique_ptr<ColorGradient> preview;
};
