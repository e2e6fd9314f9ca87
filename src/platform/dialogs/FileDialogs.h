#pragma once
// The system's save-file and folder dialogs, behind a test hook: tests answer it with
// ScriptedFileDialogs so that no test waits on a modal dialog; without a script
// and without a visible GUI (offscreen or minimal platform) it is cancelled.
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace zelvo::platform {

struct SaveFileRequest {
    std::string title;
    // The file the dialog starts at (a folder and name, or a name alone).
    std::filesystem::path initialFile;
    // Without its dot ("txt"); added to a chosen name that has no extension.
    std::string defaultExtension;
    // Pairs of description and patterns in the classic form: "Pos Log (*.txt)|*.txt||".
    std::string filter;
    // Ask before a file that does not exist yet is created (No returns to nothing chosen).
    bool promptToCreate = false;
};

// The chosen file (absolute) on OK; nullopt on Cancel.
std::optional<std::filesystem::path> chooseSaveFile(QWidget* owner, const SaveFileRequest& request);

// The open-file dialog: only an existing file can be chosen (promptToCreate is
// not used). A script answers it like a save-file dialog.
std::optional<std::filesystem::path> chooseOpenFile(QWidget* owner, const SaveFileRequest& request);

// The folder dialog starting at `start`; the chosen folder on OK. A script
// answers it like a save-file dialog (the request holds the title and `start`).
std::optional<std::filesystem::path> chooseFolder(QWidget* owner, const std::string& title,
                                                  const std::filesystem::path& start);

// chooseFolder for a folder kept as text: on OK the chosen folder, ending with a
// separator, replaces `folder` and the result is true. Cancel changes nothing.
bool browseForFolder(QWidget* owner, const std::string& title, std::string& folder);

class ScriptedFileDialogs {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs();
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    // The next dialog's answer: a file (OK) or none (Cancel). An empty queue cancels.
    void push(std::optional<std::filesystem::path> answer) { m_answers.push_back(std::move(answer)); }
    // The requests the dialogs were opened with, in order.
    const std::vector<SaveFileRequest>& requests() const { return m_requests; }

    std::optional<std::filesystem::path> answer(const SaveFileRequest& request);

private:
    std::deque<std::optional<std::filesystem::path>> m_answers;
    std::vector<SaveFileRequest> m_requests;
    ScriptedFileDialogs* m_previous;
};

} // namespace zelvo::platform
