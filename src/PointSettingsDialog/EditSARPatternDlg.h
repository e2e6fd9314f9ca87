#pragma once
// The modeless dialog of the expanding-square search pattern: datum, approach
// course, track spacing and loops. Apply hands the values to the kernel, which
// replaces the active pattern; closing tells the kernel and deletes the dialog
// once its handler has returned.
#include "Vector2D/GeoPos.h"
#include "ZelvoDialog/LatLonEdit.h"
#include "ZelvoDialog/ZelvoDialog.h"

class EditSARPatternDlg;
class SARExpandingSquare;

// What the search pattern dialog needs of the kernel.
class SARPatternKernel {
public:
    virtual ~SARPatternKernel() = default;
    // Replaces the active pattern by a new expanding square of these values.
    virtual void activateSARExpandingSquare(const GeoPos& datum, double approachCourse, double trackSpacing,
                                            int loops) = 0;
    // The dialog closes itself: forget it and clear the pattern's edit mark.
    virtual void editSARPatternDlgCloses(EditSARPatternDlg* dialog) = 0;
};

class EditSARPatternDlg : public ZelvoDialog, public LatLonEditHost {
public:
    static constexpr int IDD = 357;
    static constexpr int IDC_LAT = 1097;
    static constexpr int IDC_LON = 1098;
    static constexpr int IDC_COURSE = 1658;
    static constexpr int IDC_SPACING = 1659;
    static constexpr int IDC_LOOPS = 1660;
    static constexpr int IDC_APPLY = 1661;
    static constexpr int IDC_CLOSE = 1224;
    static constexpr const char* RegistryKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\SAR Pattern Edit";
    static const zelvo::platform::DialogResource& dialogTemplate();

    EditSARPatternDlg(QWidget* parent, SARPatternKernel& kernel);

    void setSARPattern(const SARExpandingSquare& pattern);
    void lastDigitEntered(LatLonEdit* edit) override;

    const GeoPos& getDatum() const { return m_datum; }
    double getApproachCourse() const { return m_approachCourse; }
    double getTrackSpacing() const { return m_trackSpacing; }
    int getLoops() const { return m_loops; }

protected:
    bool onInitDialog() override;
    void onCancel() override;
    void onDestroy() override;

private:
    void updateControls();
    void apply();
    void close();

    SARPatternKernel& m_kernel;
    GeoPos m_datum;
    double m_approachCourse = 0.0;
    double m_trackSpacing = 1.0;
    int m_loops = 2;
};
