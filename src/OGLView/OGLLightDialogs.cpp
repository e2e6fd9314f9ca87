/*
 * Runs two dialogs that manage named sets of scene lights held by the OGLLightManager singleton:
 * one picks, creates, deletes and opens sets, the other edits the lights of one set. The picker
 * finds a set by the name shown in its list and makes the chosen one current. The editor works on
 * its own copy of the set and puts that copy back into the manager after each user change, so
 * edits take effect there before the editor closes. The picker writes the manager's file when it
 * closes, by either route. Both dialogs take most labels from the language manager once their
 * controls exist.
 */
#include "OGLView/OGLLightDialogs.h"

#include "Exceptions/Logger.h"
#include "LanguageManager/LanguageManager.h"
#include "OGLObject/OGLLightManager.h"
#include "Utility/StringUtility.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/MessageBox.h"

#include <QDialog>
#include <QSlider>

#include <cmath>

using namespace zelvo::platform;

namespace {

// The result of getInstance is dropped: the call is made only so that the singleton has been
// requested before the static lookup runs.
std::string text(const char* key) {
    LanguageManager::getInstance();
    return LanguageManager::getStr(key);
}

// Replaces the template's Danish texts by id. A control that is not listed keeps its template
// text, as the editor's OK, Cancel and "100 %" do.
void setTexts(Dialog& dialog, const char* titleKey, std::initializer_list<std::pair<int, const char*>> texts) {
    dialog.setCaption(text(titleKey));
    for (const auto& [id, key] : texts) dialog.setItemText(id, text(key));
}

// Ties one colour slider to the read-only field that shows its percentage and to its index in a
// light's colour values (0 red, 1 green, 2 blue). Set-up, display and editing all loop over this
// table, so the three channels cannot drift apart.
struct SliderOf {
    int slider;
    int value;
    int component;
};
constexpr SliderOf Sliders[] = {{OGLLightDialog::IDC_RED, OGLLightDialog::IDC_RED_VALUE, 0},
                                {OGLLightDialog::IDC_GREEN, OGLLightDialog::IDC_GREEN_VALUE, 1},
                                {OGLLightDialog::IDC_BLUE, OGLLightDialog::IDC_BLUE_VALUE, 2}};

} // namespace

// --- ChooseOGLLightning ------------------------------------------------------------

const DialogResource& ChooseOGLLightning::dialogTemplate() {
    // Built once, on the first call, and kept for the life of the program, so the reference handed
    // to the base class stays valid.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Vælg Belysning";
        r.cx = 186;
        r.cy = 62;
        r.style = DialogStyle::Resizable;
        const unsigned button = ControlStyle::TabStop;
        r.controls = {
            {IDC_NAME_LABEL, ControlKind::Static, 7, 9, 30, 8, "Navn:"},
            {IDC_MODELS, ControlKind::DropDownList, 40, 7, 139, 80, "",
             ControlStyle::Sort | ControlStyle::VScroll | ControlStyle::TabStop},
            {IDC_NEW, ControlKind::PushButton, 7, 41, 40, 14, "Ny", button},
            {IDC_DELETE, ControlKind::PushButton, 51, 41, 40, 14, "Slet", button},
            {IDC_EDIT, ControlKind::PushButton, 95, 41, 40, 14, "Rediger", button},
            {IDCANCEL, ControlKind::PushButton, 139, 41, 40, 14, "Luk", button},
        };
        return r;
    }();
    return resource;
}

ChooseOGLLightning::ChooseOGLLightning(QWidget* parent) : CResizingDialog(dialogTemplate(), parent) {
    anchorControl(IDC_MODELS, GrowWidth);
    // The braced list must deduce a single element type, hence the cast of IDCANCEL to int.
    for (const int id : {IDC_NEW, IDC_DELETE, IDC_EDIT, static_cast<int>(IDCANCEL)}) anchorControl(id, MoveDown);
    connectCommand(IDC_NEW, Notify::Clicked, [this] { newModel(); });
    connectCommand(IDC_DELETE, Notify::Clicked, [this] { deleteModel(); });
    connectCommand(IDC_EDIT, Notify::Clicked, [this] { editModel(); });
    connectCommand(IDC_MODELS, Notify::SelChange, [this] { selectModel(); });
}

