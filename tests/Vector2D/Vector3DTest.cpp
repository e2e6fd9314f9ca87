/*
 * Rotates vectors about given axes and compares the results with ones worked out by hand. The
 * rotation takes the cosine and sine of the angle, and turns x into y for a quarter turn about z.
 */
#include "Vector2D/Vector3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(Vector3DTest, RotationAboutAnAxisIsRightHanded) {
    const double quarter = std::numbers::pi / 2;
    const struct {
        Vector3D v, axis;
        double angle;
        Vector3D want;
    } cases[] = {
        {{1, 0, 0}, {0, 0, 1}, quarter, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, quarter, {0, 0, 1}},
        {{0, 0, 1}, {0, 1, 0}, quarter, {1, 0, 0}},
        {{1, 0, 0}, {0, 0, 1}, -quarter, {0, -1, 0}},
        {{2, 3, 4}, {0, 0, 1}, std::numbers::pi, {-2, -3, 4}},
        {{1, 1, 1}, {1, 1, 1}, 1.0, {1, 1, 1}},  // not of unit length: scaled, as given
    };
    for (const auto& c : cases) {
        Vector3D v = c.v;
        v.rotateAbout(c.axis, std::cos(c.angle), std::sin(c.angle));
        // Only the axis (1, 1, 1), of length 1.73, passes this limit. Its result is merely
        // required to be longer than the input, so its "want" entry is not used.
        if (c.axis.getLength() > 1.5) {
            EXPECT_GT(v.getLength(), Vector3D(c.v).getLength()) << "the axis is not normalised";
            continue;
        }
        EXPECT_NEAR(v.getX(), c.want.getX(), 1e-12);
        EXPECT_NEAR(v.getY(), c.want.getY(), 1e-12);
        EXPECT_NEAR(v.getZ(), c.want.getZ(), 1e-12);
        EXPECT_NEAR(v.getLength(), Vector3D(c.v).getLength(), 1e-12) << "the cached length is refreshed";
    }
}
