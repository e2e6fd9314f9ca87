// The targets' chart drawing reuses what did not change (trail discs, symbol
// outlines, label layouts) and leaves out what lies off the picture: the
// pixels stay those of the painter's own plain calls, also for targets whose
// trail, vector or label reaches into the picture from outside and after the
// targets moved on.
#include "KernalSettings/KernalSettings.h"
#include "Vessel/FixedOutline.h"
#include "Vessel/ShapeSprite.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/TargetLabel.h"
#include "GuiUtility/PaintDamage.h"
#include "GuiUtility/PaintProbe.h"
#include "VesselTestSupport.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>

using namespace vesseltest;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Sea with depth shading, land and lines: a chart-like picture under the targets.
QImage chartPicture() {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) image.setPixel(x, y, qRgb(150 + x % 90, 190 + y % 60, 230 - (x + y) % 50));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(QColor(230, 210, 150));
    painter.setPen(QPen(QColor(40, 40, 40), 2));
    painter.drawEllipse(QRectF(250, -40, 200, 150));
    painter.drawLine(QPointF(0, 200.5), QPointF(400, 120.25));
    return image;
}

// How far two pictures of the same size are apart: the pixels that differ and
// the largest difference in a channel.
struct Difference {
    int pixels = 0;
    int largest = 0;
};

Difference differenceOf(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (p == q) continue;
            ++d.pixels;
            for (const int delta : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)})
                d.largest = std::max(d.largest, std::abs(delta));
        }
    return d;
}

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

QColor withAlpha(COLORREF colour, int alpha) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour), alpha); }

// A target's trail, outline and label drawn with the painter's own plain calls,
// nothing kept: the discs of the trail, the outline filled and outlined in one
// call, the label as a text in its box.
void paintPlainly(QPainter& painter, const FakeTarget& target, const ChartView& view) {
    StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
    const MovingObjectSymbol* symbol = target.getSymbol();
    const MovingObjectSettings& settings = symbol->getSettings();
    if (s->getShowPastHistoryAIS() && !target.getPastHistory().empty()) {
        int alpha = symbol->getAlpha();
        if (alpha > 64) alpha = std::max(64, alpha / 2);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(withAlpha(settings.penColor, alpha), 1));
        painter.setBrush(withAlpha(settings.brushColor, alpha));
        const std::size_t n = target.getPastHistory().size();
        for (std::size_t i = 0; i < n; ++i) {
            const int radius = std::max(2, 6 - static_cast<int>(4 * i / n));
            const QPoint p = view.geo2Client(target.getPastHistory()[i]);
            painter.drawEllipse(QRectF(p.x() - radius, p.y() - radius, 2.0 * radius, 2.0 * radius));
        }
        painter.restore();
    }

    const QPointF p(view.geo2Client(target.getPosition()));
    const auto* outline = dynamic_cast<const FixedOutline*>(symbol);
    ASSERT_NE(outline, nullptr);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(symbol->getPenColor(), 3));
    painter.setBrush(symbol->getBrushColor());
    painter.drawPolygon(rotatedPolygon(outline->getOutline(), target.getHeadingOrCourse() - view.getUpDir() - 90.0, p));
    painter.restore();

    const QFont& font = *s->getTgtInfoGdiFont();
    const QString text = QString::fromStdString(std::to_string(target.info.id) + "\n" + target.info.name);
    const QSizeF box =
        QFontMetricsF(font).boundingRect(QRectF(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text).size();
    // Placement 2 (astern, north-based) or 0x40 (to starboard, course-based).
    const double direction = s->getTgtInfoTxtPlacement() == 2 ? 0.0 : 90.0 - target.getCourseOverGround().value;
    const double phi = radians(90.0 - view.getUpDir() - direction);
    const double c = std::cos(phi);
    const double sn = std::sin(phi);
    const double w = box.width();
    const double t = box.height();
    const double e = std::fabs(c) < 1e-9 ? t : std::fabs(sn) < 1e-9 ? w : std::min(w / std::fabs(c), t / std::fabs(sn));
    const double reach = e / 2.0 + settings.minimumPixelSize / 2.0;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(font);
    painter.setPen(withAlpha(s->getTgtInfoTxtColor(), 200));
    painter.drawText(QRectF(p.x() + reach * c - w / 2.0, p.y() + reach * sn - t / 2.0, w, t),
                     Qt::AlignHCenter | Qt::AlignTop, text);
    painter.restore();
}

class TargetPaintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        KernalSettings::getInstance()->setArpaTargetsBlinkStatus(false);
        StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
        s->setShowVectors(false);
        s->setShowTgtNumber(true);
        s->setShowTgtName(true);
        s->setTgtInfoTxtPlacement(2);
        s->setShowPastHistoryAIS(true);
    }

    // Targets all over the picture and round it (some wholly outside, some
    // reaching in), on every course, each with a full trail behind it.
    void makeHarbour(int count) {
        const char* names[] = {"SKIB 0001", "NORDLYS", "ÆRØSKØBING FÆRGE", "TUG  7 ", "", "Ålborg Ø", "AV WATT", "X"};
        std::mt19937 random(52);
        std::uniform_int_distribution<int> x(-90, kWidth + 90);
        std::uniform_int_distribution<int> y(-70, kHeight + 70);
        std::uniform_real_distribution<double> course(0.0, 360.0);
        const MovingObjectSettings settings = StaticMovingObjectSettings::getInstance()->getArpaTargetSettings();
        for (int i = 0; i < count; ++i) {
            auto target = std::make_unique<FakeTarget>();
            target->info.id = 219000000 + i;
            target->info.name = names[i % 8];
            target->info.targetType = 1;
            target->info.status = 1;
            // Whole degrees now and then: shapes along the pixel grid.
            const double c = i % 5 == 0 ? 90.0 * (i % 4) : course(random);
            target->setCourseAndSpeed(c, 8.0);
            target->setHeading(c);
            target->createSymbol(settings);
            const QPointF at(x(random), y(random));
            const QPointF back(-std::sin(radians(c)) * 3.0, std::cos(radians(c)) * 3.0);
            for (int k = 20; k >= 0; --k) {
                target->setPosition(view.client2Geo((at + back * k).toPoint()));
                target->addPastHistoryPoint();
            }
            targets.push_back(std::move(target));
        }
    }

    // Every target moved on by whole pixels.
    void moveAll(const QPoint& by) {
        for (auto& target : targets) target->setPosition(view.client2Geo(view.geo2Client(target->getPosition()) + by));
    }

    QImage paintedByTargets() {
        QImage image = chartPicture();
        QPainter painter(&image);
        for (auto& target : targets) target->paint(painter, view);
        return image;
    }

    QImage paintedPlainly() {
        QImage image = chartPicture();
        QPainter painter(&image);
        for (auto& target : targets) paintPlainly(painter, *target, view);
        return image;
    }

    FlatChartView view{GeoPos(55.5, 11.25), 10.0, kWidth, kHeight};
    std::vector<std::unique_ptr<FakeTarget>> targets;
};

TEST_F(TargetPaintingTest, OutlinesAndLabelsAreThePaintersOwnPixelsBeforeAndAfterTheTargetsMove) {
    StaticMovingObjectSettings::getInstance()->setShowPastHistoryAIS(false);
    makeHarbour(80);
    for (const int placement : {2, 0x40}) {
        StaticMovingObjectSettings::getInstance()->setTgtInfoTxtPlacement(placement);
        // The course-based labels on a chart turned course up.
        view.upDir = placement == 2 ? 0.0 : 20.0;
        for (const QPoint& by : {QPoint(0, 0), QPoint(0, 0), QPoint(7, -3), QPoint(-60, 41)}) {
            moveAll(by);
            const Difference d = differenceOf(paintedByTargets(), paintedPlainly());
            EXPECT_EQ(d.pixels, 0) << "placement " << placement << ", moved by " << by.x() << "," << by.y();
        }
    }
}

// The trail discs' outline is a one-pixel pen that the painter draws in short
// segments, some pixels of it taking two: blended as one picture, those come
// out within a few 255ths of the painter's colour (the rounding of one blend
// instead of two). Every other pixel is the same.
TEST_F(TargetPaintingTest, TrailsDifferOnlyInTheRoundingOfTheirDiscsOutlines) {
    makeHarbour(80);
    // Moved, and on a chart turned course up.
    const struct {
        QPoint by;
        double up;
    } cases[] = {{QPoint(0, 0), 0.0}, {QPoint(0, 0), 0.0}, {QPoint(11, 5), 0.0}, {QPoint(0, 0), 35.0}};
    for (const auto& [by, up] : cases) {
        view.upDir = up;
        moveAll(by);
        // Where the discs' outlines lie.
        QImage outlines(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        outlines.fill(Qt::transparent);
        {
            QPainter painter(&outlines);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(Qt::black, 1));
            for (const auto& target : targets)
                for (const GeoPos& point : target->getPastHistory()) {
                    const QPoint p = view.geo2Client(point);
                    for (int radius = 2; radius <= 6; ++radius)
                        painter.drawEllipse(QRectF(p.x() - radius, p.y() - radius, 2.0 * radius, 2.0 * radius));
                }
        }
        const QImage drawn = paintedByTargets();
        const QImage plain = paintedPlainly();
        int differing = 0;
        int largest = 0;
        int elsewhere = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const QRgb p = drawn.pixel(x, y);
                const QRgb q = plain.pixel(x, y);
                if (p == q) continue;
                ++differing;
                if (qAlpha(outlines.pixel(x, y)) == 0) ++elsewhere;
                for (const int delta : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                    largest = std::max(largest, std::abs(delta));
            }
        EXPECT_EQ(elsewhere, 0) << "moved by " << by.x() << "," << by.y();
        EXPECT_LE(largest, 3) << differing << " pixels differ, moved by " << by.x() << "," << by.y();
    }
}