// The base class runs first, because filling the list and setting the texts both need the controls
// to exist.
bool ChooseOGLLightning::onInitDialog() {
    CResizingDialog::onInitDialog();
    fillModelList();
    setTexts(*this, "str_CHOOSEOGLLIGHTINGDLG_TITLE",
             {{IDC_NAME_LABEL, "str_CHOOSEOGLLIGHTINGDLG_NAME"},
              {IDC_NEW, "str_CHOOSEOGLLIGHTINGDLG_NEW"},
              {IDC_DELETE, "str_CHOOSEOGLLIGHTINGDLG_DELETE"},
              {IDC_EDIT, "str_CHOOSEOGLLIGHTINGDLG_EDIT"},
              {IDCANCEL, "str_CHOOSEOGLLIGHTINGDLG_CLOSE"}});
    return true;
}

// Rebuilds the list from the manager and then selects the current model by exact name. Call it
// after each add or remove, since the list holds only copies of the names. A newly added model is
// not selected unless its name is the current one.
void ChooseOGLLightning::fillModelList() {
    QWidget* list = item(IDC_MODELS);
    lists::resetContent(list);
    OGLLightManager* manager = OGLLightManager::getInstance();
    for (const auto& [modelName, model] : manager->getModels()) lists::addString(list, modelName);
    lists::setCurSel(list, -1);
    if (!manager->currentModelName.empty())
        lists::setCurSel(list, lists::findStringExact(list, -1, manager->currentModelName));
}

// Gives an empty string when nothing is selected, so callers that must tell the two apart check
// the selection index first.
std::string ChooseOGLLightning::selectedName() const {
    const QWidget* list = item(IDC_MODELS);
    const int selected = lists::curSel(list);
    return selected < 0 ? std::string() : lists::itemText(list, selected);
}

