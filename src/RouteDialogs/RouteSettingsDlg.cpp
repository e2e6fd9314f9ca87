/*
 * Moves the route display settings from the route manager into controls and, on OK, back again.
 * onInitDialog fills the check boxes and edit fields and embeds a pen sub dialog at each of four
 * placeholders; the manager keeps its old values until onOK reads the controls. The label font and
 * colour have no control that holds them, so they wait in m_font and m_colour, which the font
 * button changes and onOK stores. The preview shows these two working values and is painted on
 * request through onDrawItem.
 */
#include "RouteDialogs/RouteSettingsDlg.h"

#include "ZelvoDialog/LanguageTexts.h"
#include "platform/dialogs/FontDialog.h"
#include "RouteManager/RouteManager.h"
#include "Utility/StringUtility.h"
#include "ZelvoDialog/PenSettingsSubDlg.h"
#include "platform/dialogs/StandardControls.h"

#include <QDialog>
#include <QFontMetricsF>
#include <QPainter>

#include <cstdlib>
#include <memory>

using namespace zelvo::platform;

namespace {

// The order is tied to the attributes array in onInitDialog, which is read with the same index:
// arrival circle, next waypoint line, port limit, starboard limit. A change of order here without
// one there would show a pen's settings in another pen's place.
const int kPenPlaceholders[] = {RouteSettingsDlg::IDC_WP_ALARM_PEN, RouteSettingsDlg::IDC_NEXT_WP_PEN,
                                RouteSettingsDlg::IDC_PORT_XTE_PEN, RouteSettingsDlg::IDC_STB_XTE_PEN};

} // namespace