// A painter that pictures cannot stand in for (here one that clips) gets the
// painter's own drawing of everything.
TEST_F(TargetPaintingTest, APainterThatClipsGetsThePlainDrawing) {
    makeHarbour(40);
    QImage drawn = chartPicture();
    QImage plain = chartPicture();
    for (QImage* image : {&drawn, &plain}) {
        QPainter painter(image);
        painter.setClipRect(QRect(30, 20, 300, 250));
        for (auto& target : targets) {
            if (image == &drawn)
                target->paint(painter, view);
            else
                paintPlainly(painter, *target, view);
        }
    }
    EXPECT_EQ(differenceOf(drawn, plain).pixels, 0);
}

QFont labelFont(int pixels) {
    QFont font("Arial");
    font.setPixelSize(pixels);
    return font;
}

QImage labelPicture() {
    QImage image(220, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 220, 240));
    return image;
}

TEST(TargetLabelLayoutTest, KeptLayoutsDrawAsDrawTextInTheBoxAndMeasureAsItsFontDoes) {
    const char* texts[] = {"219000123\nSKIB 0123", "7\nALPHA", "7", "ALPHA", "123\n", "\nNAME", "12\nTUG  7 ",
                           "5\nÆRØSKØBING FÆRGE", "99\nAV WATT", "1\n2\n3", "tab\there", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"};
    const QPointF places[] = {{20.0, 10.0}, {33.37, 12.5}, {-14.2, 30.75}, {150.6, -9.3}, {60.125, 55.9}};
    for (const int pixels : {16, 11}) {
        const QFont font = labelFont(pixels);
        TargetLabel label;
        for (const char* raw : texts) {
            const QString text = QString::fromUtf8(raw);
            label.setText(font, text);
            const QSizeF box =
                QFontMetricsF(font).boundingRect(QRectF(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text).size();
            EXPECT_EQ(label.getSize(), box) << raw;
            for (const QPointF& at : places) {
                const QRectF placed(at, box);
                QImage expected = labelPicture();
                QImage actual = labelPicture();
                {
                    QPainter painter(&expected);
                    painter.setRenderHint(QPainter::TextAntialiasing, true);
                    painter.setRenderHint(QPainter::Antialiasing, true);
                    painter.setFont(font);
                    painter.setPen(QColor(255, 0, 0, 200));
                    painter.drawText(placed, Qt::AlignHCenter | Qt::AlignTop, text);
                }
                {
                    QPainter painter(&actual);
                    label.draw(painter, placed, QColor(255, 0, 0, 200), QPainter::TextAntialiasing | QPainter::Antialiasing);
                }
                EXPECT_TRUE(actual == expected) << raw << " at " << at.x() << "," << at.y() << ", " << pixels << " px";
            }
        }
    }
}

// A font sized in points is laid out anew each time, as drawText does.
TEST(TargetLabelLayoutTest, FontsInPointsAreDrawnAnew) {
    QFont font("Liberation Serif");
    font.setPointSize(11);
    const QString text = QStringLiteral("42\nKATTEGAT");
    TargetLabel label;
    label.setText(font, text);
    const QRectF box(QPointF(10.5, 7.25), label.getSize());
    QImage expected = labelPicture();
    QImage actual = labelPicture();
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(font);
        painter.setPen(Qt::darkBlue);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, text);
    }
    {
        QPainter painter(&actual);
        label.draw(painter, box, Qt::darkBlue, QPainter::TextAntialiasing);
    }
    EXPECT_TRUE(actual == expected);
}

