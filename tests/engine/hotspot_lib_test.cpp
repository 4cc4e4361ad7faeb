#include "engine/hotspot_lib.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/window.h"

namespace {

using Key = cHotspotLib::tKeyEvent;

std::vector<Key> drain(cHotspotLib& lib) {
    std::vector<Key> keys;
    Key key{};
    while (lib.popKey(key)) keys.push_back(key);
    return keys;
}

TEST(HotspotKeyQueue, KeepsKeyDownsAndCharactersInArrivalOrder) {
    cHotspotLib lib;
    ASSERT_EQ(lib.init(nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_NE(lib.onKeyMessage(plat::MSG_KEYDOWN, 0x1B), 0);
    EXPECT_NE(lib.onKeyMessage(plat::MSG_CHAR, 'a'), 0);
    EXPECT_NE(lib.onKeyMessage(plat::MSG_KEYDOWN, 0x25), 0);

    std::vector<Key> keys = drain(lib);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].kind, uint32_t(plat::MSG_KEYDOWN));
    EXPECT_EQ(keys[0].key, 0x1Bu);
    EXPECT_EQ(keys[1].kind, uint32_t(plat::MSG_CHAR));
    EXPECT_EQ(keys[1].key, uint32_t('a'));
    EXPECT_EQ(keys[2].key, 0x25u);
}

TEST(HotspotKeyQueue, RefusesWhatItDoesNotQueue) {
    cHotspotLib lib;
    // Before init the window's default handling gets every key.
    EXPECT_EQ(lib.onKeyMessage(plat::MSG_KEYDOWN, 0x1B), 0);
    lib.init(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(lib.onKeyMessage(plat::MSG_TIMER, 1), 0);
    EXPECT_EQ(lib.onKeyMessage(plat::MSG_USER, 1), 0);
    lib.onKeyMessage(plat::MSG_CHAR, 'x');
    // Release forgets queued keys and stops taking new ones.
    lib.release();
    EXPECT_EQ(lib.onKeyMessage(plat::MSG_CHAR, 'y'), 0);
    Key key{};
    EXPECT_EQ(lib.popKey(key), 0);
}

TEST(HotspotKeyQueue, FullQueueKeepsTheOldestAndRefusesTheNewest) {
    cHotspotLib lib;
    lib.init(nullptr, nullptr, nullptr, nullptr);
    // Pop a few first so the ring wraps around its end.
    for (uint32_t i = 0; i < 10; ++i) lib.onKeyMessage(plat::MSG_CHAR, 1000 + i);
    Key key{};
    for (int i = 0; i < 10; ++i) lib.popKey(key);

    for (uint32_t i = 0; i < cHotspotLib::kKeyQueueSize; ++i)
        ASSERT_NE(lib.onKeyMessage(plat::MSG_CHAR, i), 0) << i;
    EXPECT_EQ(lib.onKeyMessage(plat::MSG_CHAR, 999), 0);

    ASSERT_EQ(lib.popKey(key), 1);
    EXPECT_EQ(key.key, 0u);
    EXPECT_NE(lib.onKeyMessage(plat::MSG_CHAR, 64), 0);  // room for one again

    std::vector<Key> rest = drain(lib);
    ASSERT_EQ(rest.size(), size_t(cHotspotLib::kKeyQueueSize));
    for (uint32_t i = 0; i < rest.size(); ++i) EXPECT_EQ(rest[i].key, i + 1) << i;
}

}  // namespace
