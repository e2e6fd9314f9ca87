// The cached text cells must look exactly as the stock delegate draws them.
#include "ZelvoDialog/CachedTextDelegate.h"

#include <QApplication>
#include <QImage>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* first;
    const char* second;
    Qt::Alignment secondAlignment;
};

// A list of two narrow columns holding short, long (elided), empty, right-aligned
// and two-line texts, one row selected, one current, one disabled and one cell in
// colours of its own. It takes the delegate it is given.
struct TwoColumnList {
    explicit TwoColumnList(QAbstractItemDelegate* delegate) {
        list.setColumnCount(2);
        list.setRootIsDecorated(false);
        list.setColumnWidth(0, 70);
        list.setColumnWidth(1, 60);
        list.resize(180, 260);
        const Row rows[] = {
            {"012345678", "1.23", Qt::AlignRight | Qt::AlignVCenter},
            {"A name far too long for its cell", "", Qt::AlignLeft | Qt::AlignVCenter},
            {"", "00:10:00", Qt::AlignHCenter | Qt::AlignVCenter},
            {"Two\nlines", "359.9", Qt::AlignRight | Qt::AlignVCenter},
            {"ÆØÅ æøå", "12345678901234567890", Qt::AlignRight | Qt::AlignVCenter},
        };
        for (const Row& row : rows) {
            auto* item = new QTreeWidgetItem(&list, {QString::fromUtf8(row.first), QString::fromUtf8(row.second)});
            item->setTextAlignment(1, row.secondAlignment);
        }
        list.topLevelItem(3)->setFlags(Qt::NoItemFlags);  // disabled: greyed text
        list.topLevelItem(2)->setBackground(1, QColor(255, 255, 0));
        list.topLevelItem(2)->setForeground(1, QColor(0, 0, 255));
        list.topLevelItem(1)->setSelected(true);
        list.setCurrentItem(list.topLevelItem(4), 1, QItemSelectionModel::NoUpdate);
        // A view does not own its delegate: the list does, as the program's lists do.
        delegate->setParent(&list);
        list.setItemDelegate(delegate);
        list.show();
        list.setFocus();
    }
    QImage picture() {
        QImage image(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        list.viewport()->render(&image);
        return image;
    }
    QTreeWidget list;
};

} // namespace

TEST(CachedTextDelegateTest, CellsLookAsTheStockDelegateDrawsThem) {
    auto* stock = new QStyledItemDelegate;
    TwoColumnList stockList(stock);
    auto* cached = new CachedTextDelegate;
    TwoColumnList cachedList(cached);
    const QImage expected = stockList.picture();
    EXPECT_EQ(cachedList.picture(), expected) << "first drawing, texts shaped";
    EXPECT_GT(cached->cachedTexts(), 0u);
    EXPECT_EQ(cachedList.picture(), expected) << "second drawing, from the shaped texts";

    // Changed texts and widths are shaped anew.
    for (TwoColumnList* list : {&stockList, &cachedList}) {
        list->list.topLevelItem(0)->setText(1, "123.45");
        list->list.setColumnWidth(0, 40);
    }
    EXPECT_EQ(cachedList.picture(), stockList.picture());

    // So is every text in a new font.
    for (TwoColumnList* list : {&stockList, &cachedList}) {
        QFont font = list->list.font();
        font.setPointSize(font.pointSize() + 3);
        font.setBold(true);
        list->list.setFont(font);
    }
    EXPECT_EQ(cachedList.picture(), stockList.picture());
}

TEST(CachedTextDelegateTest, TheCacheStaysBounded) {
    auto* cached = new CachedTextDelegate;
    TwoColumnList list(cached);
    for (int round = 0; round < 30; ++round) {
        for (int r = 0; r < list.list.topLevelItemCount(); ++r)
            list.list.topLevelItem(r)->setText(0, QString::number(round * 1000 + r * 7 + 0.25));
        for (int width = 20; width < 400; width += 5) {
            list.list.setColumnWidth(0, width);
            list.picture();
        }
    }
    EXPECT_LE(cached->cachedTexts(), 8192u);
}
