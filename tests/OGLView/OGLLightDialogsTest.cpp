/*
 * Runs the list of lighting models and the colour editor for one model, and compares what they
 * show with what OGLLightManager holds. A test fills the manager's table, opens a dialog with
 * runDialog and works it by control id inside the callback. Dialogs opened from there are answered
 * by the scripted actions, and message boxes by ScriptedMessageBoxes, both in the order given.
 * Dialogs and tests share the one manager, so results are looked up there, mostly after the dialog
 * has closed.
 */
#include "OGLView/OGLLightDialogs.h"

#include "OGLObject/OGLLightManager.h"
#include "OGLViewTestSupport.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/Controls.h"

#include <QSlider>

#include <gtest/gtest.h>

using namespace zelvo::test;
using namespace zelvo::platform;
using C = ChooseOGLLightning;
using L = OGLLightDialog;

namespace {

// Each model is a copy of the default one under another name. The manager is returned for
// convenience and stays owned by its class.
OGLLightManager* tableWith(std::initializer_list<const char*> names) {
    OGLLightManager* manager = OGLLightManager::getInstance();
    for (const char* name : names) {
        OGLLights model = OGLLightManager::createDefaultModel();
        model.name = name;
        manager->addModel(model);
    }
    return manager;
}

std::vector<std::string> listed(Dialog& dialog) {
    std::vector<std::string> names;
    QWidget* list = dialog.item(C::IDC_MODELS);
    for (int i = 0; i < lists::count(list); ++i) names.push_back(lists::itemText(list, i));
    return names;
}

// Gives an empty text when nothing is selected, which is what the comparisons with "" below mean.
std::string selectedText(Dialog& dialog, int id) {
    QWidget* list = dialog.item(id);
    const int selected = lists::curSel(list);
    return selected < 0 ? std::string() : lists::itemText(list, selected);
}

// An ASSERT in a helper leaves just the helper: with an unknown text no selection is made and no
// notification sent, and the calling test goes on with a failure noted.
void choose(Dialog& dialog, int id, const std::string& text) {
    QWidget* list = dialog.item(id);
    ASSERT_GE(lists::findStringExact(list, -1, text), 0) << text;
    lists::setCurSel(list, lists::findStringExact(list, -1, text));
    dialog.sendCommand(id, Notify::SelChange);
}

// Builds the answer to the name dialog that New opens. The name is captured by value because the
// action runs later, when the argument is gone.
ScriptedDialogs::Action typeName(const std::string& name) {
    return [name](Dialog& input) {
        EXPECT_EQ(input.templateId(), SimpleInputDialog::IDD);
        EXPECT_EQ(input.caption(), "Ny Belysnings Model");
        input.setItemText(SimpleInputDialog::IDC_VALUE, name);
        input.sendCommand(IDOK, Notify::Clicked);
    };
}

TEST(ChooseOGLLightningTest, NewRefusesATakenNameAndAddsAFreshOne) {
    tableWith({"Dag"});
    ScriptedMessageBoxes boxes;
    C dialog;
    runDialog(
        dialog,
        [&] {
            EXPECT_EQ(dialog.caption(), "Choose lighting");
            EXPECT_EQ(dialog.itemText(C::IDC_NEW), "New");
            // New opens a modal dialog, so this returns after the first scripted action has
            // entered "Dag" and the refusal has been shown. The second click uses up "Nat".
            dialog.sendCommand(C::IDC_NEW, Notify::Clicked);
            ASSERT_EQ(boxes.count(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, "A lighting model of this name exists already:\nDag");
            EXPECT_EQ(boxes.boxes()[0].caption, "Error");
            EXPECT_EQ(listed(dialog), std::vector<std::string>{"Dag"});

            dialog.sendCommand(C::IDC_NEW, Notify::Clicked);
            EXPECT_EQ(listed(dialog), (std::vector<std::string>{"Dag", "Nat"}));
            EXPECT_EQ(selectedText(dialog, C::IDC_MODELS), "") << "a new model is not selected";
            dialog.sendCommand(IDCANCEL, Notify::Clicked);
        },
        {typeName("Dag"), typeName("Nat")});
    const OGLLights* night = OGLLightManager::getInstance()->findModel("Nat");
    ASSERT_NE(night, nullptr);
    EXPECT_EQ(night->getLights().size(), 5u) << "the default model's lights";
}

TEST(ChooseOGLLightningTest, SelectingMakesTheCurrentModelAndClosingWritesTheFile) {
    tableWith({"Dag", "Nat"});
    C dialog;
    runDialog(dialog, [&] {
        EXPECT_EQ(selectedText(dialog, C::IDC_MODELS), "") << "no current model yet";
        choose(dialog, C::IDC_MODELS, "Nat");
        EXPECT_EQ(OGLLightManager::getInstance()->currentModelName, "Nat");
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    // Dropping the instance makes the next one read the light file, so the checks below see what
    // was written to disk. The dialog was closed with Cancel, which therefore still saves.
    OGLLightManager::destroyInstance();
    OGLLightManager* reread = OGLLightManager::getInstance();
    EXPECT_EQ(reread->currentModelName, "Nat");
    EXPECT_EQ(reread->getModels().size(), 2u);

    C again;
    runDialog(again, [&] {
        EXPECT_EQ(selectedText(again, C::IDC_MODELS), "Nat") << "the current model is selected";
        again.sendCommand(IDCANCEL, Notify::Clicked);
    });
}

TEST(ChooseOGLLightningTest, DeletingAsksAndKeepsTheCurrentName) {
    OGLLightManager* manager = tableWith({"Dag", "Nat"});
    manager->currentModelName = "Dag";
    // The answers are used up in order: the first Delete gets No, the second Yes.
    ScriptedMessageBoxes boxes{IDNO, IDYES};
    C dialog;
    runDialog(dialog, [&] {
        ASSERT_EQ(selectedText(dialog, C::IDC_MODELS), "Dag");
        dialog.sendCommand(C::IDC_DELETE, Notify::Clicked);
        EXPECT_EQ(listed(dialog), (std::vector<std::string>{"Dag", "Nat"})) << "No keeps it";
        dialog.sendCommand(C::IDC_DELETE, Notify::Clicked);
        EXPECT_EQ(listed(dialog), std::vector<std::string>{"Nat"});
        EXPECT_EQ(selectedText(dialog, C::IDC_MODELS), "");
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Do you want to delete the lighting model?\nDag");
    EXPECT_EQ(boxes.boxes()[0].caption, "Delete");
    // The second button is the default, so Enter pressed in haste does not delete.
    EXPECT_EQ(boxes.boxes()[0].type & MB_DEFBUTTON2, MB_DEFBUTTON2);
    // The current name outlives its model, so code that looks it up has to expect that the table
    // has no such entry.
    EXPECT_EQ(manager->currentModelName, "Dag");
    EXPECT_FALSE(manager->containsModel("Dag"));
}

TEST(ChooseOGLLightningTest, EditOpensTheLightDialogOnTheSelectedModel) {
    OGLLightManager* manager = tableWith({"Dag"});
    // Edit works on the selected entry, and the current name is what selects it when the dialog
    // opens.
    manager->currentModelName = "Dag";
    C dialog;
    runDialog(
        dialog,
        [&] {
            dialog.sendCommand(C::IDC_EDIT, Notify::Clicked);
            dialog.sendCommand(IDCANCEL, Notify::Clicked);
        },
        {[](Dialog& editor) {
            EXPECT_EQ(editor.templateId(), L::IDD);
            EXPECT_EQ(editor.itemText(L::IDC_NAME), "Dag");
            EXPECT_EQ(lists::count(editor.item(L::IDC_LIGHTS)), 5);
            editor.sendCommand(IDOK, Notify::Clicked);
        }});
}

// Works on a default model in which one light has been changed: its diffuse differs in each
// channel, so swapped channels show, and its specular has a value between whole percents and one
// above 1, so rounding and clamping show.
class OGLLightDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = OGLLightManager::createDefaultModel();
        model.name = "Dag";
        // A copy is changed and then exchanged for the original by removing and adding it, as the
        // light inside the model stays untouched by changes to the copy.
        OGLLight nord = model.getLights().at("Nord");
        nord.setDiffuse({0.25f, 0.5f, 0.75f, 1.0f});
        nord.setSpecular({0.333f, 1.5f, 0.0f, 1.0f});
        model.removeLight("Nord");
        model.addLight(nord);
        OGLLightManager::getInstance()->addModel(model);
    }
    // Looks the light up anew on each call, so it shows the table as it is now. The model "Dag"
    // has to exist, as the pointer is followed unchecked by the helper.
    const OGLLight& stored(const std::string& light) {
        return OGLLightManager::getInstance()->findModel("Dag")->getLights().at(light);
    }
    static std::vector<int> sliders(Dialog& d) {
        return {pos(d.item(L::IDC_RED)), pos(d.item(L::IDC_GREEN)), pos(d.item(L::IDC_BLUE))};
    }
    static std::vector<std::string> edits(Dialog& d) {
        return {d.itemText(L::IDC_RED_VALUE), d.itemText(L::IDC_GREEN_VALUE), d.itemText(L::IDC_BLUE_VALUE)};
    }
    static void moveSlider(Dialog& d, int id, int position) {
        // As the user drags it: the slider reports its new value.
        qobject_cast<QSlider*>(d.item(id))->setValue(position);
    }

    OGLLights model;
};

TEST_F(OGLLightDialogTest, ShowsTheChosenColourOfTheChosenLight) {
    L dialog(model);
    runDialog(dialog, [&] {
        // The enabled states are brought up to date when the dialog is idle, so the test has to
        // trigger that before asking for them.
        dialog.kickIdle();
        EXPECT_EQ(dialog.caption(), "Lighting");
        for (const int id : {L::IDC_PARAMS, L::IDC_ON, L::IDC_RED, L::IDC_GREEN, L::IDC_BLUE})
            EXPECT_FALSE(dialog.isItemEnabled(id)) << id << " before a light is chosen";
        std::vector<std::string> params;
        for (int i = 0; i < 3; ++i) params.push_back(lists::itemText(dialog.item(L::IDC_PARAMS), i));
        EXPECT_EQ(params, (std::vector<std::string>{"Ambient", "Diffuse", "Specular"}));

        choose(dialog, L::IDC_LIGHTS, "West");
        dialog.kickIdle();
        EXPECT_TRUE(dialog.isItemEnabled(L::IDC_RED));
        EXPECT_EQ(selectedText(dialog, L::IDC_PARAMS), "Ambient");
        // The sliders run upside down, position = 100 - percent: an ambient of 0.1 shows as 10 in
        // the edit field and 90 on the slider. Choosing a light has also chosen Ambient.
        EXPECT_EQ(sliders(dialog), (std::vector<int>{90, 90, 90}));
        EXPECT_EQ(edits(dialog), (std::vector<std::string>{"10", "10", "10"}));
        EXPECT_EQ(dialog.buttonCheck(L::IDC_ON), 1);
        choose(dialog, L::IDC_PARAMS, "Diffuse");
        EXPECT_EQ(sliders(dialog), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(edits(dialog), (std::vector<std::string>{"100", "100", "100"}));

        choose(dialog, L::IDC_LIGHTS, "Nord");
        choose(dialog, L::IDC_PARAMS, "Diffuse");
        EXPECT_EQ(sliders(dialog), (std::vector<int>{75, 50, 25}));
        EXPECT_EQ(edits(dialog), (std::vector<std::string>{"25", "50", "75"}));
        choose(dialog, L::IDC_PARAMS, "Specular");
        dialog.kickIdle();
        // 0.333 is shown as 33 percent, position 67; 1.5 is shown as the full 100, position 0; and
        // 0 is position 100.
        EXPECT_EQ(sliders(dialog), (std::vector<int>{67, 0, 100}));
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    // Showing and repainting wrote nothing back: no rounding, no clamping.
    EXPECT_EQ(stored("Nord").getSpecular(), (OGLLight::Values{0.333f, 1.5f, 0.0f, 1.0f}));
}

TEST_F(OGLLightDialogTest, MovingASliderOrClickingOnWritesIntoTheTable) {
    L dialog(model);
    runDialog(dialog, [&] {
        choose(dialog, L::IDC_LIGHTS, "West");
        // Position 40 means 60 percent, so green becomes 0.6 while red and blue keep 0.1.
        moveSlider(dialog, L::IDC_GREEN, 40);
        EXPECT_EQ(edits(dialog), (std::vector<std::string>{"10", "60", "10"}));
        // Setting the check mark by code tells the dialog nothing, so the click is sent
        // separately.
        dialog.setButtonCheck(L::IDC_ON, 0);
        dialog.sendCommand(L::IDC_ON, Notify::Clicked);

        choose(dialog, L::IDC_LIGHTS, "Nord");
        choose(dialog, L::IDC_PARAMS, "Specular");
        moveSlider(dialog, L::IDC_BLUE, 30);
        // Cancel takes nothing back: each change went into the table when it was made.
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    EXPECT_EQ(stored("West").getAmbient(), (OGLLight::Values{0.1f, 0.6f, 0.1f, 1.0f}));
    EXPECT_FALSE(stored("West").enabled);
    EXPECT_EQ(stored("West").getDiffuse(), (OGLLight::Values{1, 1, 1, 1})) << "the other colours stay";
    EXPECT_EQ(stored("Nord").getSpecular(), (OGLLight::Values{0.333f, 1.5f, 0.7f, 1.0f}))
        << "only the moved component changes";
    // The dialog's own model has to follow the table, or the two would disagree after an edit.
    EXPECT_EQ(dialog.getModel().getLights().at("West").getAmbient()[1], 0.6f);
}

} // namespace
