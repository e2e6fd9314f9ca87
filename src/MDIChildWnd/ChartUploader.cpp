/*
 * Composes a picture of the chart and an HTML table of the ARPA targets, writes both into a local
 * folder and hands them to an FTP uploader. checkMapUpload drives the work and has to be called
 * repeatedly: while uploading is active, a call advances the current transfer, waits for the
 * interval or starts a new upload. startUpload fills the folder and makes the uploader; endUpload
 * drops it and restarts the stopwatch, so the interval counts from the end of a transfer. New
 * settings raise a flag that lets the next active check start without waiting.
 */
#include "MDIChildWnd/ChartUploader.h"

#include "AISReceiver/ArpaTarget.h"
#include "Exceptions/Logger.h"
#include "GuiUtility/APIUtility.h"
#include "Internet/FtpUploader.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/ProgramLogo.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Utility/StringUtility.h"
#include "Utility/TimeStamp.h"
#include "platform/ProgramFolder.h"
#include "platform/SealedSecret.h"
#include "platform/TempFile.h"
#include "platform/dialogs/DialogUnits.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The PNG writer's quality for compression level 1 of 9.
constexpr int kPngQuality = 80;

// The lines of the check are written only while the extra upload logging is on.
void logStep(const std::string& message) {
    if (Logger::isExtraFTPUploadLoggingEnabled()) ZELVO_LOG("MCW::checkMapUpload", message);
}

// Maps each input character once, so the ampersand of an inserted entity is not escaped again:
// "R&D" becomes "R&amp;D".
std::string escapeHtml(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

QFont captionFont(int pointSize, bool bold) {
    QFont font(QString::fromStdString(zelvo::platform::mapFontFace("Arial")));
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

// A copy in 32-bit ARGB with every pixel at alpha 128.
QImage halfTransparent(const QImage& logo) {
    QImage copy = cloneImageAsBitmap(logo, QImage::Format_ARGB32);
    APIUtility::setBitmapAlpha(copy, 128);
    return copy;
}

// The folder made when missing, readable by this user alone.
bool ensurePrivateFolder(const fs::path& folder) {
    std::error_code ec;
    // The return value is false for a folder that already exists, so success is judged by the
    // error code and by the folder being there.
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) return false;
    // Applied at every call, so a folder that existed before gets these permissions too.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    return !ec;
}

} // namespace

// Loading the settings also raises resetFlag, so the first check with uploading active does not
// wait for the interval. The source may be null; the table then has no rows.
ChartUploader::ChartUploader(ChartUploadTargets* source) : targets(source) { resetFTPUploadSettings(); }

ChartUploader::~ChartUploader() = default;

fs::path ChartUploader::localFolder() { return zelvo::platform::cacheFolder() / "chart-upload"; }

// Gives active, interval and resize their defaults before reading them, and restarts the
// stopwatch. It leaves a running transfer alone; the next checkMapUpload deals with that.
void ChartUploader::resetFTPUploadSettings() {
    stopwatch.restart();
    active = false;
    readRegistryBool(FtpUploadRegistryKey, "active", active);
    readRegistryString(FtpUploadRegistryKey, "server", server);
    readRegistryString(FtpUploadRegistryKey, "file name", pictureName);
    readRegistryString(FtpUploadRegistryKey, "table file name", tableName);
    readRegistryString(FtpUploadRegistryKey, "user name", userName);
    std::string stored;
    // Cleared before the read, so that a missing or unreadable entry leaves an empty password and
    // not the previous one.
    password.clear();
    if (readRegistryString(FtpUploadRegistryKey, "password", stored)) {
        const std::optional<std::string> opened =
            zelvo::platform::openSecret(stored, zelvo::platform::LegacyFtpPasswordXorByte);
        if (opened) password = *opened;
        else ZELVO_LOG("MCW::resetFTPUploadSettings", "error, the stored FTP upload password cannot be read");
    }
    std::string text;
    interval = 60.0;
    // Text that is not a number puts the interval back to 60 seconds, whatever the conversion left
    // in it.
    if (readRegistryString(FtpUploadRegistryKey, "time interval", text) && !stringToDouble(text, interval))
        interval = 60.0;
    resize = 100;
    readRegistryInt(FtpUploadRegistryKey, "resize", resize);
    // A percentage of the window's size: an entry of 0 becomes 5 and one of 250 becomes 100, so
    // the picture is never enlarged.
    resize = std::clamp(resize, 5, 100);
    resetFlag = true;
}

// Needs an existing uploader, which both callers make sure of. The error text is read before the
// uploader is destroyed. A failed transfer waits for the full interval just as a successful one
// does.
void ChartUploader::endUpload() {
    if (uploader->hasFailed())
        ZELVO_LOG("MCW::checkMapUpload", "error, the chart upload failed, it is made again at the next interval: " +
                                             uploader->getErrorText());
    uploader.reset();
    stopwatch.restart();
}

