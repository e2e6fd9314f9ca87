/*
 * Ties an up-down control to its edit and writes the value to the edit separately, even if the
 * up-down control is not found.
 */
#include "SetupDialogs/UpDownFields.h"

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/UpDownControl.h"

void setUpDown(zelvo::platform::Dialog& dialog, int spinId, int editId, int lower, int upper, int pos) {
    if (auto* spin = dialog.itemAs<zelvo::platform::UpDownControl>(spinId)) {
        spin->setBuddy(dialog.item(editId));
        spin->setRange(lower, upper);
        spin->setPos(pos);
    }
    dialog.setItemInt(editId, pos);
}
