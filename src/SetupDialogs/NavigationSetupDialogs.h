#pragma once
// Small setup and entry dialogs of the kernel's commands: the line to one of the
// four destinations, the event-mark symbol and colour, course and speed entered
// by hand, and which logical mouse button each physical button acts as.
#include "ZelvoDialog/ZelvoDialog.h"
#include "platform/WinTypes.h"

#include <cstdint>

class DestinationSetupDialog : public ZelvoDialog {
public:
    static constexpr int IDD = 268;
    static constexpr int IDC_GROUP = 1421, IDC_SHOW_LINE = 1138, IDC_PEN = 1139;
    static const zelvo::platform::DialogResource& dialogTemplate();

    // number: 1..4.
    explicit DestinationSetupDialog(int number, QWidget* parent = nullptr);
    int destinationNumber() const { return m_number; }

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    int m_number;
};

class EventMarkSetupDlg : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 263;
    static constexpr int IDC_SYMBOL = 1241, IDC_COLOR = 1242;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit EventMarkSetupDlg(QWidget* parent = nullptr);

    std::uint8_t symbol = 35;
    COLORREF color = zelvo::platform::RGB(255, 0, 0);

    // The symbol chooser (the point offset dialog in its symbol-only mode).
    void OnSymbol();
    void OnColor();

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onDrawItem(zelvo::platform::DrawItemInfo& info) override;
};

class CourseSpeedInputDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 217;
    static constexpr int IDC_COURSE_STATIC = 1419, IDC_COURSE = 1099, IDC_SPEED_STATIC = 1420, IDC_SPEED = 1100;
    static constexpr char PlacementKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\CourseSpeed Input View";
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit CourseSpeedInputDialog(QWidget* parent = nullptr);

    // Degrees and knots; set before the run, read after IDOK.
    double course = 0.0;
    double speed = 0.0;

protected:
    bool onInitDialog() override;
    // Refused, with a box, until the course is a number of 0..360 and the speed
    // a number of 0 or more: a manual entry is stamped as fresh, so it must be real.
    void onOK() override;
    void onDestroy() override;
};

class MouseMappingDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 218;
    static constexpr int IDC_LEFT = 1101, IDC_MIDDLE = 1102, IDC_RIGHT = 1103, IDC_BUTTON_GROUP = 1735,
                         IDC_LEFT_STATIC = 1445, IDC_MIDDLE_STATIC = 1446, IDC_RIGHT_STATIC = 1447,
                         IDC_WHEEL_GROUP = 1736, IDC_ZOOM_AT_MOUSE = 1530, IDC_INVERSE_ZOOM = 1681;
    static constexpr char PlacementKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Mouse Button Mappings Dialog";
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit MouseMappingDialog(QWidget* parent = nullptr);

    // The logical button (0 left, 1 middle, 2 right) of each physical button.
    int leftButton = 0;
    int middleButton = 2;
    int rightButton = 1;
    bool wheelZoomAtMouse;
    bool wheelInverseZoom;

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onDestroy() override;
};
