#pragma once
// The two dialogs of the user-map import: ImportMapDialog lists the user-map
// folders and the importable plot files of one folder with their kind and size
// and hands the chosen full paths on; ImportXYZFileFormatTypeDlg asks for the
// column layout of XYZ depth files.
#include "ZelvoDialog/CResizingDialog.h"

#include <string>
#include <vector>

class ImportMapDialog : public CResizingDialog {
public:
    static constexpr int IDD = 287;
    static constexpr int IDC_FOLDER = 1361;
    static constexpr int IDC_BROWSE = 1362;
    static constexpr int IDC_LIST = 1360;
    static const zelvo::platform::DialogResource& dialogTemplate();

    // One importable thing of the folder.
    struct Entry {
        std::string path;
        int kind = 0;
    };
    // The kind text of a code ("<UNKNOWN>" for others).
    static std::string kindText(int kind);
    // The entries of a folder, in the order the list shows them.
    static std::vector<Entry> findEntries(const std::string& folder);
    // The name and size texts of an entry's row.
    static std::string nameText(const Entry& entry);
    static std::string sizeText(const Entry& entry);

    explicit ImportMapDialog(QWidget* parent = nullptr);

    // In: the folder to show (with its trailing separator); out: the one shown last.
    std::string folder;
    // Out (after OK): the full paths of the chosen entries, top to bottom.
    std::vector<std::string> result;
    const std::vector<Entry>& entries() const { return m_entries; }

protected:
    bool onInitDialog() override;
    void onKickIdle() override;
    void onOK() override;

private:
    void fillList();
    void onBrowse();

    std::vector<Entry> m_entries;
};

class ImportXYZFileFormatTypeDlg : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 331;
    static constexpr int IDC_TITLE = 1564;
    static constexpr int IDC_UTM = 1562;
    static constexpr int IDC_POSITION = 1563;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit ImportXYZFileFormatTypeDlg(QWidget* parent = nullptr);

    // Out (after OK): which layout was chosen.
    bool utmChosen = false;
    bool positionChosen = false;

protected:
    bool onInitDialog() override;
    void onOK() override;
};