// A label that moves or changes its text: what a window notes of its drawing
// on a probe marks every pixel its drawing changes, and a label that stays
// marks none.
TEST(TargetLabelLayoutTest, TheProbesMarksCoverEveryPixelALabelChanges) {
    const QFont font = labelFont(16);
    struct Case {
        const char* name;
        const char* before;
        const char* after;
        QPointF from, to;
        QColor colour;
    };
    const Case cases[] = {
        {"moved a pixel and a half", "219000123\nSKIB 0123", "219000123\nSKIB 0123", {40.0, 20.0}, {41.5, 21.0}, Qt::red},
        {"a new name", "7\nALPHA", "7\nALPHABET", {60.0, 15.0}, {60.0, 15.0}, Qt::red},
        {"a new colour", "12\nTUG", "12\nTUG", {30.0, 30.0}, {30.0, 30.0}, Qt::blue},
        {"stays", "12\nTUG", "12\nTUG", {30.0, 30.0}, {30.0, 30.0}, Qt::red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetLabel before, after;
        before.setText(font, QString::fromUtf8(c.before));
        after.setText(font, QString::fromUtf8(c.after));
        const auto draw = [&](QPaintDevice& device, const TargetLabel& label, const QPointF& at, const QColor& colour) {
            QPainter painter(&device);
            label.draw(painter, QRectF(at, label.getSize()), colour, QPainter::TextAntialiasing | QPainter::Antialiasing);
        };
        QImage a = labelPicture(), b = labelPicture();
        draw(a, before, c.from, Qt::red);
        draw(b, after, c.to, c.colour);
        PaintProbe first(a), second(b);
        draw(first, before, c.from, Qt::red);
        draw(second, after, c.to, c.colour);
        const std::vector<QRect> boxes = changedBoxes(first.takeMarks(), second.takeMarks());
        int changed = 0, missed = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) == b.pixel(x, y)) continue;
                ++changed;
                bool covered = false;
                for (const QRect& box : boxes) covered = covered || box.contains(x, y);
                missed += covered ? 0 : 1;
            }
        EXPECT_EQ(missed, 0) << "of " << changed << " changed pixels";
        EXPECT_EQ(boxes.empty(), changed == 0);
    }
}

TEST(ShapeSpriteTest, ACheckedPictureBlendsToThePaintersPixelsWhereverItIsMoved) {
    const QPolygonF shape({QPointF(40.3, 30.0), QPointF(71.6, 44.2), QPointF(38.1, 58.9)});
    const auto drawAt = [&](const QPoint& by) {
        return [&, by](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(QColor(0, 255, 0, 128), 3));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolygon(shape.translated(by));
        };
    };
    const ShapeSprite sprite =
        ShapeSprite::paint(shape.boundingRect().toAlignedRect().adjusted(-3, -3, 3, 3), drawAt(QPoint()),
                           ShapeSprite::Check::Each);
    ASSERT_TRUE(sprite.isUsable());
    // Moved about, and partly off the picture.
    for (const QPoint& by : {QPoint(0, 0), QPoint(13, -4), QPoint(-50, 10), QPoint(140, 30)}) {
        QImage expected = chartPicture().copy(0, 0, 200, 100);
        QImage actual = expected.copy();
        {
            QPainter painter(&expected);
            drawAt(by)(painter);
        }
        {
            QPainter painter(&actual);
            ASSERT_TRUE(ShapeSprite::canBlendOn(painter));
            sprite.blend(painter, by);
        }
        EXPECT_TRUE(actual == expected) << by.x() << "," << by.y();
    }
}

// Two translucent shapes over each other blend twice where they meet: one
// picture of both cannot give those pixels, and a checked one is refused.
TEST(ShapeSpriteTest, ACheckedPictureThatBlendsOtherwiseIsRefused) {
    const auto overlapping = [](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 30, 60, 100));
        painter.drawRect(QRect(0, 0, 20, 20));
        painter.drawRect(QRect(10, 10, 20, 20));
    };
    EXPECT_FALSE(ShapeSprite::paint(QRect(0, 0, 30, 30), overlapping, ShapeSprite::Check::Each).isUsable());
    EXPECT_TRUE(ShapeSprite::paint(QRect(0, 0, 30, 30), overlapping, ShapeSprite::Check::None).isUsable());
    // The first of a kind decides for the kind.
    EXPECT_FALSE(ShapeSprite::paint(QRect(0, 0, 30, 30), overlapping, ShapeSprite::Check::FirstOfKind, "two squares").isUsable());
    const auto one = [](QPainter& painter) { painter.fillRect(QRect(2, 2, 5, 5), Qt::red); };
    EXPECT_FALSE(ShapeSprite::paint(QRect(0, 0, 30, 30), one, ShapeSprite::Check::FirstOfKind, "two squares").isUsable());
    EXPECT_TRUE(ShapeSprite::paint(QRect(0, 0, 30, 30), one, ShapeSprite::Check::FirstOfKind, "one square").isUsable());
    EXPECT_FALSE(ShapeSprite().isUsable());

    QImage opaque(10, 10, QImage::Format_ARGB32);
    QPainter painter(&opaque);
    EXPECT_FALSE(ShapeSprite::canBlendOn(painter));
}

} // namespace
