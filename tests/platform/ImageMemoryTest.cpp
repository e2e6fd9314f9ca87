#include "platform/ImageMemory.h"
#include "platform/ScreenMetrics.h"

#include <QImage>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace zelvo::platform;

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

// Every pixel of the image has this colour.
bool allOf(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] != colour) return false;
    }
    return true;
}

} // namespace

// A window of 400 x 300 on a screen of 640 x 480 changes size: each new size
// that fits the memory kept lies on it, one beyond it on memory of its own.
TEST(ImageMemoryTest, SizesWithinTheMemoryKeepItAndLargerOnesGetNew) {
    const ScopedScreenPixelsOverride screen(640, 480);
    struct Step {
        const char* what;
        QSize size;
        bool samePixels;
    };
    const std::vector<Step> steps = {
        {"the same size", QSize(400, 300), true},
        {"smaller", QSize(200, 100), true},
        {"larger, still within the screen", QSize(640, 480), true},
        {"taller and narrower, as many bytes", QSize(320, 960), true},
        {"larger than the screen", QSize(800, 600), false},
        {"back within the larger memory", QSize(700, 500), true},
    };
    ImageMemory memory;
    QImage image;
    memory.reshape(image, QSize(400, 300), kFormat);
    ASSERT_FALSE(image.isNull());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const uchar* before = image.constBits();
        memory.reshape(image, step.size, kFormat);
        ASSERT_EQ(image.size(), step.size);
        EXPECT_EQ(image.format(), kFormat);
        EXPECT_EQ(image.constBits() == before, step.samePixels);
        // Painted on in place: the image is its memory's only user.
        image.fill(0xff336699u);
        EXPECT_EQ(image.constBits(), image.bits());
        EXPECT_TRUE(allOf(image, 0xff336699u));
    }
}

// A copy made elsewhere (a picture being saved, say) keeps the pixels it was
// made with: the next size goes to new memory, and the copy outlives the
// memory's owner.
TEST(ImageMemoryTest, ACopyHeldElsewhereKeepsItsPixels) {
    const ScopedScreenPixelsOverride screen(640, 480);
    std::optional<ImageMemory> memory(std::in_place);
    QImage image;
    memory->reshape(image, QSize(300, 200), kFormat);
    image.fill(0xffff0000u);
    const QImage copy = image;
    memory->reshape(image, QSize(300, 200), kFormat);
    EXPECT_NE(image.constBits(), copy.constBits());
    image.fill(0xff00ff00u);
    memory.reset();
    image = QImage();
    EXPECT_TRUE(allOf(copy, 0xffff0000u));
}

TEST(ImageMemoryTest, NoSizeOrNoFormatGivesANullImage) {
    const ScopedScreenPixelsOverride screen(640, 480);
    ImageMemory memory;
    QImage image(10, 10, kFormat);
    for (const QSize size : {QSize(0, 0), QSize(0, 300), QSize(400, -1)}) {
        memory.reshape(image, size, kFormat);
        EXPECT_TRUE(image.isNull());
    }
    memory.reshape(image, QSize(400, 300), QImage::Format_Invalid);
    EXPECT_TRUE(image.isNull());
    memory.reshape(image, QSize(400, 300), QImage::Format_RGB888);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.bytesPerLine(), 1200);
}