const DialogResource& RouteSettingsDlg::dialogTemplate() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid for every dialog made from it.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Rute Opsætningen";
        r.cx = 393;
        r.cy = 236;
        const unsigned check = ControlStyle::TabStop;
        const unsigned edit = ControlStyle::Border | ControlStyle::AutoHScroll | ControlStyle::TabStop;
        // The two unit labels share IDC_STATIC, so they cannot be told apart by id and keep the
        // text given here. The other captions, apart from OK and Cancel, are replaced in
        // onInitDialog by the texts of the chosen language.
        r.controls = {
            {IDC_WAYPOINT_GROUP, ControlKind::GroupBox, 7, 7, 186, 98, "Way Point Indstillinger"},
            {IDC_SHOW_WP_NO, ControlKind::CheckBox, 14, 19, 170, 10, "Vis Way Point nummer", check},
            {IDC_WP_ALARM_DIST_STATIC, ControlKind::Static, 14, 35, 90, 8, "Way Point Alarm afstand:"},
            {IDC_WP_ALARM_DIST, ControlKind::Edit, 106, 33, 40, 12, "", edit},
            {IDC_STATIC, ControlKind::Static, 150, 35, 30, 8, "[nm]"},
            {IDC_SHOW_WP_ALARM, ControlKind::CheckBox, 14, 50, 170, 10, "Vis Way Point Alarm grænse", check},
            {IDC_WP_ALARM_PEN, ControlKind::Frame, 14, 62, 171, 39, ""},
            {IDC_NEXT_WP_GROUP, ControlKind::GroupBox, 7, 110, 186, 68, "Linie til næste Way Point"},
            {IDC_SHOW_NEXT_WP_LINE, ControlKind::CheckBox, 14, 122, 170, 10, "Vis linie til næste Way Point", check},
            {IDC_NEXT_WP_PEN, ControlKind::Frame, 14, 134, 171, 39, ""},
            {IDC_DIR_DIST_GROUP, ControlKind::GroupBox, 200, 166, 186, 46, "Kurs / Afstand tekst"},
            {IDC_SHOW_DIR_DIST, ControlKind::CheckBox, 207, 179, 110, 10, "Vis kurs/afstand", check},
            {IDC_FONT_BUTTON, ControlKind::PushButton, 324, 177, 55, 14, "Skrifttype"},
            {IDC_FONT_PREVIEW, ControlKind::Custom, 207, 193, 172, 16, ""},
            {IDC_XTE_GROUP, ControlKind::GroupBox, 200, 7, 186, 154, "XTE Indstillinger"},
            {IDC_SHOW_XTE_LIMITS, ControlKind::CheckBox, 207, 19, 170, 10, "Vis XTE grænser", check},
            {IDC_XTE_LIMIT_STATIC, ControlKind::Static, 207, 35, 60, 8, "XTE grænse:"},
            {IDC_XTE_LIMIT, ControlKind::Edit, 270, 33, 40, 12, "", edit},
            {IDC_STATIC, ControlKind::Static, 314, 35, 30, 8, "[nm]"},
            {IDC_PORT_STATIC, ControlKind::Static, 207, 52, 60, 8, "Bagbord:"},
            {IDC_PORT_XTE_PEN, ControlKind::Frame, 207, 62, 171, 39, ""},
            {IDC_STB_STATIC, ControlKind::Static, 207, 106, 60, 8, "Styrbord:"},
            {IDC_STB_XTE_PEN, ControlKind::Frame, 207, 116, 171, 39, ""},
            {IDOK, ControlKind::DefPushButton, 7, 216, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 61, 216, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

RouteSettingsDlg::RouteSettingsDlg(QWidget* parent)
    : ZelvoDialog(dialogTemplate(), parent), m_font(RouteManager::getInstance()->getDirDistLogFont()) {
    // The preview has the kind Custom, so the widget for it comes from this factory. An
    // OwnerDrawStatic leaves its painting to the dialog, which does it in onDrawItem.
    setControlFactory(IDC_FONT_PREVIEW,
                      [](QWidget* parent, const ControlResource&) -> QWidget* { return new OwnerDrawStatic(parent); });
    connectCommand(IDC_FONT_BUTTON, Notify::Clicked, [this] { OnBnClickedFontButton(); });
}

bool RouteSettingsDlg::onInitDialog() {
    ZelvoDialog::onInitDialog();
    // Pairs each control with the key of its text. A new control with a caption needs a row here,
    // or it keeps the text of the template in every language.
    const struct {
        int id;
        const char* key;
    } texts[] = {
        {IDC_WAYPOINT_GROUP, "str_ROUTESETTINGSDLG_WAYPOINT"},
        {IDC_SHOW_WP_NO, "str_ROUTESETTINGSDLG_SHOWWPNO"},
        {IDC_WP_ALARM_DIST_STATIC, "str_ROUTESETTINGSDLG_WPALARMDIST"},
        {IDC_SHOW_WP_ALARM, "str_ROUTESETTINGSDLG_SHOW_WP_ALARM_LIMIT"},
        {IDC_NEXT_WP_GROUP, "str_ROUTESETTINGSDLG_NEXTWPLINE"},
        {IDC_SHOW_NEXT_WP_LINE, "str_ROUTESETTINGSDLG_SHOWNEXTWPLINE"},
        {IDC_DIR_DIST_GROUP, "str_ROUTESETTINGSDLG_COURSEDIST_TEXT"},
        {IDC_SHOW_DIR_DIST, "str_ROUTESETTINGSDLG_SHOWCOURSEDIST"},
        {IDC_FONT_BUTTON, "str_ROUTESETTINGSDLG_COURSEDIST_FONTBUT"},
        {IDC_XTE_GROUP, "str_ROUTESETTINGSDLG_XTE"},
        {IDC_SHOW_XTE_LIMITS, "str_ROUTESETTINGSDLG_SHOW_XTE_LIMITS"},
        {IDC_XTE_LIMIT_STATIC, "str_ROUTESETTINGSDLG_XTE_LIMIT"},
        {IDC_PORT_STATIC, "str_ROUTESETTINGSDLG_PORT_XTE_LIMIT"},
        {IDC_STB_STATIC, "str_ROUTESETTINGSDLG_STB_XTE_LIMIT"},
    };
    setCaption(languageText("str_ROUTESETTINGSDLG_TITLE"));
    for (const auto& t : texts) setItemText(t.id, languageText(t.key));

    RouteManager* manager = RouteManager::getInstance();
    // A check box is set to 1 or 0 here, and onOK takes exactly 1 as on.
    setButtonCheck(IDC_SHOW_WP_NO, manager->getShowWpNumber() ? 1 : 0);
    setItemText(IDC_WP_ALARM_DIST, formatDouble(manager->getWpAlarmDist(), 1, 0, ' '));
    setButtonCheck(IDC_SHOW_WP_ALARM, manager->getShowWpAlarmDist() ? 1 : 0);
    setButtonCheck(IDC_SHOW_NEXT_WP_LINE, manager->getShowNextWpLine() ? 1 : 0);
    setButtonCheck(IDC_SHOW_DIR_DIST, manager->getShowDirDist() ? 1 : 0);
    setButtonCheck(IDC_SHOW_XTE_LIMITS, manager->getShowXteLimits() ? 1 : 0);
    setItemText(IDC_XTE_LIMIT, formatDouble(manager->getXteLimit(), 1, 0, ' '));

    const UserLineAttributes attributes[] = {manager->getWpAlarmDistAttributes(), manager->getNextWpLineAttributes(),
                                             manager->getPortXteLimitAttributes(), manager->getStbXteLimitAttributes()};
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<ZelvoSubDialog> sub = std::make_unique<PenSettingsSubDlg>();
        // The plain pointer is taken before embedSubDialog gets the owning one, because the sub
        // dialog is still needed afterwards to set it up.
        auto* pen = static_cast<PenSettingsSubDlg*>(sub.get());
        // A pen that cannot be embedded is left out and the others still appear. onOK then finds
        // no sub dialog at that placeholder and leaves the stored pen as it was.
        if (!embedSubDialog(sub, kPenPlaceholders[i])) continue;
        // Only width, style and colour are chosen here.
        for (const int check : {PenSettingsSubDlg::IDC_WIDTH_CHECK, PenSettingsSubDlg::IDC_STYLE_CHECK,
                                PenSettingsSubDlg::IDC_COLOR_CHECK})
            pen->enableItem(check, false);
        pen->window()->show();
        pen->setLineAttributes(attributes[i]);
    }

    // Read again although the constructor already did so: the manager's font may have changed
    // between making the dialog and opening it.
    m_font = manager->getDirDistLogFont();
    m_colour = manager->getDirDistFontColor();
    return true;
}

void RouteSettingsDlg::OnBnClickedFontButton() {
    // Started from the stored font and colour, not from an earlier pick.
    RouteManager* manager = RouteManager::getInstance();
    // The font dialog works on local copies, so a cancelled choice leaves the working font and
    // colour, and with them the preview, as they were.
    LogFont font = manager->getDirDistLogFont();
    COLORREF colour = manager->getDirDistFontColor();
    if (!chooseFontAndColor(window(), font, colour)) return;
    m_font = font;
    m_colour = colour;
    // Painting uses m_font and m_colour, so the control only has to be asked to repaint once both
    // are set.
    if (QWidget* preview = item(IDC_FONT_PREVIEW)) preview->update();
}

void RouteSettingsDlg::paintFontPreview(QPainter& painter, const QRect& rect) const {
    // The sample is drawn in regular style, whatever weight or slant was picked. The change is
    // made on a copy, because m_font must keep the full choice for onOK to store.
    const QFont font = fontFromLogFont([this] {
        LogFont regular = m_font;
        regular.lfWeight = FW_NORMAL;
        regular.lfItalic = 0;
        regular.lfUnderline = 0;
        regular.lfStrikeOut = 0;
        return regular;
    }());
    const QString sample = QString::fromUtf8(previewText);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(sample);
    // A LogFont height may be negative, which on Windows means character height, so only its size
    // counts. It is taken from the stored font and not from m_font, so the vertical position of
    // the sample does not move with a new pick.
    const double storedHeight = std::labs(RouteManager::getInstance()->getDirDistLogFont().lfHeight);
    const QPointF centre = QRectF(rect).center();
    const double top = centre.y() - storedHeight;
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(GetRValue(m_colour), GetGValue(m_colour), GetBValue(m_colour), 255));
    // drawText takes the baseline, not the top edge, so the ascent is added. With the centre at y
    // = 20, a stored height of -12 and an ascent of 10, the top is 8 and the baseline 18. Half the
    // text width is taken off to centre it sideways.
    painter.drawText(QPointF(centre.x() - width / 2.0, top + metrics.ascent()), sample);
    painter.restore();
}

