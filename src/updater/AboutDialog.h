#pragma once
// "About Varnok": the program icon and its version text.
#include "platform/dialogs/Dialog.h"

class AboutDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 100;
    static constexpr int IDC_ICON = 1010;

    explicit AboutDialog(QWidget* parent = nullptr);

protected:
    bool onInitDialog() override;
};
