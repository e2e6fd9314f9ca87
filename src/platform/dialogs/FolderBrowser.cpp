/*
 * Lets a folder kept as text be replaced by one picked in a dialog. The newest live script answers
 * if there is one, else Qt's folder dialog if a GUI is visible; with neither, the call ends as a
 * cancel. Scripts link to their predecessor through a shared pointer, so they must be destroyed in
 * reverse order of creation.
 */
#include "platform/dialogs/FolderBrowser.h"

#include <QFileDialog>
#include <QGuiApplication>

namespace zelvo::platform {

namespace {

ScriptedFolderBrowser* g_folderScript = nullptr;

bool hasVisibleGui() {
    // With no application object, or one without a GUI, the cast gives null and no dialog is
    // tried.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

ScriptedFolderBrowser::ScriptedFolderBrowser() : m_previous(g_folderScript) { g_folderScript = this; }

ScriptedFolderBrowser::~ScriptedFolderBrowser() { g_folderScript = m_previous; }

std::optional<std::string> ScriptedFolderBrowser::answer(const Request& request) {
    m_requests.push_back(request);
    if (m_answers.empty()) return std::nullopt;
    std::optional<std::string> next = m_answers.front();
    m_answers.pop_front();
    return next;
}

bool browseForFolder(QWidget* owner, const std::string& title, std::string& folder) {
    std::optional<std::string> chosen;
    if (g_folderScript) {
        chosen = g_folderScript->answer({title, folder});
    } else if (hasVisibleGui()) {
        const QString path = QFileDialog::getExistingDirectory(owner, QString::fromStdString(title),
                                                               QString::fromStdString(folder),
                                                               QFileDialog::ShowDirsOnly);
        if (!path.isEmpty()) chosen = path.toStdString();
    }
    // Also guards back() below, which needs a non-empty string. "/data/logs" then becomes
    // "/data/logs/", and `folder` is written only after this point.
    if (!chosen || chosen->empty()) return false;
    if (chosen->back() != '/' && chosen->back() != '\\') *chosen += '/';
    folder = *chosen;
    return true;
}

} // namespace zelvo::platform
