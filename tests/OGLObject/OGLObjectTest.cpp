#include "OGLObject/OGLObject.h"
#include "OGLObject/OffscreenGLContext.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

namespace {

// A red square over the middle of the picture; counts how often it is drawn.
class Square : public OGLObject {
public:
    using OGLObject::OGLObject;
    int drawn = 0;

protected:
    void paintGLObject() override {
        ++drawn;
        glColor3f(1.0f, 0.0f, 0.0f);
        glBegin(GL_QUADS);
        glVertex2d(-0.5, -0.5);
        glVertex2d(0.5, -0.5);
        glVertex2d(0.5, 0.5);
        glVertex2d(-0.5, 0.5);
        glEnd();
    }
};

class OGLObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.isValid());
        ASSERT_TRUE(context.makeCurrent());
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    OffscreenGLContext context{64, 64};
};

TEST_F(OGLObjectTest, DisplayListIsCompiledOnceAndReplayed) {
    Square square(true);
    square.render();
    EXPECT_EQ(square.drawn, 1);
    EXPECT_NE(square.getDisplayListId(), 0u);
    glClear(GL_COLOR_BUFFER_BIT);
    square.render();
    EXPECT_EQ(square.drawn, 1) << "the list is replayed";
    const QImage image = context.toImage();
    EXPECT_EQ(image.pixelColor(32, 32), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(4, 4), QColor(255, 255, 255));

    square.deleteDisplayList();
    EXPECT_EQ(square.getDisplayListId(), 0u);
    square.render();
    EXPECT_EQ(square.drawn, 2) << "a deleted list is compiled again";
}

TEST_F(OGLObjectTest, WithoutListsEveryRenderDraws) {
    Square square(false);
    square.render();
    square.render();
    EXPECT_EQ(square.drawn, 2);
    EXPECT_EQ(square.getDisplayListId(), 0u);
    EXPECT_EQ(context.toImage().pixelColor(32, 32), QColor(255, 0, 0));
}

TEST(OGLObjectColourTest, ColourBytesAreDividedBy256) {
    EXPECT_FLOAT_EQ(colorByteToFloat(0), 0.0f);
    EXPECT_FLOAT_EQ(colorByteToFloat(128), 0.5f);
    EXPECT_FLOAT_EQ(colorByteToFloat(255), 255.0f / 256.0f);
}

} // namespace
