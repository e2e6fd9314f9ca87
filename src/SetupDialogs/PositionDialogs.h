#pragma once
// The dialogs about positions: one latitude and longitude entered by hand, the
// own-ship position filter, the position log, and a UTM zone.
#include "Vector2D/GeoPos.h"
#include "ZelvoDialog/LatLonEdit.h"
#include "platform/dialogs/Dialog.h"

#include <filesystem>
#include <string>

class PositionInputDialog : public zelvo::platform::Dialog, public LatLonEditHost {
public:
    static constexpr int IDD = 216;
    static constexpr int IDC_LAT = 1097, IDC_LON = 1098, IDC_LAT_STATIC = 1470, IDC_LON_STATIC = 1471;
    static constexpr char PlacementKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Position Input View";
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit PositionInputDialog(QWidget* parent = nullptr);

    void setPosition(const GeoPos& position) { m_position = position; }
    const GeoPos& getPosition() const { return m_position; }

    // The caret passed the last digit of one edit: on to the other.
    void lastDigitEntered(LatLonEdit* edit) override;

protected:
    bool onInitDialog() override;
    // Refused, with a box, until both texts are positions within range.
    void onOK() override;
    void onDestroy() override;

private:
    GeoPos m_position;
};

class PositionFilter : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 351;
    static constexpr int IDC_BUFFER_STATIC = 1612, IDC_BUFFER = 1613, IDC_BUFFER_SPIN = 1614, IDC_DISTANCE = 1615,
                         IDC_DISTANCE_SPIN = 1616, IDC_DISTANCE_STATIC = 1617;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit PositionFilter(QWidget* parent = nullptr);

protected:
    bool onInitDialog() override;
    // A field that is no whole number within its range leaves its setting.
    void onOK() override;
};

class PositionLoggerSetupDlg : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 348;
    static constexpr int IDC_FILE = 1598, IDC_BROWSE = 1599, IDC_INTERVAL = 1600, IDC_INTERVAL_SPIN = 1602,
                         IDC_FILE_STATIC = 1603, IDC_INTERVAL_STATIC = 1604, IDC_MINUTES_STATIC = 1605,
                         IDC_ACTIVE = 1530;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit PositionLoggerSetupDlg(QWidget* parent = nullptr);

    void OnBrowse();

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    std::string m_file;
};

// Where the position log is written: the stored path; a name without a folder
// (as older settings hold it) lies in the program folder.
std::filesystem::path positionLogFile(const std::string& stored);

class SelectUTMDlg : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 296;
    static constexpr int IDC_ZONE = 1512, IDC_LETTER = 1513;
    static const zelvo::platform::DialogResource& dialogTemplate();

    SelectUTMDlg(int zone, char letter, QWidget* parent = nullptr);

    int zone;
    char letter;

protected:
    bool onInitDialog() override;
    void onOK() override;
};
