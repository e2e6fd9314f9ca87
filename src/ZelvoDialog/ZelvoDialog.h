#pragma once
// The base of the program's dialogs: a dialog that can embed reusable child
// dialogs (ZelvoSubDialog) on placeholder controls of its own template and owns
// them for its whole life, not only its window's: their fields stay readable
// after a modal run.
#include "platform/dialogs/Dialog.h"

#include <memory>
#include <utility>
#include <vector>

class ZelvoSubDialog;

class ZelvoDialog : public zelvo::platform::Dialog {
public:
    explicit ZelvoDialog(const zelvo::platform::DialogResource& dialogTemplate, QWidget* parent = nullptr);
    ~ZelvoDialog() override;

    // Creates the sub-dialog's window inside this dialog on the placeholder's
    // rectangle, in the placeholder's place in the tab order, hides the
    // placeholder and takes the sub-dialog over (subDialog is then empty). The
    // caller shows it. Without such a placeholder nothing happens and the object
    // stays the caller's (false).
    bool embedSubDialog(std::unique_ptr<ZelvoSubDialog>& subDialog, int placeholderId);
    // The first sub-dialog embedded on the placeholder, or null.
    ZelvoSubDialog* findSubDialog(int placeholderId) const;
    template <class T> T* findSubDialogAs(int placeholderId) const {
        return dynamic_cast<T*>(findSubDialog(placeholderId));
    }

protected:
    bool onInitDialog() override;

private:
    std::vector<std::pair<int, std::unique_ptr<ZelvoSubDialog>>> m_subDialogs;
};
