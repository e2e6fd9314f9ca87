#include "Panels/DisplayCell.h"

#include "GuiUtility/APIUtility.h"
#include "GuiUtility/PaintProbe.h"
#include "Panels/DisplayCellDialog.h"
#include "Panels/PanelGeometry.h"
#include "Utility/StringUtility.h"
#include "platform/KeyCodes.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogUnits.h"
#include "platform/dialogs/FontDialog.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <functional>
#include <typeinfo>
#include <vector>

using zelvo::platform::runGuarded;

QFont panelFontFromLogFont(const LogFont& font) {
    QFont result = zelvo::platform::fontFromLogFont(font);
    result.setFamily(QString::fromStdString(zelvo::platform::mapFontFace(font.lfFaceName)));
    return result;
}

QColor colorFromColorRef(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

DisplayCell::DisplayCell(DisplayCellDialog* owner) : QWidget(nullptr), panel(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

DisplayCell::~DisplayCell() = default;

void DisplayCell::setCaption(const std::string& text, bool show) {
    caption = text;
    captionShown = show;
}

void DisplayCell::showCaption(bool show) { captionShown = show; }

void DisplayCell::setValue(const std::string& text) { value = text; }

void DisplayCell::setCellFont(const LogFont& font) {
    valueLogFont = font;
    captionLogFont = font;
    captionLogFont.lfHeight = panels::captionFontHeight(font.lfHeight);
    valueFont = panelFontFromLogFont(valueLogFont);
    captionFont = panelFontFromLogFont(captionLogFont);
}

std::vector<DisplayCell::LaidLine> DisplayCell::layLines() const {
    std::vector<LaidLine> lines;
    const QFontMetricsF captionMetrics(captionFont);
    const QFontMetricsF valueMetrics(valueFont);
    if (captionShown) {
        const QString text = QString::fromStdWString(toWideString(caption));
        lines.push_back({true, text, captionMetrics.size(Qt::TextSingleLine, text), {}});
    }
    std::vector<std::string> pieces;
    splitString(value, '\n', pieces);
    for (const std::string& piece : pieces) {
        const QString text = QString::fromStdWString(toWideString(piece));
        lines.push_back({false, text, valueMetrics.size(Qt::TextSingleLine, text), {}});
    }
    std::vector<QSizeF> measured;
    for (const LaidLine& line : lines) measured.push_back(line.size);
    const std::vector<QRectF> bands = panels::shareCellBands(measured, width(), height(), !pieces.empty());
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i].band = bands[i];
    return lines;
}

bool DisplayCell::isCut() const {
    for (const LaidLine& line : layLines())
        if (line.size.width() > line.band.width() || line.size.height() > line.band.height()) return true;
    return false;
}

void DisplayCell::paint(QPainter& painter) {
    painter.fillRect(QRectF(0, 0, width(), height()), colorFromColorRef(bkColor));
    painter.setPen(colorFromColorRef(textColor));
    const QFontMetricsF captionMetrics(captionFont);
    const QFontMetricsF valueMetrics(valueFont);
    for (const LaidLine& line : layLines()) {
        const QFontMetricsF& metrics = line.isCaption ? captionMetrics : valueMetrics;
        painter.setFont(line.isCaption ? captionFont : valueFont);
        const QString shown = metrics.elidedText(line.text, Qt::ElideRight, line.band.width());
        painter.save();
        painter.setClipRect(line.band);
        painter.drawText(line.band, Qt::AlignCenter | Qt::TextSingleLine, shown);
        painter.restore();
    }
}

void DisplayCell::paintCell(QPainter& painter) {
    if (panel) panel->prepareCellValues();
    paint(painter);
}

std::uint64_t DisplayCell::look() {
    // A plain cell draws its texts in its fonts and colours at its size
    // (paint): those tell its look without laying the texts out, twice a
    // second for every cell of every panel. Cells that draw more are probed.
    if (typeid(*this) == typeid(DisplayCell)) {
        if (panel) panel->prepareCellValues();
        std::uint64_t h = 0;
        const auto add = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001b3ULL + (h >> 29); };
        add(std::hash<std::string>{}(caption));
        add(std::hash<std::string>{}(value));
        add(captionShown ? 1 : 2);
        add(textColor);
        add(bkColor);
        add(qHash(valueFont.key()));
        add(qHash(captionFont.key()));
        add(static_cast<std::uint64_t>(width()) << 32 | static_cast<std::uint32_t>(height()));
        return h;
    }
    PaintProbe probe(*this);
    {
        QPainter painter(&probe);
        paintCell(painter);
    }
    return probe.fingerprint();
}

bool DisplayCell::repaintIfChanged() {
    if (shownLook && look() == *shownLook) return false;
    update();
    return true;
}

void DisplayCell::paintEvent(QPaintEvent*) {
    runGuarded([&] {
        shownLook = look();
        QPainter painter(this);
        paintCell(painter);
    });
}

QPoint DisplayCell::toPanelPoint(const QPoint& point) const {
    const QWidget* top = window();
    return top ? mapTo(top, point) : point;
}

void DisplayCell::mousePressEvent(QMouseEvent* event) {
    runGuarded([&] {
        const QPoint point = event->position().toPoint();
        if (event->button() == Qt::LeftButton) {
            if (panel && panel->beginSizingAt(toPanelPoint(point), event->globalPosition().toPoint())) return;
            dragArmed = true;
            pressPoint = point;
        } else if (event->button() == Qt::RightButton && panel) {
            const QPoint at = toPanelPoint(point);
            panel->handleRightClick(static_cast<unsigned>(event->modifiers()), at.x(), at.y());
        }
    });
}

void DisplayCell::dragTest(const QPoint& point, const QPoint& globalPoint) {
    if (!panel) return;
    if (panel->isMovingOrSizing()) {
        panel->trackPointer(globalPoint);
        return;
    }
    if (dragArmed && APIUtility::pointDistanceSq({pressPoint.x(), pressPoint.y()}, {point.x(), point.y()}) >
                         DragStartDistanceSq) {
        dragArmed = false;
        const QPoint at = toPanelPoint(point);
        panel->startDrag(at.x(), at.y());
        return;
    }
    panel->showSizingCursor(toPanelPoint(point), this);
}

void DisplayCell::mouseMoveEvent(QMouseEvent* event) {
    runGuarded([&] { dragTest(event->position().toPoint(), event->globalPosition().toPoint()); });
}

void DisplayCell::mouseReleaseEvent(QMouseEvent* event) {
    runGuarded([&] {
        // A click that was no drag leaves nothing armed behind it.
        dragArmed = false;
        if (event->button() == Qt::LeftButton && panel && panel->isMovingOrSizing()) panel->endMoveOrSize();
    });
}

void DisplayCell::leaveEvent(QEvent*) { dragArmed = false; }

void DisplayCell::keyPressEvent(QKeyEvent* event) {
    bool used = false;
    runGuarded([&] {
        const zelvo::platform::KeyMessage key = zelvo::platform::keyMessageOf(*event);
        if (panel) used = panel->keyDown(key.key, key.repeatCount, static_cast<unsigned>(key.flags));
    });
    if (!used) QWidget::keyPressEvent(event);
}

void DisplayCell::keyReleaseEvent(QKeyEvent* event) {
    bool used = false;
    runGuarded([&] {
        const zelvo::platform::KeyMessage key = zelvo::platform::keyMessageOf(*event);
        if (panel) used = panel->keyUp(key.key, key.repeatCount, static_cast<unsigned>(key.flags));
    });
    if (!used) QWidget::keyReleaseEvent(event);
}
