#include "ZelvoDialog/CListCtrlEx.h"

#include "GuiUtility/APIUtility.h"
#include "Registry/Registry.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionHeader>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Draws a header item's image right after its text, where the sort arrows stand
// (a plain header puts the image first). The heading has all the room its
// section leaves beside the image, and is shortened only when that room is too
// small for it in the font it is drawn in: rounded font measures would cut a
// heading that fits.
class ImageAfterTextStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (element != CE_HeaderLabel || header == nullptr) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QPixmap image;
        if (!header->icon.isNull()) {
            const int extent = pixelMetric(PM_SmallIconSize, option, widget);
            image = header->icon.pixmap(QSize(extent, extent), painter->device()->devicePixelRatio(),
                                        (header->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled);
        }
        const QSize imageSize = image.isNull() ? QSize(0, 0) : image.deviceIndependentSize().toSize();
        const int gap = image.isNull() ? 0 : pixelMetric(PM_HeaderMargin, option, widget);
        const QRect& rect = header->rect;
        const QFontMetricsF metrics(labelFont(*header, painter->font()));
        const int room = std::max(0, rect.width() - imageSize.width() - gap);
        const QString shown = textWidth(metrics, header->text) <= room
                                   ? header->text
                                   : metrics.elidedText(header->text, Qt::ElideRight, room);
        const int width = std::min(room, textWidth(metrics, shown));
        const int block = width + gap + imageSize.width();
        int left = rect.left();
        if (header->textAlignment & Qt::AlignRight)
            left = rect.right() + 1 - block;
        else if (header->textAlignment & Qt::AlignHCenter)
            left = rect.left() + (rect.width() - block) / 2;
        QStyleOptionHeader text(*header);
        text.icon = QIcon();
        text.text = shown;
        // The text's box reaches from its left to the section's right edge: a
        // fully hinted font lays a text out a pixel wider than it measures, and
        // a box of the measured width would cut its last letter.
        text.rect = QRect(left, rect.top(), rect.right() + 1 - left, rect.height());
        text.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        QProxyStyle::drawControl(element, &text, painter, widget);
        if (!image.isNull())
            painter->drawPixmap(left + width + gap, rect.top() + (rect.height() - imageSize.height()) / 2, image);
    }

    // A section as wide as its heading and image drawn above need.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (type != CT_HeaderSection || header == nullptr || header->text.isEmpty()) return size;
        QStyleOptionHeader probe(*header);
        probe.rect = QRect(0, 0, 1000, 100);
        const int labelInset = probe.rect.width() - subElementRect(SE_HeaderLabel, &probe, widget).width();
        int image = 0;
        if (!header->icon.isNull()) {
            const int extent = pixelMetric(PM_SmallIconSize, option, widget);
            const QSize actual = header->icon.actualSize(QSize(extent, extent));
            image = pixelMetric(PM_HeaderMargin, option, widget) + actual.width();
        }
        const QFontMetricsF metrics(header->fontMetrics);
        size.setWidth(std::max(size.width(), labelInset + textWidth(metrics, header->text) + image));
        return size;
    }

private:
    // The font the base style draws a heading in: bold on a highlighted section.
    static QFont labelFont(const QStyleOptionHeader& header, QFont font) {
        if (header.state & State_On) font.setBold(true);
        return font;
    }
    static int textWidth(const QFontMetricsF& metrics, const QString& text) {
        return static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
    }
};

} // namespace

QImage CListCtrlEx::sortArrowStrip() {
    QImage strip(27, 9, QImage::Format_RGB32);
    const QColor mask(192, 192, 192);
    strip.fill(mask);
    const QColor shade(128, 128, 128);
    const QColor light(255, 255, 255);
    QPainter painter(&strip);
    // Up: apex in the middle of the top row, base on the bottom row; shaded on the
    // upper-left edge, light on the right edge and the base.
    painter.setPen(shade);
    painter.drawLine(4, 0, 0, 8);
    painter.setPen(light);
    painter.drawLine(5, 2, 8, 8);
    painter.drawLine(0, 8, 8, 8);
    // Down: base on the top row, apex in the middle of the bottom row.
    painter.setPen(shade);
    painter.drawLine(9, 0, 17, 0);
    painter.drawLine(9, 0, 13, 8);
    painter.setPen(light);
    painter.drawLine(16, 2, 13, 8);
    return strip;
}

