#include "ZelvoDialog/CachedTextDelegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace {

// Enough for every visible cell of a long list several times over; the texts of
// moving targets change all the time, and old ones are simply dropped.
constexpr std::size_t kMostTexts = 8192;

bool fastPathCovers(const QStyleOptionViewItem& option) {
    constexpr auto extras = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                            QStyleOptionViewItem::HasDecoration;
    return !(option.features & extras) && option.direction == Qt::LeftToRight &&
           !(option.state & QStyle::State_Editing) && !option.text.contains(QChar::LineSeparator) &&
           !option.text.contains(u'\n');
}

} // namespace

std::size_t CachedTextDelegate::KeyHash::operator()(const Key& key) const noexcept {
    return qHash(key.text) ^ (std::size_t(key.width) << 8) ^ std::size_t(key.flags);
}

void CachedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem prepared(option);
    initStyleOption(&prepared, index);
    paintPrepared(painter, prepared);
}

const CachedTextDelegate::Shaped& CachedTextDelegate::shaped(const QStyleOptionViewItem& option, int width) const {
    if (!(option.font == m_font)) {
        m_texts.clear();
        m_font = option.font;
    }
    const Key key{option.text, width, int(option.displayAlignment) | (int(option.textElideMode) << 16)};
    if (const auto found = m_texts.find(key); found != m_texts.end()) return found->second;
    if (m_texts.size() >= kMostTexts) m_texts.clear();
    const QFontMetricsF metrics(option.font);
    const QString shown = metrics.elidedText(option.text, option.textElideMode, width);
    Shaped entry{QStaticText(shown), 0.0, 0, metrics.boundingRect(shown).translated(0.0, metrics.ascent())};
    entry.text.setTextFormat(Qt::PlainText);
    entry.text.setPerformanceHint(QStaticText::AggressiveCaching);
    entry.text.prepare(QTransform(), option.font);
    // The line as a text layout measures it, so that the text sits where the
    // style would have put it.
    QTextLayout layout(shown, option.font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    layout.endLayout();
    entry.width = line.naturalTextWidth();
    entry.height = layout.boundingRect().size().toSize().height();
    return m_texts.emplace(key, std::move(entry)).first->second;
}

void CachedTextDelegate::paintPrepared(QPainter* painter, const QStyleOptionViewItem& option) const {
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!fastPathCovers(option)) {
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
        return;
    }
    // Panel and focus frame by the style, without the text; a plain cell has
    // neither, and asking the style for nothing is what costs most here.
    constexpr auto marked = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
    if ((option.state & marked) || option.backgroundBrush.style() != Qt::NoBrush) {
        QStyleOptionViewItem frame(option);
        frame.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &frame, painter, widget);
    }
    if (option.text.isEmpty()) return;

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
    if (area.width() <= 0) return;
    const Shaped& text = shaped(option, area.width());

    QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) group = QPalette::Inactive;
    const QColor colour = option.palette.color(group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                               : QPalette::Text);
    qreal x = area.x();
    const Qt::Alignment horizontal = QStyle::visualAlignment(option.direction, option.displayAlignment) & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight) x += area.width() - text.width;
    else if (horizontal & Qt::AlignHCenter) x += (area.width() - text.width) / 2;
    const QRect lineRect = QStyle::alignedRect(Qt::LeftToRight, option.displayAlignment & Qt::AlignVertical_Mask,
                                               QSize(area.width(), text.height), area);
    // The text is elided to its cell's width, yet accents and tails may reach
    // out of a low row: only then is the cell clipped, since a full save of the
    // painter is dear at this rate.
    const QPointF at(x, lineRect.top());
    const bool clip = !QRectF(option.rect).contains(text.ink.translated(at));
    if (clip) {
        painter->save();
        painter->setClipRect(option.rect, Qt::IntersectClip);
    }
    const QPen pen = painter->pen();
    const QFont font = painter->font();
    painter->setFont(option.font);
    painter->setPen(colour);
    painter->drawStaticText(at, text.text);
    painter->setPen(pen);
    painter->setFont(font);
    if (clip) painter->restore();
}
