// The campaign section: tracks, the packed-map index and its checks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "base/byte_codec.h"
#include "base/campaign_lists.h"
#include "campaign_section_writer.h"

namespace {

// Builds campaign sections in memory, decodes them and checks the result, from a good section
// through spoiled ones to full tables. This sample has three entries in track 0, one in track 2
// and two packed maps of 5000 and 4000 bytes, and later tests count on those sizes. A refused
// section must give a reason and leave the caller's lists as they were.
CampaignSectionParts twoMaps() {
    CampaignSectionParts parts;
    parts.tracks[0] = {{"intro", CAMPAIGN_ENTRY_TEXT}, {"ONE.MAP", CAMPAIGN_ENTRY_MAP}, {"TWO.MAP", CAMPAIGN_ENTRY_MAP}};
    parts.tracks[2] = {{"THREE.MAP", CAMPAIGN_ENTRY_MAP_B}};
    parts.maps.push_back({"ONE.MAP", std::vector<uint8_t>(5000, 1)});
    parts.maps.push_back({"Two.map", std::vector<uint8_t>(4000, 2)});
    return parts;
}

// The section as it would sit at `start` in a data file that ends with it.
int decode(const std::vector<uint8_t>& section, int64_t start, tCampaignLists& out, const char** why = nullptr) {
    // The map count follows three tracks of 4228 bytes each: 3 * 4228 = 12684. Index entries of 72
    // bytes start right after it, at 12688.
    const int32_t count = loadLe<int32_t>(section.data() + 12684);
    // A spoiled count is taken as 0 here, so that it does not distort the size of the map data;
    // the decoder still sees the bad count itself.
    const int64_t indexEnd = 12688 + 72 * int64_t(count >= 0 && count <= 128 ? count : 0);
    return decodeCampaignLists(section.data(), section.size(), start, int64_t(section.size()) - indexEnd, out, why);
}

}  // namespace

TEST(CampaignLists, TracksAndPackedMapsDecodeWithAbsoluteStarts) {
    const std::vector<uint8_t> section = buildCampaignSection(twoMaps());
    auto lists = std::make_unique<tCampaignLists>();
    ASSERT_EQ(decode(section, 1000, *lists), 1);
    EXPECT_EQ(lists->tracks[0].count, 3);
    EXPECT_STREQ(lists->tracks[0].entries[2].name, "TWO.MAP");
    EXPECT_EQ(lists->tracks[2].entries[0].kind, CAMPAIGN_ENTRY_MAP_B);
    EXPECT_EQ(lists->tracks[1].count, 0);
    ASSERT_EQ(lists->mapCount, 2);
    EXPECT_EQ(lists->maps[0].start, 1000 + 12688 + 2 * 72);
    // The second map starts where the first ends: 1000 + 12688 + 144 + 5000 = 18832.
    EXPECT_EQ(lists->maps[1].start, 1000 + 12688 + 2 * 72 + 5000);
    EXPECT_EQ(findPackedMap(*lists, "two.MAP"), &lists->maps[1]) << "names compare without case";
    EXPECT_EQ(findPackedMap(*lists, "FOUR.MAP"), nullptr);
}

TEST(CampaignLists, BadSectionsAreRefusedAndLeaveTheListsUntouched) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // A track holds 32 entries of 132 bytes and then its count at 4224, so 4228 + 4224 is the
    // count of track 1. The maps take 9000 bytes together; an offset of 9000 - 3775 leaves one
    // byte less than a 3776-byte map header.
    const Case cases[] = {
        {"track count 33", [](auto& b) { storeLe<int32_t>(b.data() + 4224, 33); }},
        {"negative track count", [](auto& b) { storeLe<int32_t>(b.data() + 4228 + 4224, -1); }},
        {"entry name without end", [](auto& b) { std::memset(b.data() + 132, 'x', 128); }},
        {"129 maps", [](auto& b) { storeLe<int32_t>(b.data() + 12684, 129); }},
        {"negative map count", [](auto& b) { storeLe<int32_t>(b.data() + 12684, -1); }},
        {"map name without end", [](auto& b) { std::memset(b.data() + 12688, 'm', 64); }},
        {"negative map offset", [](auto& b) { storeLe<int32_t>(b.data() + 12688 + 64, -5); }},
        {"map header past the end", [](auto& b) { storeLe<int32_t>(b.data() + 12688 + 72 + 64, 9000 - 3775); }},
        {"cut inside the tracks", [](auto& b) { b.resize(5000); }},
        {"cut inside the index", [](auto& b) { b.resize(12688 + 100); }},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that one fault alone explains the refusal.
        std::vector<uint8_t> section = buildCampaignSection(twoMaps());
        c.spoil(section);
        auto lists = std::make_unique<tCampaignLists>();
        // A known pattern fills the lists, so mapCount must still read 0x3C3C3C3C after the
        // refusal.
        std::memset(lists.get(), 0x3C, sizeof(tCampaignLists));
        const char* why = nullptr;
        EXPECT_EQ(decode(section, 0, *lists, &why), 0) << c.what;
        EXPECT_NE(why, nullptr) << c.what;
        EXPECT_EQ(lists->mapCount, 0x3C3C3C3C) << c.what;
    }
}

TEST(CampaignLists, FullTablesAreAccepted) {
    CampaignSectionParts parts;
    for (int i = 0; i < kCampaignEntries; ++i) parts.tracks[1].push_back({"M" + std::to_string(i), 0});
    // Maps of exactly 3776 bytes pass, one more than the remainder refused above; likewise 32
    // entries and 128 maps sit just under the refused 33 and 129.
    for (int i = 0; i < kMaxPackedMaps; ++i) parts.maps.push_back({"M" + std::to_string(i), std::vector<uint8_t>(3776)});
    const std::vector<uint8_t> section = buildCampaignSection(parts);
    auto lists = std::make_unique<tCampaignLists>();
    ASSERT_EQ(decode(section, 0, *lists), 1);
    EXPECT_EQ(lists->tracks[1].count, 32);
    EXPECT_EQ(lists->mapCount, 128);
}
