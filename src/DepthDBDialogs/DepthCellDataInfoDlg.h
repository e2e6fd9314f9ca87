#pragma once
// The statistics of one bin of a depth grid: its average depth in the depth
// display unit, the average's source type, the number of soundings averaged
// and the average position. Nothing is written back.
#include "DepthDB/DepthRecord.h"
#include "platform/dialogs/Dialog.h"

class DepthCellDataInfoDlg : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 353;
    static constexpr int IDC_DEPTH = 1632, IDC_UNIT = 1631, IDC_TYPE = 1633, IDC_SAMPLES = 1629, IDC_LATITUDE = 1097,
                         IDC_LONGITUDE = 1098;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit DepthCellDataInfoDlg(QWidget* parent = nullptr);

    // Filled by the caller before the modal run.
    DepthBin bin;

protected:
    bool onInitDialog() override;
};