void ChooseOGLLightning::newModel() {
    SimpleInputDialog input(window());
    input.setTitle("Ny Belysnings Model");
    input.setPrompt("Navn:");
    if (input.doModal() != IDOK) return;
    const std::string modelName = input.getValue();
    OGLLightManager* manager = OGLLightManager::getInstance();
    // A name already in use is refused with a message and the existing model is left alone; the
    // user has to start again with New.
    if (manager->containsModel(modelName)) {
        messageBox(text("str_OGLLIGHTDLG_MSG_1") + "\n" + modelName, text("str_ERROR_MSG_TITLE"),
                   MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return;
    }
    // A new model starts from the default lights. The name is set before addModel, which receives
    // only the model itself.
    OGLLights model = OGLLightManager::createDefaultModel();
    model.name = modelName;
    manager->removeModel(modelName);
    manager->addModel(model);
    fillModelList();
}

void ChooseOGLLightning::deleteModel() {
    const int selected = lists::curSel(item(IDC_MODELS));
    if (selected < 0) return;
    const std::string modelName = selectedName();
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter by reflex does not delete the
    // model.
    const int answer = messageBox(text("str_OGLLIGHTDLG_MSG_2") + "\n" + modelName,
                                  text("str_CHOOSEOGLLIGHTINGDLG_DELETE"),
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL);
    if (answer != IDYES) return;
    OGLLightManager::getInstance()->removeModel(modelName);
    fillModelList();
}

void ChooseOGLLightning::editModel() {
    if (lists::curSel(item(IDC_MODELS)) < 0) return;
    // This pointer leads into the manager's own storage. The editor removes and re-adds the model
    // while it runs, so the pointer must not be used after doModal returns.
    const OGLLights* model = OGLLightManager::getInstance()->findModel(selectedName());
    if (model == nullptr) return;
    OGLLightDialog editor(*model, window());
    editor.setName(model->name);
    editor.doModal();
}

// Choosing a model takes effect at once: its name becomes the current one, which fillModelList
// selects later, and its lights are applied. The name is stored only after the model has been
// found.
void ChooseOGLLightning::selectModel() {
    if (lists::curSel(item(IDC_MODELS)) < 0) return;
    OGLLightManager* manager = OGLLightManager::getInstance();
    const std::string modelName = selectedName();
    const OGLLights* model = manager->findModel(modelName);
    if (model == nullptr) return;
    manager->currentModelName = modelName;
    model->apply();
}

// OK and Cancel both come here, so closing the picker keeps the changes whichever way it is done;
// the two differ only in the result code.
void ChooseOGLLightning::writeAndClose(int result) {
    OGLLightManager::getInstance()->writeFile();
    endDialog(result);
}

void ChooseOGLLightning::onOK() { writeAndClose(IDOK); }

void ChooseOGLLightning::onCancel() { writeAndClose(IDCANCEL); }

// --- OGLLightDialog ----------------------------------------------------------------

const DialogResource& OGLLightDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Belysning";
        r.cx = 196;
        r.cy = 176;
        const unsigned list = ControlStyle::Sort | ControlStyle::VScroll | ControlStyle::TabStop;
        const unsigned readOnly = ControlStyle::Border | ControlStyle::ReadOnly;
        const unsigned slider = ControlStyle::TabStop;
        r.controls = {
            {IDC_NAME_LABEL, ControlKind::Static, 7, 9, 40, 8, "Navn:"},
            {IDC_NAME, ControlKind::Edit, 50, 7, 139, 12, "", readOnly},
            {IDC_LIGHT_LABEL, ControlKind::Static, 7, 26, 40, 8, "Lys:"},
            {IDC_LIGHTS, ControlKind::DropDownList, 50, 24, 139, 80, "", list},
            {IDC_PARAM_LABEL, ControlKind::Static, 7, 43, 40, 8, "Parameter:"},
            {IDC_PARAMS, ControlKind::DropDownList, 50, 41, 100, 60, "", list},
            {IDC_ON, ControlKind::CheckBox, 156, 42, 33, 10, "Tændt", ControlStyle::TabStop},
            {IDC_R_LABEL, ControlKind::Static, 56, 60, 20, 8, "R", ControlStyle::Center},
            {IDC_G_LABEL, ControlKind::Static, 88, 60, 20, 8, "G", ControlStyle::Center},
            {IDC_B_LABEL, ControlKind::Static, 120, 60, 20, 8, "B", ControlStyle::Center},
            {IDC_STATIC, ControlKind::Static, 20, 72, 30, 8, "100 %"},
            {IDC_RED, ControlKind::Slider, 58, 70, 16, 70, "", slider},
            {IDC_GREEN, ControlKind::Slider, 90, 70, 16, 70, "", slider},
            {IDC_BLUE, ControlKind::Slider, 122, 70, 16, 70, "", slider},
            {IDC_STATIC, ControlKind::Static, 20, 130, 30, 8, "0 %"},
            {IDC_RED_VALUE, ControlKind::Edit, 54, 143, 24, 12, "", readOnly},
            {IDC_GREEN_VALUE, ControlKind::Edit, 86, 143, 24, 12, "", readOnly},
            {IDC_BLUE_VALUE, ControlKind::Edit, 118, 143, 24, 12, "", readOnly},
            {IDOK, ControlKind::DefPushButton, 85, 158, 50, 14, "OK", ControlStyle::TabStop},
            {IDCANCEL, ControlKind::PushButton, 139, 158, 50, 14, "Cancel", ControlStyle::TabStop},
        };
        return r;
    }();
    return resource;
}