CListCtrlEx::CListCtrlEx(QWidget* parent, unsigned style) : ListViewControl(parent, style) {
    QImage strip = sortArrowStrip().convertToFormat(QImage::Format_ARGB32);
    APIUtility::setBitmapAlpha(strip, RGB(192, 192, 192), 0);
    for (int i = 0; i < 3; ++i) m_images[i] = QIcon(QPixmap::fromImage(strip.copy(i * 9, 0, 9, 9)));
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The header style shortens a heading, knowing the room its image leaves.
    header()->setTextElideMode(Qt::ElideNone);
    // Owned by the list, which outlives its header.
    auto* arrowsAfterText = new ImageAfterTextStyle;
    arrowsAfterText->setParent(this);
    header()->setStyle(arrowsAfterText);
}

int CListCtrlEx::headerImage(int column) const {
    return (column >= 0 && column < static_cast<int>(m_headerImages.size())) ? m_headerImages[static_cast<std::size_t>(column)]
                                                                               : -1;
}

void CListCtrlEx::refreshHeaderArrows() {
    const int columns = getColumnCount();
    m_headerImages.assign(static_cast<std::size_t>(columns), ImageNone);
    for (int c = 0; c < columns; ++c) {
        int image = ImageNone;
        if (c == m_sortColumn) image = m_sortAscending ? ImageAscending : ImageDescending;
        m_headerImages[static_cast<std::size_t>(c)] = image;
        headerItem()->setIcon(c, m_images[image]);
    }
}

void CListCtrlEx::sortItems() {
    const int columns = getColumnCount();
    const int rows = getItemCount();
    // A stored column that the list does not have (also a negative one from a
    // damaged setting) means unsorted.
    if (m_sortColumn >= columns || m_sortColumn < -1) m_sortColumn = -1;
    refreshHeaderArrows();
    if (m_sortColumn == -1) return;

    struct Row {
        std::vector<std::string> texts;
        ItemData data;
    };
    std::vector<Row> records;
    records.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        Row row;
        for (int c = 0; c < columns; ++c) row.texts.push_back(getItemText(r, c));
        row.data = getItemData(r);
        records.push_back(std::move(row));
    }
    const auto key = static_cast<std::size_t>(m_sortColumn);
    // Texts compare as byte strings: numbers in text form sort character by character.
    if (m_sortAscending)
        std::sort(records.begin(), records.end(), [key](const Row& a, const Row& b) { return a.texts[key] < b.texts[key]; });
    else
        std::sort(records.begin(), records.end(), [key](const Row& a, const Row& b) { return a.texts[key] > b.texts[key]; });

    const int horizontal = horizontalScrollBar()->value();
    const int vertical = verticalScrollBar()->value();
    setUpdatesEnabled(false);
    for (int r = 0; r < rows; ++r) {
        const Row& row = records[static_cast<std::size_t>(r)];
        for (int c = 0; c < columns; ++c) setItemText(r, c, row.texts[static_cast<std::size_t>(c)]);
        setItemData(r, row.data);
    }
    setUpdatesEnabled(true);
    horizontalScrollBar()->setValue(horizontal);
    verticalScrollBar()->setValue(vertical);
}

void CListCtrlEx::autoSizeColumns() { autoSizeColumnsToContents(); }

void CListCtrlEx::readSettingsFromRegistry(const std::string& keyPath) {
    APIUtility::restoreListColumnWidths(this, keyPath);
    readRegistryInt(keyPath, "sort column", m_sortColumn);
    readRegistryBool(keyPath, "sort ascending", m_sortAscending);
    refreshHeaderArrows();
}

void CListCtrlEx::writeSettingsToRegistry(const std::string& keyPath) const {
    APIUtility::saveListColumnWidths(this, keyPath);
    writeRegistryInt(keyPath, "sort column", m_sortColumn);
    writeRegistryBool(keyPath, "sort ascending", m_sortAscending);
}

void CListCtrlEx::onHeaderItemClick(int column, int button) {
    if (button != 0) return;
    if (column != m_sortColumn) {
        m_sortColumn = column;
        m_sortAscending = true;
    } else if (m_sortAscending) {
        m_sortAscending = false;
    } else {
        // The third click: unsorted; the direction stays, so any next click starts ascending.
        m_sortColumn = -1;
        refreshHeaderArrows();
    }
    sortItems();
}
