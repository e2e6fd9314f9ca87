#include "platform/DiskFullNotice.h"

#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace zelvo::platform;

namespace {
class DiskFullNoticeTest : public testing::Test {
protected:
    void SetUp() override { forgetDiskFullNotices(); }
    void TearDown() override { forgetDiskFullNotices(); }
};
} // namespace

TEST_F(DiskFullNoticeTest, EachKindIsToldOnceHoweverManyWritesFail) {
    EXPECT_TRUE(takeDiskFullNotices().empty());
    for (int i = 0; i < 250; ++i) noteDiskFull(Unrecorded::Tracks);
    noteDiskFull(Unrecorded::Settings);
    EXPECT_EQ(takeDiskFullNotices(), (std::vector<Unrecorded>{Unrecorded::Tracks, Unrecorded::Settings}));
    for (int i = 0; i < 250; ++i) noteDiskFull(Unrecorded::Tracks);
    EXPECT_TRUE(takeDiskFullNotices().empty()) << "told already";
    // A disk at its brink, where some writes pass, is not told at every turn.
    noteRecorded(Unrecorded::Tracks);
    noteDiskFull(Unrecorded::Tracks);
    EXPECT_TRUE(takeDiskFullNotices().empty());
}

TEST_F(DiskFullNoticeTest, OnlyWantOfSpaceCounts) {
    EXPECT_TRUE(isDiskFullError(ENOSPC));
    EXPECT_TRUE(isDiskFullError(EDQUOT));
    EXPECT_FALSE(isDiskFullError(EACCES));
    EXPECT_FALSE(isDiskFullError(EIO));
    EXPECT_FALSE(hasNoSpaceLeft(zelvo::test::tempRoot()));
    EXPECT_FALSE(hasNoSpaceLeft("/no/such/folder"));
}

TEST_F(DiskFullNoticeTest, AFullFileSystemHasNoSpaceLeft) {
    zelvo::test::SmallDisk disk(1024 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.error();
    EXPECT_FALSE(hasNoSpaceLeft(disk.folder()));
    disk.fill();
    EXPECT_TRUE(hasNoSpaceLeft(disk.folder()));
    disk.empty();
    EXPECT_FALSE(hasNoSpaceLeft(disk.folder()));
}
