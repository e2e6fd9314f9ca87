#pragma once
// The system's folder browser, behind a test hook: tests answer it with
// ScriptedFolderBrowser so that no test waits on a modal dialog; without a
// script and without a visible GUI (offscreen or minimal platform) it is
// cancelled.
#include <deque>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace zelvo::platform {

// Opens the browser on the folder; on OK the chosen folder, ending with a
// separator, replaces the text and the result is true. Cancel changes nothing.
bool browseForFolder(QWidget* owner, const std::string& title, std::string& folder);

class ScriptedFolderBrowser {
public:
    struct Request {
        std::string title;
        std::string startFolder;
    };

    ScriptedFolderBrowser();
    ~ScriptedFolderBrowser();
    ScriptedFolderBrowser(const ScriptedFolderBrowser&) = delete;
    ScriptedFolderBrowser& operator=(const ScriptedFolderBrowser&) = delete;

    // The next browser's answer: a folder (OK) or none (Cancel). An empty queue cancels.
    void push(std::optional<std::string> answer) { m_answers.push_back(std::move(answer)); }
    const std::vector<Request>& requests() const { return m_requests; }

    std::optional<std::string> answer(const Request& request);

private:
    std::deque<std::optional<std::string>> m_answers;
    std::vector<Request> m_requests;
    ScriptedFolderBrowser* m_previous;
};

} // namespace zelvo::platform
