#pragma once
// Picks a geodetic datum from the datum table: the system datum (with the choice
// of showing positions as UTM), the GPS input's datum and the datum of imported
// files. Preselect with setDatum, run modally, read getDatum after OK.
#include "Vector2D/Datum.h"
#include "platform/dialogs/Dialog.h"

class DatumDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 203;
    static constexpr int IDC_DATUMS = 1078;
    static constexpr int IDC_UTM = 1530;
    static const zelvo::platform::DialogResource& dialogTemplate();

    // utm: offer the "UTM System" choice (the kernel setting "Show Positions as UTM").
    DatumDialog(bool utm, QWidget* parent = nullptr);

    void setDatum(const Datum& datum) { m_datum = datum; }
    // A caption of the owner's in place of the plain datum caption.
    void setTitle(const std::string& title) { m_title = title; }
    Datum getDatum() const { return m_datum; }

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    void selectionChanged();
    void utmClicked();

    bool m_utm;
    Datum m_datum;
    std::string m_title;
};
