#pragma once
// The look of user lines: pen, closed or open, and the fill of a closed line.
// Opened for one stored line (with the information section below, which shows
// the line's map and type and edits its depth and note), for the defaults of new
// lines, and for all lines of an area (apply boxes, three-state close box). The
// dialog writes nothing to the store: the caller reads the fields after OK.
#include "Vector2D/UserLineAttributes.h"
#include "Vector2D/UserLineBrushAttributes.h"
#include "ZelvoDialog/PenSettingsSubDlg.h"
#include "ZelvoDialog/ZelvoSubDialog.h"

#include <cstdint>
#include <memory>
#include <string>

class FastLine;
class MCW;

class UserPolyLineInfoDialog : public ZelvoSubDialog {
public:
    static constexpr int IDD = 245;
    static constexpr int IDC_MAP_LABEL = 1425, IDC_MAP = 1221, IDC_TYPE_LABEL = 1438, IDC_TYPE = 1222,
                         IDC_DEPTH_LABEL = 1439, IDC_DEPTH_ACTIVE = 1231, IDC_DEPTH = 1230, IDC_DEPTH_UNIT = 1440,
                         IDC_NOTE_LABEL = 1427, IDC_NOTE = 1223;
    static const zelvo::platform::DialogResource& dialogTemplate();

    // window may be null; its selection marks are cleared when the section goes.
    explicit UserPolyLineInfoDialog(MCW* chartWindow, QWidget* parent = nullptr);
    ~UserPolyLineInfoDialog() override;

    void setLine(const FastLine& line, const std::string& mapName);
    std::string getNoteText() const { return itemText(IDC_NOTE); }
    std::string getDepthText() const { return itemText(IDC_DEPTH); }
    bool isDepthActive() const { return buttonCheck(IDC_DEPTH_ACTIVE) == 1; }

protected:
    bool onInitDialog() override;

private:
    void depthLeft();

    MCW* chartWindow;
    std::unique_ptr<FastLine> line;
};

class LineSettingsDialog : public ZelvoDialog, public PenSettingsDialogHost {
public:
    static constexpr int IDD = 163;
    static constexpr int IDC_PEN = 1106, IDC_CLOSE_LINE = 1055, IDC_IS_TRACK = 1068, IDC_BRUSH = 1107,
                         IDC_INFO = 1108;
    static constexpr const char* PlacementKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\Line Settings Dialog";
    // Where the defaults of new lines live; area edits start from them too.
    static constexpr const char* UserLineSettingsKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\user line settings";
    static const zelvo::platform::DialogResource& dialogTemplate();

    LineSettingsDialog(bool noInfoSection, std::int32_t lineId, int pointIndex, std::string mapName,
                       MCW* chartWindow, bool applyBoxesEnabled, QWidget* parent = nullptr);

    void setCloseLine(int value) { closeLine = value; }
    // Missing values keep what the fields hold.
    void readFromRegistry(const std::string& key);
    bool writeToRegistry(const std::string& key) const;

    void penColorChanged() override;

    MCW* chartWindow;
    bool noInfoSection;
    bool applyBoxesEnabled;
    UserLineAttributes lineAttributes;
    int applyWidth = 2;
    int applyStyle = 2;
    int applyColor = 2;
    // 0 open, 1 closed, 2 leave unchanged.
    int closeLine = 0;
    bool closeLineThreeState = false;
    UserLineBrushAttributes brushAttributes;
    std::string mapName;
    std::int32_t lineId;
    int pointIndex;
    std::string noteText;
    std::string depthText;
    bool depthActive = false;

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onDestroy() override;

private:
    void closeLineClicked();
    void enableFill();
};
