// Editors in the real chart window: the window lists them while they live and
// forgets them when it goes first.
#include "FastPlotEditor/EditorWindow.h"
#include "FastPlotEditor/FastPointEditor.h"
#include "MDIChildWnd/MCW.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Ties editor and chart window lifetimes together from both ends: an editor joins the window's
// list when built and leaves it when destroyed, and a window destroyed first clears the editor's
// pointer to it.
bool listed(const MCW& window, const FastPlotEditor* editor) {
    const auto& editors = window.getFastPlotEditors();
    return std::find(editors.begin(), editors.end(), editor) != editors.end();
}

TEST(EditorWindowTest, TheChartWindowListsAnEditorWhileItLives) {
    MCW window("SOFTWARE\\Zelvo\\Zelvo-C III\\MCW test");
    MCWEditorWindow face(window);
    auto editor = std::make_unique<FastPointEditor>(nullptr, nullptr, "Kort", &face, 0);
    EXPECT_TRUE(listed(window, editor.get()));
    // The address is kept only for comparing with the list; after the reset it must not be
    // dereferenced.
    const FastPlotEditor* gone = editor.get();
    editor.reset();
    EXPECT_FALSE(listed(window, gone));
}

TEST(EditorWindowTest, AnEditorOutlivingItsWindowLeavesItAlone) {
    auto window = std::make_unique<MCW>("SOFTWARE\\Zelvo\\Zelvo-C III\\MCW test");
    MCWEditorWindow face(*window);
    FastPointEditor editor(nullptr, nullptr, "Kort", &face, 0);
    // The editor is still alive here, and its destructor later runs without a chart window.
    window.reset();
    EXPECT_EQ(editor.getChartWindow(), nullptr);
}

} // namespace