void ChartUploader::checkMapUpload(MCW& window) {
    logStep("check for map upload");
    if (!active) {
        logStep("ftp upload not activated");
        // A transfer switched off is ended with its connection, not left open.
        uploader.reset();
        return;
    }
    // With fresh settings neither a running transfer nor the interval is looked at; startUpload
    // puts a new uploader in place of the old one.
    if (resetFlag) {
        resetFlag = false;
    } else {
        if (uploader) {
            // One step per call. While an uploader exists the interval is not tested, so a
            // transfer that outlasts the interval is not overtaken by the next.
            uploader->uploadStep(StepSeconds);
            // Said once, not at every try: the uploader tries again after growing pauses.
            if (uploader->isLoginRefused() && !loginRefusalLogged) {
                loginRefusalLogged = true;
                ZELVO_LOG("MCW::checkMapUpload", "error, the FTP server " + server + " refused the login of \"" +
                                                     userName + "\"; the upload is tried again with growing pauses");
            }
            if (uploader->isFinished()) endUpload();
            return;
        }
        logStep("elapsedTime           = " + std::to_string(stopwatch.elapsedSeconds()));
        logStep("ftpUploadTimeInterval = " + std::to_string(interval));
        if (stopwatch.elapsedSeconds() < interval) {
            logStep("not time for an upload yet");
            return;
        }
        logStep("time for an upload now");
        // Restarted before the attempt: when startUpload returns without an uploader, the next try
        // comes after a full interval and not at the very next call.
        stopwatch.restart();
    }
    startUpload(window);
}

// Writes the local files first and makes the uploader afterwards, as it is given their paths.
// Without a client bitmap or a usable folder it returns before any file is written.
void ChartUploader::startUpload(MCW& window) {
    if (window.getClientBitmap().isNull()) {
        logStep("no bitmap available for upload");
        return;
    }
    const fs::path folder = localFolder();
    if (!ensurePrivateFolder(folder)) {
        ZELVO_LOG("MCW::checkMapUpload", "error, could not create the upload folder: " + folder.string());
        return;
    }
    const QImage engineLogo = window.getPresLib() != nullptr ? window.getPresLib()->createLogoBitmap() : QImage();
    // Composes into the member picture, so its memory serves again at the next upload of the same
    // size.
    composeUploadPicture(picture, window.getClientBitmap(), resize, "Zelvo+ " + formatTimeStamp(TimeStamp()),
                         engineLogo, loadProgramLogo());
    const fs::path picturePath = folder / PictureFileName;
    // The picture is opaque: its pixels are those of an RGB picture, which is
    // written without an alpha channel and with zlib's fastest level; that
    // keeps a full-screen chart well inside one step.
    if (picture.isNull() ||
        !APIUtility::writePNGFile(QImage(picture.constBits(), picture.width(), picture.height(),
                                         picture.bytesPerLine(), QImage::Format_RGB32),
                                  picturePath.string(), kPngQuality))
        ZELVO_LOG("MCW::checkMapUpload", "error, could not write the upload picture: " + picturePath.string());
    // Only the name of the table goes into the folder, never a path of its own.
    const fs::path tableFile = fs::path(tableName).filename();
    // For "ships/ais.html" the local file is "ais.html". A name that ends in a slash has no file
    // name part, so no table is written or sent.
    const bool withTable = !tableFile.empty() && tableFile != "." && tableFile != "..";
    if (withTable && !createARPAAISTableFile(folder / tableFile))
        ZELVO_LOG("MCW::checkMapUpload", "error, could not write the upload table: " + (folder / tableFile).string());

    uploader = std::make_unique<FtpUploader>(server, userName, password);
    // A refused login is logged once per uploader, so a new one may report it again.
    loginRefusalLogged = false;
    if (!pictureName.empty()) uploader->addFile(pictureName, picturePath.string());
    else ZELVO_LOG("MCW::checkMapUpload", "error, no remote name for the upload picture");
    // The remote name keeps its folders, unlike the local file's.
    if (withTable) uploader->addFile(tableName, (folder / tableFile).string());
    else ZELVO_LOG("MCW::checkMapUpload", "error, no usable name for the upload table: " + tableName);
    // An uploader that is already finished before its first step is ended here, so the interval
    // starts now.
    if (uploader->isFinished()) endUpload();
}

// Tries the sizes from large to small and takes the first whose text is narrower than the picture.
// With widths of 210 at 12 points and 180 at 10, a picture 200 wide gets 10. When none fits the
// answer is still 4.
int ChartUploader::captionPointSize(const std::string& caption, int pictureWidth) {
    const QString text = QString::fromStdString(caption);
    for (const int size : {12, 10, 8, 6, 4}) {
        // Measuring against an image makes the metrics follow an image's resolution, not the
        // screen's.
        QImage probe(1, 1, QImage::Format_ARGB32);
        if (QFontMetrics(captionFont(size, false), &probe).horizontalAdvance(text) < pictureWidth) return size;
    }
    return 4;
}

// Starts from a null image, so each call allocates a new picture; the other overload can reuse the
// caller's.
QImage ChartUploader::composeUploadPicture(const QImage& clientBitmap, int resize, const std::string& caption,
                                           const QImage& engineLogo, const QImage& programLogo) {
    QImage picture;
    composeUploadPicture(picture, clientBitmap, resize, caption, engineLogo, programLogo);
    return picture;
}

