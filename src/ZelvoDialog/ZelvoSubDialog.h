#pragma once
// A reusable piece of a dialog, embedded by a host ZelvoDialog on a placeholder.
// Its template is a child template (DialogStyle::Child), created hidden; Enter
// and Escape inside it neither end nor hide it.
#include "ZelvoDialog/ZelvoDialog.h"

class ZelvoSubDialog : public ZelvoDialog {
public:
    explicit ZelvoSubDialog(const zelvo::platform::DialogResource& dialogTemplate, QWidget* parent = nullptr);

protected:
    // With a child template: true. Otherwise the "NOT a child" box and false.
    bool onInitDialog() override;
    void onOK() override;
    void onCancel() override;
};
