#pragma once
// A small modeless dialog through which the navigator places a point or a line
// vertex by typing its latitude and longitude in a chosen datum. The set button
// hands the position to the host (the edit manager), which converts it to WGS 84
// and replays it as a mouse move and a click. In point mode the dialog also
// offers, behind a more/less button, the text, the text-only switch and the note
// of the next point; these act at once on the next-point attributes and stay
// when the dialog closes. Escape does not close it; its close box does.
#include "Vector2D/Datum.h"
#include "Vector2D/GeoPos.h"
#include "ZelvoDialog/LatLonEdit.h"
#include "ZelvoDialog/ZelvoDialog.h"

#include <string>

class ManuelPosDialog;

class ManuelPosDialogHost {
public:
    virtual ~ManuelPosDialogHost() = default;
    // The dialog is closing: forget it.
    virtual void manuelPosDialogDestroyed(ManuelPosDialog* dialog) = 0;
    // The user asked to use the position shown in the dialog.
    virtual bool manuelPosSet(ManuelPosDialog* dialog) = 0;
};

class ManuelPosDialog : public ZelvoDialog, public LatLonEditHost {
public:
    static constexpr int IDD = 251;
    static constexpr int IDC_LAT = 1260, IDC_LON = 1261, IDC_DATUM = 1263, IDC_SET = 1262, IDC_SYSTEM_DATUM = 1267,
                         IDC_MORE = 1376, IDC_IS_TEXT = 1383, IDC_TEXT_ONLY = 1382, IDC_TEXT_LABEL = 1379,
                         IDC_TEXT = 1377, IDC_NOTE_LABEL = 1380, IDC_NOTE = 1378;
    static constexpr const char* RegistryKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\Manuel Position Dialog";
    enum Mode { LineMode = 0, PointMode = 1 };
    static const zelvo::platform::DialogResource& dialogTemplate();

    ManuelPosDialog(ManuelPosDialogHost* host, int mode, QWidget* parent = nullptr);

    void setCaption(const std::string& text);
    void setSetButtonText(const std::string& text);
    // Shown as it is: no datum conversion.
    void setPosition(const GeoPos& newPosition);
    Datum getDatum() const { return datum; }
    // Shows the next-point attributes as they are stored now (point mode),
    // changing none of them.
    void reloadPointAttributes();
    void lastDigitEntered(LatLonEdit* edit) override;

    int getMode() const { return dialogMode; }
    bool getShowMore() const { return showMore; }

    // The typed position, in the dialog's datum.
    GeoPos position;

protected:
    bool onInitDialog() override;
    void onOK() override;
    // The close box: the dialog ends (hidden) and its host forgets it.
    void onCancel() override;
    void onDestroy() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    bool onPreTranslateKey(QWidget* target, QKeyEvent& event) override;

private:
    void showPosition();
    void fillDatumList();
    void selectDatum();
    void applyShowMore(bool show);
    void applyTextOptions();
    void loadPointAttributes(bool textActive, bool symbolActive);
    void applySizeLimits();
    int fixedHeight() const;
    void positionTextChanged(int id);
    void datumSelected();
    // Tells the host and writes the settings; once per dialog.
    void closing();

    int dialogMode;
    bool showMore = false;
    bool skipFirstSize = true;
    bool skipFirstMinMax = true;
    int createdWidth = 0;
    int createdHeight = 0;
    ManuelPosDialogHost* host;
    std::string caption;
    std::string setButtonText;
    Datum datum;
    bool closed = false;
};
