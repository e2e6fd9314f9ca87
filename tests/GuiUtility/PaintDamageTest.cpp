// The marks of a paint probe and the boxes that differ between two runs: every
// pixel that two runs of painting code really paint differently lies in a
// changed box, and runs that paint alike leave none.
#include "GuiUtility/PaintDamage.h"
#include "GuiUtility/PaintProbe.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <string>

namespace {

using Scene = std::function<void(QPainter&, int run)>;

// The run number, 0 or 1, picks the variant of the scene. The size and format match those given to
// the probe, so pixels and boxes share one coordinate system.
QImage painted(const Scene& scene, int run) {
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene(painter, run);
    return image;
}

// Runs the same scene on a probe, which hands back marks instead of pixels. The painter is ended
// before the marks are taken, so that the painting is complete.
std::vector<PaintMark> probed(const Scene& scene, int run) {
    const QImage like(160, 120, QImage::Format_ARGB32_Premultiplied);
    PaintProbe probe(like);
    QPainter painter(&probe);
    scene(painter, run);
    painter.end();
    return probe.takeMarks();
}

// Pixels that differ between the runs and lie in no changed box.
int uncovered(const Scene& scene) {
    const QImage a = painted(scene, 0);
    const QImage b = painted(scene, 1);
    const std::vector<QRect> boxes = changedBoxes(probed(scene, 0), probed(scene, 1));
    int missed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Equal pixels are skipped even inside a box: a box may be larger than the change, but
            // it must not be too small.
            if (a.pixel(x, y) == b.pixel(x, y)) continue;
            bool covered = false;
            for (const QRect& box : boxes) covered = covered || box.contains(x, y);
            if (!covered) ++missed;
        }
    return missed;
}

// Guards against empty cases: two runs that paint the same would leave nothing uncovered and pass
// without testing anything.
int changedPixels(const Scene& scene) {
    const QImage a = painted(scene, 0);
    const QImage b = painted(scene, 1);
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Only the squares with an odd x + y take the shade; the blue ones are the same in both runs, as
// are size and place.
QImage chequer(int shade) {
    QImage picture(12, 12, QImage::Format_ARGB32);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) picture.setPixel(x, y, (x + y) % 2 ? qRgb(shade, 0, 0) : qRgb(0, 0, 255));
    return picture;
}

struct Case {
    std::string name;
    Scene scene;
};

} // namespace

