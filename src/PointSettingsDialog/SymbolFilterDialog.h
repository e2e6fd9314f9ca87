#pragma once
// The editor of one symbol filter's rules: a list of "from symbol -> to symbol"
// pictures with their colour boxes, and buttons to add, change and remove rules.
// The caller reads the filter from its file, hands it over, and writes the
// edited filter back after OK.
#include "FastPlot/SymbolFilter.h"
#include "platform/dialogs/Dialog.h"

#include <cstdint>
#include <string>

class SymbolFilterDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 233;
    static constexpr int IDC_NAME_LABEL = 1409;
    static constexpr int IDC_NAME = 1151;
    static constexpr int IDC_FROM_LABEL = 1443;
    static constexpr int IDC_TO_LABEL = 1444;
    static constexpr int IDC_LIST = 1143;
    static constexpr int IDC_ADD = 1146;
    static constexpr int IDC_EDIT = 1147;
    static constexpr int IDC_REMOVE = 1148;
    static constexpr int IDC_REMOVE_ALL = 1152;
    static constexpr int ItemHeight = 33;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit SymbolFilterDialog(const std::string& name, QWidget* parent = nullptr);

    void setFilter(const SymbolFilter& filter) { m_filter = filter; }
    const SymbolFilter& getFilter() const { return m_filter; }

protected:
    bool onInitDialog() override;
    void onKickIdle() override;
    void onDrawItem(zelvo::platform::DrawItemInfo& info) override;

private:
    void fillList();
    void refresh();
    // The from symbol of the selected item; -1 without a selection.
    int selectedSymbol() const;
    // Runs the rule dialog on `start` and stores its rule in place of `replaced`
    // (-1: none). A rule of another symbol that the new one would take the place
    // of goes only when the user agrees.
    void editRule(const SymbolFilterRule& start, int replaced);
    void onAdd();
    void onEdit();
    void onRemove();
    void onRemoveAll();
    void drawRule(zelvo::platform::DrawItemInfo& info);

    std::string m_name;
    SymbolFilter m_filter;
};
