#pragma once
// The setup of a recorded track: least time and least distance between stored
// points, and the line's pen. The caller reads the edited settings back after OK.
#include "Vessel/TrackLineSettings.h"
#include "ZelvoDialog/ZelvoDialog.h"

#include <string>

class TrackingSetupDialog : public ZelvoDialog {
public:
    static constexpr int IDD = 195;
    static constexpr int IDC_MINTIME_LABEL = 1475, IDC_MINTIME = 1069, IDC_MINDIST_LABEL = 1476, IDC_MINDIST = 1070,
                         IDC_PEN_PLACEHOLDER = 1106;
    static constexpr char RegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Tracking Setup Dialog";
    static const zelvo::platform::DialogResource& dialogTemplate();

    // The choices of the two lists: seconds, and thousandths of a nautical mile.
    static const std::vector<int>& minimumTimes();
    static const std::vector<int>& minimumDistances();

    TrackingSetupDialog(const std::string& title, const TrackLineSettings& settings, QWidget* parent = nullptr);

    const TrackLineSettings& getSettings() const { return settings; }

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onDestroy() override;

private:
    void OnMinTimeChange();
    void OnMinDistChange();

    std::string title;
    TrackLineSettings settings;
};
