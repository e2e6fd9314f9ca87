#pragma once
// The box that reports a failure the program caught in its heartbeat or in an
// event handler: the full report, "Continue" (IDOK) to go on, "Stop" (IDCANCEL)
// to end the program.
#include "ZelvoDialog/CResizingDialog.h"

#include <string>

class ExceptionDialog : public CResizingDialog {
public:
    static constexpr int IDD = 289;
    static constexpr int IDC_ERROR_TEXT = 1363;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit ExceptionDialog(QWidget* parent = nullptr);

    // Set before the run.
    std::string text;

    // The box's text for an error text: the title, what happened, what the two
    // buttons do, then the error itself, one part per line, in the current language.
    static std::string composeText(const std::string& errorText);

protected:
    bool onInitDialog() override;
};
