#pragma once
// An item delegate for lists that repaint many rows of short, single-line texts
// often (the target list every half second): the style draws the cell's panel and
// focus frame as usual, while each text is shaped once and then drawn from that
// shape until it, its cell width, its alignment or the font change. Cells the
// fast path does not cover (icons, check boxes, wrapping, several lines,
// right-to-left, editing) are drawn by the style as the stock delegate draws them.
#include <QFont>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <unordered_map>

class CachedTextDelegate : public QStyledItemDelegate {
public:
    explicit CachedTextDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Draws a cell whose option is already filled in (initStyleOption).
    void paintPrepared(QPainter* painter, const QStyleOptionViewItem& option) const;
    std::size_t cachedTexts() const { return m_texts.size(); }

private:
    struct Key {
        QString text;
        int width;
        int flags;  // alignment and elide mode
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    struct Shaped {
        QStaticText text;
        qreal width;
        int height;
        QRectF ink;  // what the glyphs cover, from the top left of the line
    };
    const Shaped& shaped(const QStyleOptionViewItem& option, int width) const;

    // The texts are shaped in this font; another font starts afresh.
    mutable QFont m_font;
    mutable std::unordered_map<Key, Shaped, KeyHash> m_texts;
};