void RouteSettingsDlg::onDrawItem(DrawItemInfo& info) {
    // Other controls, and a request without a painter, go on to the base class.
    if (info.controlId == IDC_FONT_PREVIEW && info.painter) {
        paintFontPreview(*info.painter, info.rect);
        return;
    }
    ZelvoDialog::onDrawItem(info);
}

void RouteSettingsDlg::onOK() {
    RouteManager* manager = RouteManager::getInstance();
    // Gives null for a placeholder without a sub dialog, which is why each use below tests the
    // pointer before it stores a pen.
    auto penOf = [this](int placeholder) { return findSubDialogAs<PenSettingsSubDlg>(placeholder); };
    double value = 0.0;

    manager->setShowWpNumber(buttonCheck(IDC_SHOW_WP_NO) == 1);
    // The current distance is loaded first and is stored again only when the text can be read as a
    // number. Text that cannot be read keeps the old distance without a message, and the dialog
    // still closes. The cross-track limit below works the same way.
    value = manager->getWpAlarmDist();
    if (stringToDouble(itemText(IDC_WP_ALARM_DIST), value)) manager->setWpAlarmDist(value);
    manager->setShowWpAlarmDist(buttonCheck(IDC_SHOW_WP_ALARM) == 1);
    if (PenSettingsSubDlg* pen = penOf(IDC_WP_ALARM_PEN)) manager->setWpAlarmDistAttributes(pen->attributes);
    manager->setShowNextWpLine(buttonCheck(IDC_SHOW_NEXT_WP_LINE) == 1);
    if (PenSettingsSubDlg* pen = penOf(IDC_NEXT_WP_PEN)) manager->setNextWpLineAttributes(pen->attributes);
    manager->setShowDirDist(buttonCheck(IDC_SHOW_DIR_DIST) == 1);
    // Stored even when the font button was not used; m_font then still holds the font read in
    // onInitDialog.
    manager->setDirDistLogFont(m_font);
    manager->setDirDistFontColor(m_colour);
    manager->setShowXteLimits(buttonCheck(IDC_SHOW_XTE_LIMITS) == 1);
    value = manager->getXteLimit();
    if (stringToDouble(itemText(IDC_XTE_LIMIT), value)) manager->setXteLimit(value);
    if (PenSettingsSubDlg* pen = penOf(IDC_PORT_XTE_PEN)) manager->setPortXteLimitAttributes(pen->attributes);
    if (PenSettingsSubDlg* pen = penOf(IDC_STB_XTE_PEN)) manager->setStbXteLimitAttributes(pen->attributes);
    endDialog(IDOK);
}
