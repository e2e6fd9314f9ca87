#pragma once
// The dialogs of the lighting models: ChooseOGLLightning lists the models of
// the light table by name and creates, deletes, edits and selects them (the
// selected one becomes the current model and lights the current OpenGL
// context, if any); OGLLightDialog edits one model's lights: on/off and the
// red, green and blue of the diffuse, ambient and specular colours. Every change
// goes into the table at once; the list dialog writes the light file when it
// closes.
#include "OGLObject/OGLLights.h"
#include "ZelvoDialog/CResizingDialog.h"
#include "platform/dialogs/Dialog.h"

#include <string>

class ChooseOGLLightning : public CResizingDialog {
public:
    static constexpr int IDD = 275;
    static constexpr int IDC_NAME_LABEL = 1409, IDC_MODELS = 1313, IDC_NEW = 1089, IDC_DELETE = 1090, IDC_EDIT = 1091;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit ChooseOGLLightning(QWidget* parent = nullptr);

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onCancel() override;

private:
    void fillModelList();
    std::string selectedName() const;
    void newModel();
    void deleteModel();
    void editModel();
    void selectModel();
    void writeAndClose(int result);
};

class OGLLightDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 274;
    static constexpr int IDC_NAME_LABEL = 1409, IDC_NAME = 1312, IDC_LIGHT_LABEL = 1448, IDC_LIGHTS = 1303,
                         IDC_PARAM_LABEL = 1449, IDC_PARAMS = 1307, IDC_ON = 1308, IDC_R_LABEL = 1429,
                         IDC_G_LABEL = 1430, IDC_B_LABEL = 1431, IDC_RED = 1304, IDC_GREEN = 1305, IDC_BLUE = 1306,
                         IDC_RED_VALUE = 1309, IDC_GREEN_VALUE = 1310, IDC_BLUE_VALUE = 1311;
    // Item data of the parameter choices.
    enum Parameter { Diffuse = 0, Ambient = 1, Specular = 2 };
    static const zelvo::platform::DialogResource& dialogTemplate();

    OGLLightDialog(const OGLLights& model, QWidget* parent = nullptr);

    // The text shown beside the name label.
    void setName(const std::string& text) { name = text; }
    const OGLLights& getModel() const { return model; }

protected:
    bool onInitDialog() override;
    void onKickIdle() override;

private:
    // The first light of the copy with that id; null (logged) when none has it.
    const OGLLight* findLight(int id) const;
    const OGLLight* selectedLight() const;
    int selectedParameter() const;
    void showValues();
    void lightSelected();
    void onClicked();
    void sliderMoved(int sliderId);
    // The light replaces its namesake in the copy, and the copy its model in the table.
    void storeLight(const OGLLight& light);

    OGLLights model;
    std::string name;
};
