#pragma once
// A static text that looks like a web link (bold, underlined, blue; red once
// visited; hand cursor) and opens its web address in the system's browser when
// clicked. The caption is the control's text, set by the owner.
#include "platform/WinTypes.h"

#include <QLabel>
#include <functional>
#include <string>

class HyperLink : public QLabel {
public:
    explicit HyperLink(QWidget* parent = nullptr);

    void setURL(const std::string& url);
    const std::string& url() const { return m_url; }
    bool isVisited() const { return m_visited; }
    COLORREF textColor() const { return m_visited ? RGB(255, 0, 0) : RGB(0, 0, 255); }

    // Opens web addresses (the system browser); tests put their own in place.
    using Opener = std::function<bool(const std::string& url)>;
    static Opener setOpener(Opener opener);

    // What a click does.
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyLook();
    std::string m_url;
    bool m_visited = false;
};
