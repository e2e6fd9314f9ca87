/*
 * Ties an editor's lifetime to its chart window: attached on construction, detached on
 * destruction, and skipped when there is no window.
 */
#include "FastPlotEditor/FastPlotEditorBase.h"

#include "FastPlotEditor/EditorWindow.h"

FastPlotEditorBase::FastPlotEditorBase(FastPlotEditManager* editManager, std::string mapName, EditorWindow* window)
    : editManager(editManager), chartWindow(window), mapName(std::move(mapName)) {
    if (chartWindow != nullptr) chartWindow->attachFastPlotEditor(this);
}

FastPlotEditorBase::~FastPlotEditorBase() {
    // Null after forgetMCW, so a forgotten window is not called here.
    if (chartWindow != nullptr) chartWindow->detachFastPlotEditor(this);
}

std::string alignedLogLabel(const std::string& label, std::size_t width) {
    return label.size() < width ? std::string(width - label.size(), ' ') + label : label;
}
