/*
 * Checks when an OGLObject calls draw() and when it replays its display list instead. A square
 * counts its own draw() calls, so a render that leaves the count unchanged must have come from the
 * list, while pixels read back show that it still reached the picture. The cases cover dropping a
 * list, switching the setting between renders and changing the current context.
 */
#include "GLTestSupport.h"

#include "OGLObject/GL.h"

using namespace ogltest;

namespace {

// A red square over the middle of the picture; counts how often it is drawn.
class Square : public OGLObject {
public:
    int drawn = 0;

protected:
    void draw(const ChartView*) override {
        ++drawn;
        glColor3f(1.0f, 0.0f, 0.0f);
        glBegin(GL_QUADS);
        glVertex2d(-20, -20);
        glVertex2d(20, -20);
        glVertex2d(20, 20);
        glVertex2d(-20, 20);
        glEnd();
    }
};

class OGLObjectTest : public GLTest {};

TEST_F(OGLObjectTest, DisplayListIsCompiledOnceAndReplayed) {
    Square square;
    ASSERT_TRUE(square.getUseDisplayList()) << "lists are on by default";
    square.render();
    EXPECT_EQ(square.drawn, 1);
    EXPECT_NE(square.getDisplayListId(), 0u);
    // Wipes the first render, so the red pixel below can only come from the replay. Depth is
    // cleared too, since the default depth test rejects a fragment at equal depth.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    square.render();
    EXPECT_EQ(square.drawn, 1) << "the list is replayed";
    EXPECT_EQ(pixelAt(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(pixelAt(-30, 30), QColor(255, 255, 255));

    const unsigned list = square.getDisplayListId();
    square.dropDisplayList();
    EXPECT_EQ(square.getDisplayListId(), 0u);
    EXPECT_FALSE(glIsList(list));
    square.render();
    EXPECT_EQ(square.drawn, 2) << "a dropped list is compiled again";
}

TEST_F(OGLObjectTest, TheSettingIsTakenBetweenTwoRenders) {
    KernalSettings* settings = KernalSettings::getInstance();
    Square square;
    square.render();
    const unsigned list = square.getDisplayListId();
    ASSERT_NE(list, 0u);

    settings->setUseOpenGLDisplayLists(false);
    square.render();
    square.render();
    EXPECT_EQ(square.drawn, 3) << "without lists every render draws";
    EXPECT_FALSE(square.getUseDisplayList());
    EXPECT_EQ(square.getDisplayListId(), 0u);
    EXPECT_FALSE(glIsList(list)) << "the old list was deleted";
    EXPECT_EQ(pixelAt(0, 0), QColor(255, 0, 0));

    // The count goes from 3 to 4: the first render compiles a new list and the second replays it.
    settings->setUseOpenGLDisplayLists(true);
    square.render();
    square.render();
    EXPECT_EQ(square.drawn, 4);
    EXPECT_NE(square.getDisplayListId(), 0u);
}

TEST_F(OGLObjectTest, AListOfAnotherContextIsNeitherDeletedNorReplayed) {
    Square square;
    square.render();
    const unsigned list = square.getDisplayListId();
    {
        OffscreenGLContext other(W, H);
        const GLContextScope otherCurrent(other);
        square.render();
        EXPECT_EQ(square.drawn, 2) << "compiled anew in the other context";
        // Deletes the list made in this context. List numbers belong to a context, so the first
        // one's list can only be checked after the scope has ended.
        square.dropDisplayList();
    }
    EXPECT_TRUE(context.isCurrent()) << "the scope gives the previous context back";
    EXPECT_TRUE(glIsList(list)) << "the first context's list was left alone";
}

// Dividing by 256 keeps 255 below full intensity: 255 / 256 = 0.99609375.
TEST(OGLObjectColourTest, ColourBytesAreDividedBy256) {
    EXPECT_FLOAT_EQ(colorByteToFloat(0), 0.0f);
    EXPECT_FLOAT_EQ(colorByteToFloat(128), 0.5f);
    EXPECT_FLOAT_EQ(colorByteToFloat(255), 0.99609375f);
}

} // namespace
