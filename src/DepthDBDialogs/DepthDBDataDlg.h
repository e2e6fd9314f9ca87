#pragma once
// Changes or deletes one sounding of the depth database. The depth is shown
// and typed in the depth display unit and stored in metres. Update (OK) is
// enabled by the first change of the depth and stores only a changed text;
// Delete asks first.
#include "DepthDB/DepthRecord.h"
#include "platform/dialogs/Dialog.h"

#include <cstdint>
#include <string>

class DepthDBDataDlg : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 354;
    static constexpr int IDC_DEPTH_LABEL = 1439, IDC_DEPTH = 1632, IDC_UNIT = 1440, IDC_TYPE_LABEL = 1637,
                         IDC_TYPE = 1633, IDC_POSITION_LABEL = 1635, IDC_LATITUDE = 1097, IDC_LONGITUDE = 1098,
                         IDC_DELETE = 1090;
    static const zelvo::platform::DialogResource& dialogTemplate();

    // The sounding and its offset in the depth file.
    DepthDBDataDlg(QWidget* parent, const DepthRecord& record, std::int32_t offset);

protected:
    bool onInitDialog() override;
    // Update.
    void onOK() override;

private:
    void deleteSounding();

    DepthRecord record;
    std::int32_t offset;
    std::string initialText;
    bool initialising = true;
};
