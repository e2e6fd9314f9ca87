#pragma once
// The user-map store in a temporary base folder with one map that is both the
// active and the ARPA map, and the log lines a test produced.
#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FreshStore.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trackertest {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::getInstance();
        zelvo::test::removeLogFile();
        Logger::enableLogging(true);
        fastplot_test::restartStore();
        map = FastPlotDB::createNewMap("Trip", 0);
        ASSERT_FALSE(map.empty());
        ASSERT_TRUE(FastPlotDB::setActiveMap(map));
        ASSERT_TRUE(FastPlotDB::setARPAMap(map));
        // Every fix passes the position filter unless a test wants it.
        KernalSettings::getInstance()->setPositionFilterDistance(1);
    }
    void TearDown() override {
        FastPlotDB::release();
        Logger::enableLogging(false);
    }

    static std::vector<std::string> messagesOf(const std::string& function) {
        std::vector<std::string> messages;
        for (const zelvo::test::LogLine& line : zelvo::test::readLogLines())
            if (line.function == function) messages.push_back(line.message);
        return messages;
    }

    std::string map;
};

} // namespace trackertest
