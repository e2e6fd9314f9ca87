#pragma once
// Asks for the depth range (metres) whose soundings are removed from an area.
// Each limit that reads as a number is stored at once; OK is refused while the
// upper limit is not above the lower one, and asks for confirmation otherwise.
#include "platform/dialogs/Dialog.h"

class DepthDBFilterDlg : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 303;
    static constexpr int IDC_TEXT_1 = 1537, IDC_LOWER = 1538, IDC_TEXT_2 = 1539, IDC_UPPER = 1536;
    static const zelvo::platform::DialogResource& dialogTemplate();
    static constexpr char RegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\DepthDB Filter";

    explicit DepthDBFilterDlg(QWidget* parent = nullptr);

    double getUpper() const { return upper; }
    double getLower() const { return lower; }

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    double upper = 5.0;
    double lower = 0.0;
};
