#include "platform/system.h"

#include <gtest/gtest.h>

#include <cstring>

#include "test_support.h"

namespace {

TEST(System, SingleInstanceLockRefusesASecondHolder) {
    testsupport::TempDir dir;
    const std::string lock = dir.file("sub/registry.ini.lock");  // folder made on demand
    ASSERT_TRUE(plat::acquireSingleInstance(lock));
    EXPECT_FALSE(plat::acquireSingleInstance(lock));
    plat::releaseSingleInstance();
    EXPECT_TRUE(plat::acquireSingleInstance(lock));
    plat::releaseSingleInstance();
}

TEST(System, CommittedMemoryIsZeroedAndWritable) {
    constexpr size_t SIZE = 4u << 20;
    auto* block = static_cast<unsigned char*>(plat::commitMemory(SIZE));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[SIZE - 1], 0);
    std::memset(block, 0xAB, SIZE);
    EXPECT_EQ(block[SIZE / 2], 0xAB);
    plat::releaseMemory(block, SIZE);
    EXPECT_EQ(plat::commitMemory(0), nullptr);
    EXPECT_GT(plat::physicalMemoryBytes(), 0u);
}

TEST(System, HeadlessMessageBoxGoesToStderrAsUtf8) {
    testing::internal::CaptureStderr();
    plat::messageBox("Erro", "Falha na aloca\xE7\xE3o de mem\xF3ria");
    plat::messageBox("", "no caption");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Erro: Falha na aloca\xC3\xA7\xC3\xA3o de mem\xC3\xB3ria\nno caption\n");
}

}  // namespace