// The model is copied, so the editor never changes the caller's object directly; changes reach the
// manager through storeLight.
OGLLightDialog::OGLLightDialog(const OGLLights& lights, QWidget* parent)
    : Dialog(dialogTemplate(), parent), model(lights) {
    connectCommand(IDC_LIGHTS, Notify::SelChange, [this] { lightSelected(); });
    connectCommand(IDC_PARAMS, Notify::SelChange, [this] { showValues(); });
    connectCommand(IDC_ON, Notify::Clicked, [this] { onClicked(); });
    // Only a move by the user writes a slider's value: showing a light moves
    // the sliders too, and that must not round or clamp the stored colour.
    for (const SliderOf& s : Sliders) connectCommand(s.slider, Notify::Scroll, [this, id = s.slider] { sliderMoved(id); });
}

bool OGLLightDialog::onInitDialog() {
    Dialog::onInitDialog();
    QWidget* lights = item(IDC_LIGHTS);
    // Each entry carries its light's id as item data, set at the index addString returns. The list
    // is created with the Sort style, so an entry's position need not follow the order of this
    // loop.
    for (const auto& [lightName, light] : model.getLights())
        lists::setItemData(lights, lists::addString(lights, lightName), light.getId());
    // No light is selected at first, so selectedLight gives null and the handlers do nothing until
    // the user picks one.
    lists::setCurSel(lights, -1);
    QWidget* params = item(IDC_PARAMS);
    lists::setItemData(params, lists::addString(params, "Diffuse"), Diffuse);
    lists::setItemData(params, lists::addString(params, "Ambient"), Ambient);
    lists::setItemData(params, lists::addString(params, "Specular"), Specular);
    lists::setCurSel(params, -1);
    for (const SliderOf& s : Sliders) {
        setRange(item(s.slider), 0, 100);
        // Position 0 at the top, as 100 %.
        if (auto* slider = qobject_cast<QSlider*>(item(s.slider))) slider->setInvertedAppearance(true);
    }
    setItemText(IDC_NAME, name);
    setTexts(*this, "str_OGLLIGHTDLG_TITLE",
             {{IDC_NAME_LABEL, "str_OGLLIGHTDLG_NAME"},
              {IDC_LIGHT_LABEL, "str_OGLLIGHTDLG_LIGHT"},
              {IDC_PARAM_LABEL, "str_OGLLIGHTDLG_PARAM"},
              {IDC_ON, "str_OGLLIGHTDLG_ON"},
              {IDC_R_LABEL, "str_OGLLIGHTDLG_R"},
              {IDC_G_LABEL, "str_OGLLIGHTDLG_G"},
              {IDC_B_LABEL, "str_OGLLIGHTDLG_B"}});
    return true;
}

// Keeps the editing controls disabled until both a light and a parameter are selected. The light
// list is left out, as it is the way in: lightSelected also picks a parameter, so one choice
// enables the rest.
void OGLLightDialog::onKickIdle() {
    const bool chosen = lists::curSel(item(IDC_LIGHTS)) >= 0 && lists::curSel(item(IDC_PARAMS)) >= 0;
    for (const int id : {IDC_PARAMS, IDC_ON, IDC_RED, IDC_GREEN, IDC_BLUE}) enableItem(id, chosen);
}

// Searches the editor's own copy by id. The pointer refers to a light inside the model and goes
// stale once storeLight removes that light, so callers copy the light before changing it.
const OGLLight* OGLLightDialog::findLight(int id) const {
    for (const auto& [lightName, light] : model.getLights())
        if (light.getId() == id) return &light;
    ZELVO_LOG("OGLLightDialog::findLight", "light not found? lightName = " + std::to_string(id));
    return nullptr;
}

const OGLLight* OGLLightDialog::selectedLight() const {
    const QWidget* lights = item(IDC_LIGHTS);
    const int selected = lists::curSel(lights);
    if (selected < 0) return nullptr;
    return findLight(static_cast<int>(lists::itemData(lights, selected)));
}

