#pragma once
// The symbol filters: ManageSymbolFiltersDialog lists the filter files, creates,
// edits (in SymbolFilterDialog) and deletes filters and runs one on chosen user maps; ModifySymbolFilterEntryDialog
// edits one rule (from symbol and colour condition, to symbol and colour change).
#include "platform/dialogs/Dialog.h"

#include <cstdint>
#include <string>
#include <vector>

// What the filter dialogs need of the kernel that opens them.
class SymbolFilterKernel {
public:
    virtual ~SymbolFilterKernel() = default;
    // Rebuilds and repaints every chart object.
    virtual void forceRepaintOfAllObjects() = 0;
    // Invalidates the chart window.
    virtual void updateViews() = 0;
};

// The folder of the filter files, "SymbolFilters/" in the program folder.
std::string symbolFilterFolder();
// A name that can be a filter file of that folder: not empty, without "/", "\",
// ".." and control characters.
bool isValidSymbolFilterName(const std::string& name);

class ManageSymbolFiltersDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 234;
    static constexpr int IDC_LIST_LABEL = 1442;
    static constexpr int IDC_LIST = 1152;
    static constexpr int IDC_EDIT = 1153;
    static constexpr int IDC_DELETE = 1154;
    static constexpr int IDC_NEW = 1155;
    static constexpr int IDC_RUN = 1156;
    static const zelvo::platform::DialogResource& dialogTemplate();

    ManageSymbolFiltersDialog(SymbolFilterKernel& kernel, QWidget* parent = nullptr);

    // The filter names of the folder, as the list shows them.
    static std::vector<std::string> filterNames();

protected:
    bool onInitDialog() override;
    void onKickIdle() override;

private:
    void fillList();
    std::string selectedName() const;
    void onEdit();
    void onNew();
    void onDelete();
    void onRun();

    SymbolFilterKernel& m_kernel;
};

class ModifySymbolFilterEntryDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 283;
    static constexpr int IDC_FROM_PREVIEW = 1149;
    static constexpr int IDC_FROM_SYMBOL = 1144;
    static constexpr int IDC_FROM_ANY = 1333;
    static constexpr int IDC_FROM_DOS = 1334;
    static constexpr int IDC_FROM_RGB = 1335;
    static constexpr int IDC_FROM_COLOR = 1153;
    static constexpr int IDC_TO_PREVIEW = 1150;
    static constexpr int IDC_TO_SYMBOL = 1145;
    static constexpr int IDC_TO_ANY = 1339;
    static constexpr int IDC_TO_DOS = 1340;
    static constexpr int IDC_TO_RGB = 1338;
    static constexpr int IDC_TO_COLOR = 1154;
    static const zelvo::platform::DialogResource& dialogTemplate();

    ModifySymbolFilterEntryDialog(int fromSymbol, int fromColorKind, std::uint32_t fromColor, int toSymbol,
                                  int toColorKind, std::uint32_t toColor, QWidget* parent = nullptr);

    // The rule's values; read them after OK.
    int fromSymbol;
    int fromColorKind;
    std::uint32_t fromColor;
    int toSymbol;
    int toColorKind;
    std::uint32_t toColor;

protected:
    bool onInitDialog() override;
    void onKickIdle() override;
    void onDrawItem(zelvo::platform::DrawItemInfo& info) override;

private:
    void setKind(bool from, int kind);
    void chooseColor(bool from);
    void chooseSymbol(bool from);
    void repaint();
};
