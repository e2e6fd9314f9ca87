#pragma once
// Modeless windows that close themselves (target lists, information and alarm
// windows, the tides dialog) are deleted once the event loop runs again, after
// the handler that closed them has returned.
namespace zelvo::platform {
class Dialog;
}

// Destroys the dialog's window now and deletes the object from the event loop.
// Without an event loop (no application object) it is deleted at once.
void deleteDialogLater(zelvo::platform::Dialog* dialog);
