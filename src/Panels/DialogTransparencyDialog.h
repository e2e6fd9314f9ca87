#pragma once
// The modal dialog in which the navigator sets a panel's transparency: the
// percent (0 to 100 in the field, with arrows) and whether the whole panel or
// only its background becomes see-through.
#include "platform/dialogs/Dialog.h"

#include <cstdint>

class DialogTransparencyDialog : public zelvo::platform::Dialog {
public:
    enum { IDD = 231, IDC_PERCENT = 1140, IDC_PERCENT_SPIN = 1141, IDC_WHOLE_WINDOW = 1142,
           IDC_BACKGROUND_ONLY = 1143, IDC_PERCENT_LABEL = 1428 };

    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit DialogTransparencyDialog(QWidget* parent);

    // Set before the run, read after OK.
    bool wholeWindow = true;
    std::uint8_t percent = 0;

    // The percent of a typed text: its leading decimal integer (none gives 0),
    // clamped to 0..100.
    static int percentFromText(const std::string& text);

protected:
    bool onInitDialog() override;

private:
    void onPercentChanged();
};
