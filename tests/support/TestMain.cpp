/*
 * Runs the linked tests between set-up and clean-up of one temporary world.
 */
#include "support/FreshState.h"
#include "support/TestEnv.h"

#include <gmock/gmock.h>

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    zelvo::test::setUpProcessEnvironment();
    zelvo::test::startEveryTestFresh();
    // Kept so that the clean-up still runs before returning.
    const int rc = RUN_ALL_TESTS();
    zelvo::test::tearDownProcessEnvironment();
    return rc;
}