TEST(PaintDamage, EveryPixelTheRunsPaintDifferentlyLiesInAChangedBox) {
    const std::vector<Case> cases = {
        {"a ship symbol moved by a pixel",
         [](QPainter& p, int run) {
             // With smooth edges and a position between pixels, the outline also tints pixels it
             // only partly covers, and these must lie in a box too.
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(QPen(Qt::black, 2));
             p.setBrush(Qt::yellow);
             const QPointF at(50.5 + run, 40.25);
             p.drawPolygon(QPolygonF({at + QPointF(0, -12), at + QPointF(6, 8), at + QPointF(-6, 8)}));
         }},
        {"a thick mitred zig-zag that turns sharper",
         [](QPainter& p, int run) {
             QPen pen(Qt::darkGreen, 7);
             // A mitred corner reaches further than half the pen's width. In run 0 the tip stands
             // about 3.5 / sin(33.7°) = 6.3 pixels beyond the corner point, not 3.5.
             pen.setJoinStyle(Qt::MiterJoin);
             pen.setMiterLimit(6);
             p.setPen(pen);
             p.drawPolyline(QPolygonF({QPointF(20, 90), QPointF(60, 30.0 + 10 * run), QPointF(100, 90)}));
         }},
        {"a label whose figures change",
         [](QPainter& p, int run) {
             QFont font("Liberation Sans");
             font.setPixelSize(15);
             // Slanted glyphs can reach outside the width that the text advances by.
             font.setItalic(true);
             p.setFont(font);
             p.drawText(QPointF(30, 60), run ? QStringLiteral("fjord 12.7 kn") : QStringLiteral("fjord 12.1 kn"));
         }},
        {"a picture whose pixels change in place",
         [](QPainter& p, int run) { p.drawImage(QPointF(70, 20), chequer(run ? 200 : 90)); }},
        {"two overlapping marks drawn the other way round",
         [](QPainter& p, int run) {
             // Both runs paint the same two marks; only the order differs. The pixels that change
             // are the 20 by 20 overlap, so comparing marks without their order would miss them.
             const QRectF a(30, 30, 40, 30), b(50, 40, 40, 30);
             p.fillRect(run ? b : a, run ? Qt::blue : Qt::red);
             p.fillRect(run ? a : b, run ? Qt::red : Qt::blue);
         }},
        {"a rotated vector line of a target",
         [](QPainter& p, int run) {
             p.setRenderHint(QPainter::Antialiasing);
             // The line is given in turned and shifted coordinates, while the boxes have to be in
             // the image's own. The square caps add 1.5 pixels at the ends.
             p.translate(80, 60);
             p.rotate(30 + 5 * run);
             p.setPen(QPen(Qt::magenta, 3, Qt::DashLine, Qt::SquareCap));
             p.drawLine(QPointF(0, 0), QPointF(0, -45));
         }},
        {"a symbol that blinks out",
         [](QPainter& p, int run) {
             p.setPen(QPen(Qt::red, 1));
             p.drawEllipse(QRectF(20, 20, 18, 18));
             // Painted in run 0 alone, so its old place must be reported although run 1 has no
             // mark there.
             if (run == 0) p.drawEllipse(QRectF(110, 70, 14, 14));
         }},
        {"a clip that grows over a fill",
         [](QPainter& p, int run) {
             // The fill is the same both times; the clip's width goes from 40 to 60, which
             // uncovers the columns 50 to 69.
             p.setClipRect(QRect(10, 10, 40 + 20 * run, 40));
             p.fillRect(QRect(0, 0, 160, 120), QColor(0, 128, 0, 128));
         }},
        {"a pen whose colour alone changes",
         [](QPainter& p, int run) {
             // Same place and same shape, so the colour has to count as part of the mark.
             p.setPen(QPen(run ? Qt::black : Qt::gray, 1));
             p.drawLine(0, 100, 159, 100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(changedPixels(c.scene), 0) << "the case must change something";
        EXPECT_EQ(uncovered(c.scene), 0);
    }
}

TEST(PaintDamage, RunsThatPaintAlikeChangeNothingAndKeepTheirFingerprint) {
    const Scene scene = [](QPainter& p, int) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(QRectF(10, 10, 30, 30));
        QFont font("Liberation Sans");
        font.setPixelSize(12);
        p.setFont(font);
        p.drawText(QPointF(50, 50), QStringLiteral("MMSI 219000123"));
        p.drawImage(QPointF(100, 10), chequer(50));
    };
    EXPECT_TRUE(changedBoxes(probed(scene, 0), probed(scene, 1)).empty());
    const QImage like(160, 120, QImage::Format_ARGB32_Premultiplied);
    PaintProbe first(like), second(like);
    {
        // The inner block destroys both painters before the fingerprints are read.
        QPainter a(&first), b(&second);
        scene(a, 0);
        scene(b, 1);
    }
    EXPECT_EQ(first.fingerprint(), second.fingerprint());
}

TEST(PaintDamage, OnlyTheMovedOfManyMarksIsDamaged) {
    // A hundred targets, one of which moves: the damage is its old and new
    // places, not the whole picture.
    const Scene scene = [](QPainter& p, int run) {
        for (int i = 0; i < 100; ++i) {
            // Target 42 sits in column 2, row 4, at (35, 49), and moves to x = 38. Its neighbour
            // starts at x = 50, so the two stay apart.
            const int dx = i == 42 ? 3 * run : 0;
            p.fillRect(QRect(5 + (i % 10) * 15 + dx, 5 + (i / 10) * 11, 6, 6), Qt::darkBlue);
        }
    };
    const std::vector<QRect> boxes = mergeBoxes(changedBoxes(probed(scene, 0), probed(scene, 1)), 0);
    // The old and the new place overlap, so they merge even with a gap of 0: 9 by 6 pixels, far
    // below the limit of 400. The assertion also protects the access to boxes[0].
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_LT(boxes[0].width() * boxes[0].height(), 20 * 20);
    EXPECT_EQ(uncovered(scene), 0);
}

TEST(PaintDamage, MergedBoxesCoverEveryBoxAndKeepApartWhatLiesFarApart) {
    // The first two boxes have 2 free columns between them, within the gap of 4, and merge. The
    // third is far away and stays alone, and the empty one adds nothing, which leaves two.
    const std::vector<QRect> boxes = {QRect(0, 0, 10, 10), QRect(12, 0, 10, 10), QRect(100, 100, 5, 5), QRect()};
    const std::vector<QRect> merged = mergeBoxes(boxes, 4);
    ASSERT_EQ(merged.size(), 2u);
    for (const QRect& box : boxes) {
        // QRect::contains is false for an empty rectangle, so the last box would fail the check
        // below.
        if (box.isEmpty()) continue;
        bool inside = false;
        for (const QRect& m : merged) inside = inside || m.contains(box);
        EXPECT_TRUE(inside);
    }
}

TEST(PaintDamage, WidgetFingerprintFollowsWhatItPaints) {
    struct Label : QWidget {
        QString text = QStringLiteral("12.3 kn");
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.drawText(rect(), Qt::AlignCenter, text);
        }
    } label;
    // The widget is not shown, so no layout gives it a size; without one there would be little to
    // paint.
    label.resize(80, 20);
    const std::uint64_t shown = paintFingerprint(label);
    // Painting again without a change must give the same value, or the difference below would
    // prove nothing.
    EXPECT_EQ(paintFingerprint(label), shown);
    label.text = QStringLiteral("12.4 kn");
    EXPECT_NE(paintFingerprint(label), shown);
}
