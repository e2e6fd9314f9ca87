#pragma once
// The target list window: every radar and AIS target of the instrument in a
// sortable list, refreshed by the kernel twice a second. From it the navigator
// tracks targets, centres the chart on one, opens a target's information, track
// setup and rename, and acknowledges AIS watch-list alarms.
#include "AISReceiver/Arpa.h"
#include "platform/dialogs/Dialog.h"

#include <memory>
#include <vector>

class ArpaTargetListCtrl;
class TargetWindowsKernel;
class WindowActivation;

class ARPADialog : public zelvo::platform::Dialog, public ARPAObserver {
public:
    static constexpr int IDD = 205;
    static constexpr int IDC_START = 1082;
    static constexpr int IDC_STOP = 1083;
    static constexpr int IDC_AIS_ALARM = 1752;
    static constexpr int IDC_LIST = 1084;
    static constexpr char PlacementKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\ARPA View";
    static const zelvo::platform::DialogResource& dialogTemplate();

    // kernel and instrument may be null; neither is owned.
    ARPADialog(TargetWindowsKernel* kernel, Arpa* instrument, QWidget* parent = nullptr);
    // With its window still open, stores the window's place and size and the
    // list's columns first; leaves the instrument.
    ~ARPADialog() override;

    void targetUpdated(ArpaTarget* target) override;
    void targetLost(ArpaTarget* target) override;
    // The kernel's half-second step: writes the changed rows, keeping the
    // selected targets selected and the scroll positions.
    void refreshTargets();

    ArpaTargetListCtrl* list() const;
    std::vector<int> getSelectedTargetNumbers() const;
    void selectTargets(const std::vector<int>& numbers);

    void OnStart();
    void OnStop();
    void OnAisAlarm();
    // A double click in the list, in the given column.
    void OnDblClkList(int column);
    void OnActivate(bool active);
    // The close box: leaves the instrument, the kernel forgets the window, which deletes itself.
    void OnClose();

protected:
    bool onInitDialog() override;
    void onOK() override {}
    void onCancel() override { OnClose(); }
    bool onPreTranslateKey(QWidget* target, QKeyEvent& event) override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void onDestroy() override;

private:
    void saveSettings();
    // Widens the columns of figures to their widest texts.
    static void fitColumnsToFigures(ArpaTargetListCtrl& targets);

    TargetWindowsKernel* m_kernel;
    Arpa* m_instrument;
    std::unique_ptr<WindowActivation> m_activation;
};
