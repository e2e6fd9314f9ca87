/*
 * Builds the start-up window and the about box from one in-memory template and fills it once its
 * controls exist. The constructor registers factories for the two links, so that onInitDialog
 * finds HyperLink controls under their ids; both walk the same table, kLinks. onInitDialog then
 * sets the banner, the movie, the texts and the link targets, centres the window and paints it. A
 * missing bitmap or animation does not stop the dialog: the banner is drawn by the program, and
 * the animation field stays without a movie.
 */
#include "SetupDialogs/SplashDialog.h"

#include "Registry/ProgramVersion.h"
#include "ZelvoDialog/HyperLink.h"
#include "platform/ProgramFolder.h"
#include "platform/dialogs/BitmapResources.h"

#include <QDialog>
#include <QLabel>
#include <QLinearGradient>
#include <QMovie>
#include <QPainter>

using namespace zelvo::platform;

namespace {

const char kContactText[] =
    "Zelvo+ chart plotter\r\n"
    "\r\n"
    "Questions, wishes and reports of faults are welcome through the support page below.\r\n"
    "Please state the version and build date shown above.";

// Ties the id of a link control to its text and address. A further link also needs a control of
// its own in dialogTemplate, since this table only fills controls that the template lays out.
const struct {
    int id;
    const char* text;
    const char* url;
} kLinks[] = {
    {SplashDialog::IDC_LINK_1, "Zelvo+ support", "https://zelvo.example/support"},
    {SplashDialog::IDC_LINK_2, "Zelvo+ updates", "https://zelvo.example/updates"},
};

} // namespace

const DialogResource& SplashDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.cx = 271;
        r.cy = 218;
        r.style = DialogStyle::NoCaption;
        r.controls = {
            {IDC_BANNER, ControlKind::Picture, 0, 0, 271, 27, ""},
            {IDC_ANIMATION, ControlKind::Picture, 6, 34, 64, 64, ""},
            {IDC_VERSION, ControlKind::Static, 80, 40, 185, 8, ""},
            {IDC_BUILD_DATE, ControlKind::Static, 80, 52, 185, 8, "", ControlStyle::Right},
            {IDC_CONTACT, ControlKind::Edit, 6, 104, 259, 88, "",
             ControlStyle::Multiline | ControlStyle::ReadOnly | ControlStyle::VScroll | ControlStyle::Border},
            {IDC_LINK_1, ControlKind::Custom, 6, 200, 120, 10, ""},
            {IDC_LINK_2, ControlKind::Custom, 145, 200, 120, 10, ""},
        };
        return r;
    }();
    return resource;
}

SplashDialog::SplashDialog(bool aboutBox, QWidget* parent) : Dialog(dialogTemplate(), parent), m_aboutBox(aboutBox) {
    for (const auto& link : kLinks)
        setControlFactory(link.id, [](QWidget* parent, const ControlResource&) -> QWidget* { return new HyperLink(parent); });
}

// Runs while the object is still a SplashDialog, so virtual calls made during the teardown reach
// the overrides of this class; in the base destructor they no longer would.
SplashDialog::~SplashDialog() { destroyWindow(); }

QImage SplashDialog::bannerPicture() {
    QImage banner = loadBitmapResource(BannerBitmapId);
    if (!banner.isNull()) return banner;
    banner = QImage(400, 42, QImage::Format_RGB32);
    QPainter painter(&banner);
    QLinearGradient sea(0, 0, 400, 0);
    sea.setColorAt(0.0, QColor(20, 40, 90));
    sea.setColorAt(1.0, QColor(60, 120, 190));
    painter.fillRect(banner.rect(), sea);
    painter.setPen(QColor(240, 240, 250));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(12, 0, 388, 42), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(ProgramProductName));
    return banner;
}

bool SplashDialog::onInitDialog() {
    Dialog::onInitDialog();
    if (auto* banner = itemAs<QLabel>(IDC_BANNER)) {
        banner->setScaledContents(true);
        banner->setPixmap(QPixmap::fromImage(bannerPicture()));
    }
    if (auto* animation = itemAs<QLabel>(IDC_ANIMATION)) {
        const QString file = QString::fromStdString((programFolder() / AnimationFile).string());
        // The label is the parent of the movie and deletes it with itself, so m_movie is a
        // borrowed pointer. A movie that cannot be read is deleted at once and m_movie stays null.
        auto* movie = new QMovie(file, QByteArray(), animation);
        if (movie->isValid()) {
            animation->setScaledContents(true);
            animation->setMovie(movie);
            // The file loops for ever; the movie runs from its first frame to its last, again and again.
            movie->start();
            m_movie = movie;
        } else {
            delete movie;
        }
    }
    setItemText(IDC_VERSION, ProgramVersionText);
    setItemText(IDC_BUILD_DATE, ProgramBuildDateText);
    setItemText(IDC_CONTACT, kContactText);
    for (const auto& link : kLinks)
        if (auto* control = itemAs<HyperLink>(link.id)) {
            control->setText(QString::fromUtf8(link.text));
            control->setURL(link.url);
        }
    centerWindow();
    // repaint() paints at once, whereas update() would wait for the event loop, which may not run
    // while the program is still starting.
    if (window()) window()->repaint();
    return true;
}

void SplashDialog::onDestroy() {
    if (m_movie) m_movie->stop();
    m_movie = nullptr;
}