// Paints from the bottom up: black, chart, caption, engine logo, program logo. The caller's
// picture is reused when its size and format fit, and set to null when the scaled size comes to
// nothing.
void ChartUploader::composeUploadPicture(QImage& picture, const QImage& clientBitmap, int resize,
                                         const std::string& caption, const QImage& engineLogo,
                                         const QImage& programLogo) {
    // Whole-number percent, rounded down: 1366 at 33 gives 450.
    const int width = clientBitmap.width() * resize / 100;
    const int height = clientBitmap.height() * resize / 100;
    if (width <= 0 || height <= 0) {
        picture = QImage();
        return;
    }
    // A fresh picture of this size costs more than composing it.
    if (picture.size() != QSize(width, height) || picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    // Under the chart picture: black, so that the picture is opaque even where the chart is not.
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(0, 0, width, height), clientBitmap);

    const QString text = QString::fromStdString(caption);
    const int pointSize = captionPointSize(caption, width);
    const QFontMetrics metrics(captionFont(pointSize, false), &picture);
    const int x = (width - metrics.horizontalAdvance(text)) / 2;
    const int y = height - metrics.height();
    painter.setFont(captionFont(pointSize, true));
    // Far larger than the text needs (3300 wide for a picture of 800), because drawText clips to
    // its rectangle; only the corner places the text.
    const QRect box(0, 0, 4 * width + 100, metrics.height() * 2);
    // A dark copy one pixel to the lower right goes first and the white text over it, which keeps
    // the caption readable on light and dark charts.
    painter.setPen(QColor(0, 0, 0, 200));
    painter.drawText(box.translated(x + 1, y + 1), Qt::AlignLeft | Qt::AlignTop, text);
    painter.setPen(QColor(255, 255, 255, 200));
    painter.drawText(box.translated(x, y), Qt::AlignLeft | Qt::AlignTop, text);

    // Two percent of the picture's width: 20 pixels for 1000.
    const int gap = static_cast<int>(width * 0.01 * 2);
    int engineWidth = 0;
    if (!engineLogo.isNull()) {
        const QImage logo = halfTransparent(engineLogo);
        // Scaled by the same percentage as the chart, so the logo keeps its proportion to it.
        engineWidth = resize * logo.width() / 100;
        const int engineHeight = resize * logo.height() / 100;
        painter.drawImage(QRect(width - engineWidth, height - engineHeight, engineWidth, engineHeight), logo);
    }
    if (!programLogo.isNull()) {
        const QImage logo = halfTransparent(programLogo);
        const int logoWidth = resize * logo.width() / 100;
        const int logoHeight = resize * logo.height() / 100;
        // At width 1000, with scaled logos 100 and 60 wide, the left edge is 1000 - 100 - 60 - 20
        // = 820, which leaves the gap before the engine's logo at 940. Without an engine logo
        // engineWidth is 0 and the gap lies at the picture's edge.
        painter.drawImage(QRect(width - logoWidth - engineWidth - gap, height - logoHeight, logoWidth, logoHeight),
                          logo);
    }
}

// Writes one row per target in the list's order; the pointers must not be null. The name is free
// text and therefore escaped, the other cells are formatted numbers or NotAvailableText.
std::string ChartUploader::buildARPAAISTable(const std::vector<ArpaTarget*>& list) {
    std::string table = "<table border=\"1\">\n";
    table += "\t<th>No</th><th>Name</th><th>Dir</th><th>Dist</th><th>Course</th><th>Speed</th>\n";
    const auto cell = [](const std::string& value) { return "\t\t<td>" + value + "</td>"; };
    for (const ArpaTarget* target : list) {
        table += "\t<tr>\n";
        table += cell(std::to_string(target->getId()));
        table += cell(escapeHtml(target->getName()));
        // One test covers both the direction and the distance, while course and speed are each
        // tested on their own.
        const bool measured = target->hasBearingAndRange();
        table += cell(measured ? formatBearing(target->getBearing(), 1) : NotAvailableText);
        table += cell(measured ? formatDoubleApostrophe(target->getRange(), 1, 0, 0) : NotAvailableText);
        table += cell(target->hasCourse() ? formatBearing(target->getCourse(), 1) : NotAvailableText);
        table += cell(target->hasSpeed() ? formatDouble(target->getSpeedMadeGood(), 1, 0, 0) : NotAvailableText);
        table += "\t</tr>\n";
    }
    table += "</table>";
    return table;
}

// With no source or no targets the file is still written, holding just the header cells, so the
// rows of an earlier upload do not linger.
bool ChartUploader::createARPAAISTableFile(const fs::path& file) {
    std::vector<ArpaTarget*> list;
    if (targets != nullptr) targets->getArpaTargets(list);
    std::string error;
    if (zelvo::platform::replaceFileAtomically(file, buildARPAAISTable(list), &error)) return true;
    ZELVO_LOG("MCW::createARPAAISTableFile", "error, could not write " + file.string() + ": " + error);
    return false;
}