// Gives Diffuse, Ambient or Specular from the item data, or -1 when nothing is selected. The list
// index is no substitute, because the list has the Sort style.
int OGLLightDialog::selectedParameter() const {
    const QWidget* params = item(IDC_PARAMS);
    const int selected = lists::curSel(params);
    return selected < 0 ? -1 : static_cast<int>(lists::itemData(params, selected));
}

namespace {

// Any parameter other than Diffuse and Ambient counts as specular, -1 included, so callers must
// rule out "none selected" first. setColourOf follows the same rule.
OGLLight::Values colourOf(const OGLLight& light, int parameter) {
    switch (parameter) {
    case OGLLightDialog::Diffuse: return light.getDiffuse();
    case OGLLightDialog::Ambient: return light.getAmbient();
    default: return light.getSpecular();
    }
}

void setColourOf(OGLLight& light, int parameter, const OGLLight::Values& values) {
    switch (parameter) {
    case OGLLightDialog::Diffuse: light.setDiffuse(values); break;
    case OGLLightDialog::Ambient: light.setAmbient(values); break;
    default: light.setSpecular(values); break;
    }
}

} // namespace

void OGLLightDialog::lightSelected() {
    // Selects the first entry by its place in the list, whichever parameter that is.
    lists::setCurSel(item(IDC_PARAMS), 0);
    showValues();
}

// Serves a change of light as well as a change of parameter. The on/off box belongs to the whole
// light, so it is set before the check for a parameter.
void OGLLightDialog::showValues() {
    const OGLLight* light = selectedLight();
    if (light == nullptr) return;
    setButtonCheck(IDC_ON, light->enabled ? 1 : 0);
    const int parameter = selectedParameter();
    if (parameter < 0) return;
    const OGLLight::Values colour = colourOf(*light, parameter);
    for (const SliderOf& s : Sliders) {
        // The percentage is cut, not rounded, and the slider runs the other way: a stored 0.256
        // shows as 25 with the slider at 75. Writing that position back would store 0.25.
        const int percent = static_cast<int>(colour[static_cast<std::size_t>(s.component)] * 100.0f);
        setPos(item(s.slider), 100 - percent);
        setItemText(s.value, formatInt(percent, 0, ' '));
    }
}

void OGLLightDialog::onClicked() {
    const OGLLight* light = selectedLight();
    if (light == nullptr) return;
    // The change is made on a copy, because storeLight removes the stored light before adding the
    // new one.
    OGLLight changed = *light;
    changed.enabled = buttonCheck(IDC_ON) == 1;
    storeLight(changed);
}

// Changes only the channel whose slider moved; the other two keep their exact stored values and
// not the whole percentages on display. Position 30 stores 0.7 and shows 70.
void OGLLightDialog::sliderMoved(int sliderId) {
    const OGLLight* light = selectedLight();
    const int parameter = selectedParameter();
    if (light == nullptr || parameter < 0) return;
    OGLLight changed = *light;
    OGLLight::Values colour = colourOf(changed, parameter);
    for (const SliderOf& s : Sliders) {
        if (s.slider != sliderId) continue;
        const int position = pos(item(s.slider));
        colour[static_cast<std::size_t>(s.component)] = 1.0f - static_cast<float>(position) / 100.0f;
        setItemText(s.value, formatInt(100 - position, 0, ' '));
    }
    setColourOf(changed, parameter, colour);
    storeLight(changed);
}

// Replaces the light in the editor's copy, then the whole model in the manager, by removing the
// old entry before adding the new one. The argument must not be a reference to the light inside
// the model, since the first line removes that one and the second still reads the argument.
void OGLLightDialog::storeLight(const OGLLight& light) {
    model.removeLight(light.getName());
    model.addLight(light);
    OGLLightManager* manager = OGLLightManager::getInstance();
    manager->removeModel(model.name);
    manager->addModel(model);
}
