#include "support/FreshState.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <clocale>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    zelvo::test::setUpProcessEnvironment();
    zelvo::test::startEveryTestFresh();
    int rc = 0;
    {
        QApplication app(argc, argv);
        // QApplication adopts the user's locale; the program's number texts need "C".
        std::setlocale(LC_NUMERIC, "C");
        rc = RUN_ALL_TESTS();
    }
    zelvo::test::tearDownProcessEnvironment();
    return rc;
}
