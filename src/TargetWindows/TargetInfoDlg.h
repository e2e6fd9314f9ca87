#pragma once
// The information window of one radar or AIS target: caption and value rows
// that follow every report of the target, and for an AIS target an addressed
// text message to it. It outlives its target ("TARGET LOST") until closed.
#include "AISReceiver/Arpa.h"
#include "ZelvoDialog/CListCtrlEx.h"
#include "platform/dialogs/Dialog.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TargetWindowsKernel;
class WindowActivation;

class TargetInfoListCtrl : public CListCtrlEx {
public:
    // Row ids.
    enum Row {
        RowMmsi = 0, RowNationality, RowNavigationalStatus, RowLat, RowLon, RowSmg, RowCmg, RowHdg, RowTurnRate,
        RowImoNumber, RowName, RowCallSign, RowShipType, RowCargoType, RowLength, RowWidth, RowGpsXOffset,
        RowGpsYOffset, RowEta, RowDestination, RowMaxDraft, RowBearing, RowDist, RowCpa, RowTcpa, RowCount
    };

    explicit TargetInfoListCtrl(QWidget* parent = nullptr, unsigned style = 0);

    // The two columns and the captions of the 25 rows.
    void initRows();
    // Column 1 of the row's item; a row that has none yet is appended with its caption.
    void setRowValue(int rowId, const std::string& text);
    std::string getRowCaption(int rowId) const;
    // For the window's readers: the value of a row ("" when it has none), the row ids top down.
    std::string rowValue(int rowId) const;
    std::vector<int> rowIds() const;

private:
    std::map<int, std::string> m_captions;
};

class TargetInfoDlg : public zelvo::platform::Dialog, public ARPAObserver {
public:
    static constexpr int IDD = 292;
    static constexpr int IDC_LIST = 1483;
    static constexpr int IDC_SEND = 1624;
    static constexpr char PlacementKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\TargetInfo View";
    static const zelvo::platform::DialogResource& dialogTemplate();

    // kernel and instrument may be null; neither is owned.
    TargetInfoDlg(int targetId, TargetWindowsKernel* kernel, Arpa* instrument, QWidget* parent = nullptr);
    // Leaves the instrument.
    ~TargetInfoDlg() override;

    void targetUpdated(ArpaTarget* target) override;
    void targetLost(ArpaTarget* target) override;

    int getTargetId() const { return m_targetId; }
    bool isAisTarget() const { return m_aisTarget; }
    const std::string& lastMessage() const { return m_lastMessage; }
    TargetInfoListCtrl* list() const;

    // "Send Text Message".
    void OnSendTextMessage();
    // The window became active or inactive: the target is framed on the chart while active.
    void OnActivate(bool active);
    // The close box: the kernel forgets the window, which deletes itself.
    void OnClose();

protected:
    bool onInitDialog() override;
    void onOK() override {}
    void onCancel() override { OnClose(); }
    bool onPreTranslateKey(QWidget* target, QKeyEvent& event) override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void onDestroy() override;

private:
    void showRadarRows(const ArpaTarget& target, const std::string& cpa, const std::string& tcpa, std::string& caption);
    void showAisRows(const ArpaTarget& target, const std::string& cpa, const std::string& tcpa, std::string& caption);
    void layout();

    int m_targetId;
    TargetWindowsKernel* m_kernel;
    Arpa* m_instrument;
    bool m_aisTarget = false;
    std::string m_lastMessage;
    std::unique_ptr<WindowActivation> m_activation;
};
