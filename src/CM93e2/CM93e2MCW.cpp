/*
 * Builds the chart library for the window in a loop: read the three folders from the settings,
 * construct the library, set up its engine. A failure the navigator wants to fix stores the
 * library's folders and starts over; success or No hands the library to the window and ends the
 * loop.
 */
#include "CM93e2/CM93e2MCW.h"

#include "CM93e2/CM93e2PresLib.h"
#include "Registry/SettingsPaths.h"
#include "platform/MessageBox.h"

using namespace zelvo::platform;

CM93e2MCW::CM93e2MCW(std::string registryKey, QWidget* parent) : MCW(std::move(registryKey), parent) {}

void CM93e2MCW::createPresLib(PresLibHost* kernel, int screenWidthMm, int screenHeightMm) {
    for (;;) {
        std::string system;
        std::string maps;
        std::string attr;
        getCm93SystemPath(system);
        getCm93MapsPath(maps);
        getCm93AttrPath(attr);
        auto library = std::make_unique<CM93e2PresLib>(getRegistryKey(), kernel, system, maps, attr, screenWidthMm,
                                                       screenHeightMm);
        const int code = library->createViewer();
        if (code != 0) {
            const std::string question =
                "Initialization of the CM93e2Viewer failed!\nDo you want to try to fix the problems?\n\n" +
                cm93ErrorCodeName(code);
            if (messageBox(question, "error", MB_YESNO | MB_DEFBUTTON2 | MB_ICONERROR | MB_SYSTEMMODAL) == IDYES) {
                library->showInitError(code);
                setCm93SystemPath(library->getSystemPath());
                setCm93MapsPath(library->getMapsPath());
                setCm93AttrPath(library->getAttrPath());
                // The failed library is destroyed here, and the next pass reads back the folders
                // just stored, so the settings carry the repair.
                continue;
            }
        }
        setPresLib(std::move(library));
        return;
    }
}
