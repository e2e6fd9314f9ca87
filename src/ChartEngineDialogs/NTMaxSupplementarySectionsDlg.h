#pragma once
// The supplementary sections of the NT/MAX charts as a check list: a checked
// section is enabled. OK writes the checks back into the dialog's copy of the
// list, which the caller then applies.
#include "ZelvoDialog/CResizingDialog.h"

#include <cstdint>
#include <string>
#include <vector>

struct SupplementarySection {
    std::string name;
    std::int32_t id = 0;
    bool enabled = false;
    bool operator==(const SupplementarySection&) const = default;
};

class NTMaxSupplementarySectionsDlg : public CResizingDialog {
public:
    static constexpr int IDD = 359;
    static constexpr int IDC_SECTIONS = 1667, IDC_NOTE = 1669;
    static const zelvo::platform::DialogResource& dialogTemplate();

    NTMaxSupplementarySectionsDlg(std::vector<SupplementarySection> sections, QWidget* parent = nullptr);

    const std::vector<SupplementarySection>& getSections() const { return sections; }

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    std::vector<SupplementarySection> sections;
};
