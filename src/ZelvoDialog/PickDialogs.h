#pragma once
// Three small modal dialogs the rest of the program fills, runs and reads back:
// ComboBoxDialog picks one item of a list, MultiLineEditDialog shows or edits a
// text (optionally closing itself after a time), MultiSelectDialog picks several
// items. The output fields follow the user's choices while the dialog runs; after
// Cancel they may hold a partial choice.
#include "ZelvoDialog/CResizingDialog.h"

#include <string>
#include <vector>

class ComboBoxDialog : public CResizingDialog {
public:
    static constexpr int IDD = 278;
    static constexpr int IDC_COMBO = 1323;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit ComboBoxDialog(QWidget* parent = nullptr);

    std::string title = "Select an item";
    std::string prompt = "Select one of the items:";
    std::vector<std::string> items;
    // In: the item to preselect when no index is given (the first item beginning
    // with it, ignoring case). Out: the chosen item's text.
    std::string selectedText;
    // In: the position to preselect. Out: the chosen position, -1 for none.
    int selectedIndex = -1;

protected:
    bool onInitDialog() override;
};

class MultiLineEditDialog : public CResizingDialog {
public:
    static constexpr int IDD = 276;
    static constexpr int IDC_PROMPT = 1317;
    static constexpr int IDC_TEXT = 1318;
    static constexpr int IDC_COUNTER = 1625;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit MultiLineEditDialog(QWidget* parent = nullptr);

    // With a timeout above 0 the dialog closes itself (Cancel) after that many
    // milliseconds, and it has no Cancel button.
    void setAutoCloseTimeout(int milliseconds) { autoCloseTimeout = milliseconds; }

    bool readOnly = true;
    int textLimit = 0;  // 0: the edit's own maximum
    bool showCounter = false;
    // UTF-8; empty accepts every character. Others are dropped as they come.
    std::string acceptedChars;
    std::string title;
    std::string prompt;
    std::string text;
    int autoCloseTimeout = -1;

protected:
    bool onInitDialog() override;
    void onTimer(int id) override;

private:
    void onTextChanged();
};

class MultiSelectDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 235;
    static constexpr int IDC_PROMPT = 1158;
    static constexpr int IDC_LIST = 1157;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit MultiSelectDialog(QWidget* parent = nullptr);

    std::string title;
    std::string prompt;
    std::vector<std::string> items;
    // Out: the texts of the selected items, top to bottom.
    std::vector<std::string> selected;

protected:
    bool onInitDialog() override;
    // OK is enabled exactly while something is selected.
    void onKickIdle() override;
};
