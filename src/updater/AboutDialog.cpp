/*
 * Shows a small box with a picture, a version line and an OK button, laid out by a fixed template.
 * The template carries no image, so onInitDialog loads it into the picture control once the base
 * class has run.
 */
#include "updater/AboutDialog.h"

#include "updater/UpdaterPictures.h"
#include "platform/dialogs/BitmapResources.h"

#include <QLabel>
#include <QPixmap>

namespace {
using zelvo::platform::ControlKind;
using zelvo::platform::ControlStyle;
using zelvo::platform::DialogResource;
using zelvo::platform::DialogStyle;
using zelvo::platform::IDC_STATIC;

const DialogResource kAboutTemplate = {
    AboutDialog::IDD,
    "About Varnok",
    235,
    55,
    "MS Shell Dlg",
    8,
    DialogStyle::CenterOnScreen,
    {
        {AboutDialog::IDC_ICON, ControlKind::Picture, 11, 17, 20, 20, "", 0},
        {IDC_STATIC, ControlKind::Static, 40, 10, 119, 8, "Varnok Version 1.0", ControlStyle::NoPrefix},
        {IDOK, ControlKind::DefPushButton, 178, 7, 50, 14, "OK", ControlStyle::Group},
    },
};
} // namespace

AboutDialog::AboutDialog(QWidget* parent) : Dialog(kAboutTemplate, parent) {}

bool AboutDialog::onInitDialog() {
    Dialog::onInitDialog();
    // Without a QLabel under this id the box opens without its icon.
    if (auto* icon = itemAs<QLabel>(IDC_ICON))
        icon->setPixmap(QPixmap::fromImage(zelvo::platform::loadBitmapResource(IDR_MAINFRAME)));
    return true;
}
