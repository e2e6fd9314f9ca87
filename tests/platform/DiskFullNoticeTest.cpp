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

// A record that cannot start for a reason of its own is told once, naming the
// first failure, apart from the full disk and the folder that cannot be
// written; a later failure of the kind is not told again until a write went
// through and the quarter of an hour passed.
TEST_F(DiskFullNoticeTest, ARecordThatCannotStartIsToldOnceByItsFirstFailure) {
    EXPECT_TRUE(takeCannotStartNotices().empty());
    noteCannotStart(Unrecorded::Tracks, "str_TRACK_START_NO_LINE_ID", "/kort/Havn/lines.dat", ENOENT);
    noteCannotStart(Unrecorded::Tracks, "str_TRACK_START_TRACK_FILE_UNREADABLE", "/kort/Havn/arpa005.trk", EACCES);
    EXPECT_EQ(takeCannotStartNotices(), (std::vector<CannotStartNotice>{
                                            {Unrecorded::Tracks, "str_TRACK_START_NO_LINE_ID", "/kort/Havn/lines.dat", ENOENT}}));
    EXPECT_TRUE(takeWriteFailedNotices().empty());
    EXPECT_TRUE(takeDiskFullNotices().empty());
    noteRecorded(Unrecorded::Tracks);
    noteCannotStart(Unrecorded::Tracks, "str_TRACK_START_NO_LINE_ID", "/kort/Havn/lines.dat", ENOENT);
    EXPECT_TRUE(takeCannotStartNotices().empty()) << "told already";
}
