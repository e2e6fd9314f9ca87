/*
 * Asks for a file or folder and returns the path, or nothing on Cancel. The open and save choosers
 * share one helper that takes the answer from the live script, else from a Qt dialog if a GUI is
 * visible, and then tidies the path. The folder chooser has the same order of sources but returns
 * the path as chosen, without making it absolute. Both paths consume the same script queue, so
 * answers must be pushed in the order the dialogs open.
 */
#include "platform/dialogs/FileDialogs.h"

#include "platform/MessageBox.h"
#include "platform/dialogs/CommonDialogs.h"

#include <QFileDialog>
#include <QGuiApplication>

namespace fs = std::filesystem;

namespace zelvo::platform {

namespace {

// The newest live script. Each one saves its predecessor and puts it back when destroyed, so
// scripts must end in reverse order of creation.
ScriptedFileDialogs* g_fileScript = nullptr;

// "Pos Log (*.txt)|*.txt||" -> "Pos Log (*.txt)"; the patterns go in brackets.
QString qtFilter(const std::string& classic) {
    QStringList parts = QString::fromStdString(classic).split(QLatin1Char('|'));
    QStringList filters;
    // The closing "||" leaves empty parts at the end, and the loop stops at the first empty
    // description. "Logs|*.txt;*.log||" gives "Logs (*.txt *.log)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << (parts[i].contains(QLatin1Char('(')) ? parts[i] : parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

ScriptedFileDialogs::ScriptedFileDialogs() : m_previous(g_fileScript) { g_fileScript = this; }

ScriptedFileDialogs::~ScriptedFileDialogs() { g_fileScript = m_previous; }

std::optional<fs::path> ScriptedFileDialogs::answer(const SaveFileRequest& request) {
    // Recorded before the queue is checked, so a request that finds no answer still shows up in
    // requests().
    m_requests.push_back(request);
    if (m_answers.empty()) return std::nullopt;
    std::optional<fs::path> next = m_answers.front();
    m_answers.pop_front();
    return next;
}

namespace {

// The file the script or the navigator chose, made absolute; none on Cancel.
std::optional<fs::path> askForFile(QWidget* owner, const SaveFileRequest& request, bool save) {
    std::optional<fs::path> chosen;
    // A live script wins over the real dialog even when a GUI is visible.
    if (g_fileScript) {
        chosen = g_fileScript->answer(request);
    } else if (hasVisibleGui()) {
        QFileDialog dialog(owner, QString::fromStdString(request.title),
                           QString::fromStdString(request.initialFile.string()), qtFilter(request.filter));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (!save) dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = fs::path(dialog.selectedFiles().front().toStdString());
    }
    if (!chosen || chosen->empty()) return std::nullopt;
    // "report" with "txt" becomes "report.txt", while "report.log" keeps its ending. Scripted
    // answers pass through here too.
    if (save && !request.defaultExtension.empty() && !chosen->has_extension())
        chosen->replace_extension(request.defaultExtension);
    std::error_code ec;
    const fs::path absolute = fs::absolute(*chosen, ec);
    // On failure the path stays as chosen instead of turning into a cancel.
    if (!ec) chosen = absolute;
    return chosen;
}

} // namespace

std::optional<fs::path> chooseSaveFile(QWidget* owner, const SaveFileRequest& request) {
    std::optional<fs::path> chosen = askForFile(owner, request, true);
    std::error_code ec;
    // The check sees the final name, with any added extension. An error inside exists() also
    // yields false, so the question is asked then too.
    if (chosen && request.promptToCreate && !fs::exists(*chosen, ec)) {
        const std::string question = chosen->string() + "\nThis file does not exist.\nCreate the file?";
        if (messageBox(question, request.title.empty() ? "Save As" : request.title,
                       MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return std::nullopt;
    }
    return chosen;
}

std::optional<fs::path> chooseOpenFile(QWidget* owner, const SaveFileRequest& request) {
    return askForFile(owner, request, false);
}

std::optional<fs::path> chooseFolder(QWidget* owner, const std::string& title, const fs::path& start) {
    std::optional<fs::path> chosen;
    if (g_fileScript) {
        SaveFileRequest request;
        request.title = title;
        request.initialFile = start;
        chosen = g_fileScript->answer(request);
    } else if (hasVisibleGui()) {
        const QString folder = QFileDialog::getExistingDirectory(owner, QString::fromStdString(title),
                                                                 QString::fromStdString(start.string()),
                                                                 QFileDialog::ShowDirsOnly);
        if (!folder.isEmpty()) chosen = fs::path(folder.toStdString());
    }
    if (!chosen || chosen->empty()) return std::nullopt;
    return chosen;
}

bool browseForFolder(QWidget* owner, const std::string& title, std::string& folder) {
    const std::optional<fs::path> chosen = chooseFolder(owner, title, folder);
    if (!chosen) return false;
    std::string path = chosen->string();
    // back() needs a non-empty path; chooseFolder ensures it by returning nothing for an empty
    // choice.
    if (path.back() != '/' && path.back() != '\\') path += '/';
    folder = path;
    return true;
}

} // namespace zelvo::platform
