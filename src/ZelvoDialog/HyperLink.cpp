/*
 * Turns a left-button release inside the label into click(), which marks the link visited,
 * recolours it and passes the address to the opener. One opener serves all links, so setOpener
 * changes it for every one and hands back the previous for restoring.
 */
#include "ZelvoDialog/HyperLink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace {
HyperLink::Opener& opener() {
    static HyperLink::Opener current = [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    };
    return current;
}
} // namespace

HyperLink::Opener HyperLink::setOpener(Opener newOpener) {
    Opener previous = std::move(opener());
    opener() = std::move(newOpener);
    return previous;
}

HyperLink::HyperLink(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QFont linkFont = font();
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    setFont(linkFont);
    applyLook();
}

void HyperLink::setURL(const std::string& url) { m_url = url; }

void HyperLink::applyLook() {
    QPalette look = palette();
    const COLORREF c = textColor();
    look.setColor(QPalette::WindowText, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    setPalette(look);
}

void HyperLink::click() {
    // The link turns red even if nothing is opened, be it for an empty caption, an empty address
    // or a failing opener.
    m_visited = true;
    applyLook();
    update();
    if (text().isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An empty opener is skipped, since calling an empty std::function throws and the wait cursor
    // would stay.
    if (!m_url.empty() && opener()) opener()(m_url);
    QApplication::restoreOverrideCursor();
}

void HyperLink::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Dragging off the label before letting go opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
}
