// Free disk space in 64 bits.
#include "platform/disk_space.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(FreeDiskBytes, AnswersForAFolderOrAFileToBeMadeAndFailsForAMissingFolder) {
    testsupport::TempDir dir;
    const int64_t free = plat::freeDiskBytes(dir.path());
    EXPECT_GT(free, 0);
    EXPECT_GT(plat::freeDiskBytes(dir.file("SHOT0000.BMP")), 0) << "the file's folder is asked";
    // A folder that does not exist gives -1, which a caller can tell from the 0 of a full disk; a
    // missing file alone is no error.
    EXPECT_EQ(plat::freeDiskBytes(dir.file("missing/SHOT0000.BMP")), -1);
}

}  // namespace
