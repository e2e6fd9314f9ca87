#pragma once
// The logging filter of the depth database: the error filter (largest
// deviation in percent over a number of samples, optionally within an
// interval) and the limit filter (least and greatest depth). The limits are
// shown and typed in the depth display unit and stored in metres. OK stores
// every value that reads as a whole number; the others keep their setting.
#include "platform/dialogs/Dialog.h"

#include <string>

class DepthDBFilter : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 355;
    static constexpr int IDC_ERROR_GROUP = 1643, IDC_ERROR_ACTIVE = 1531, IDC_PERCENTAGE_LABEL = 1644,
                         IDC_PERCENTAGE = 1645, IDC_PERCENTAGE_SPIN = 1648, IDC_PERCENTAGE_UNIT = 1652,
                         IDC_SAMPLES_LABEL = 1656, IDC_SAMPLES = 1654, IDC_SAMPLES_SPIN = 1655,
                         IDC_INTERVAL_ACTIVE = 1532, IDC_INTERVAL_LABEL = 1646, IDC_INTERVAL = 1647,
                         IDC_INTERVAL_SPIN = 1649, IDC_INTERVAL_UNIT = 1653, IDC_LIMIT_GROUP = 1638,
                         IDC_LIMIT_ACTIVE = 1530, IDC_MIN_LABEL = 1639, IDC_MIN = 1640, IDC_MIN_UNIT = 1650,
                         IDC_MAX_LABEL = 1641, IDC_MAX = 1642, IDC_MAX_UNIT = 1651;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit DepthDBFilter(QWidget* parent = nullptr);

protected:
    bool onInitDialog() override;
    void onKickIdle() override;
    void onOK() override;

private:
    // The limit in metres the edit holds: the setting itself while its text is
    // the one shown, else the typed value converted; false when it is no
    // whole number.
    bool limitInMetres(int id, const std::string& shown, int setting, int& metres) const;

    std::string shownMin;
    std::string shownMax;
};
