// Fuzz target: the "[CAMPAIGN]" section. Input: the section, which runs to
// the end of the data file.
// A refused section leaves the lists untouched; accepted lists keep every
// count within its table, every name ended and every packed map's header
// inside the file; reading the same section from a data file agrees.
#include <cstdio>
#include <cstring>

#include "base/byte_codec.h"
#include "base/campaign_lists.h"
#include "base/data_file.h"
#include "fuzz_support.h"

namespace {

constexpr int64_t kSectionStart = 40;  // after a one-entry directory

template <size_t N>
bool terminated(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

void checkLists(const tCampaignLists& lists, int64_t fileEnd) {
    for (const tCampaignTrack& track : lists.tracks) {
        FUZZ_CHECK(track.count >= 0 && track.count <= kCampaignEntries);
        for (int32_t i = 0; i < track.count; ++i) FUZZ_CHECK(terminated(track.entries[i].name));
    }
    FUZZ_CHECK(lists.mapCount >= 0 && lists.mapCount <= kMaxPackedMaps);
    const int64_t indexEnd = kSectionStart + kCampaignFixedSize + int64_t(lists.mapCount) * kMapIndexEntrySize;
    for (int32_t i = 0; i < lists.mapCount; ++i) {
        FUZZ_CHECK(terminated(lists.maps[i].name));
        FUZZ_CHECK(lists.maps[i].start >= indexEnd && lists.maps[i].start + 3776 <= fileEnd);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t count = size >= size_t(kCampaignFixedSize) ? loadLe<int32_t>(data + 12684) : 0;
    const int64_t indexBytes = kCampaignFixedSize + int64_t(count >= 0 && count <= 128 ? count : 0) * kMapIndexEntrySize;
    const int64_t after = int64_t(size) - indexBytes;

    // The same blocks serve every input: the lists start each input filled
    // with a pattern that a refusal must leave.
    static auto* untouched = [] {
        auto* filled = new tCampaignLists;
        std::memset(filled, 0x6B, sizeof(tCampaignLists));
        return filled;
    }();
    static auto* lists = new tCampaignLists;
    static auto* read = new tCampaignLists;
    std::memcpy(lists, untouched, sizeof(tCampaignLists));
    const int ok = decodeCampaignLists(data, size, kSectionStart, after, *lists);
    if (!ok) FUZZ_CHECK(std::memcmp(lists, untouched, sizeof(tCampaignLists)) == 0);
    else checkLists(*lists, kSectionStart + int64_t(size));

    static const FuzzFile file("campaign.dat");
    writeSectionFile(file, "[CAMPAIGN]", data, size);
    std::FILE* section = openDataSection(file.path(), "[CAMPAIGN]");
    if (!section) {  // an empty section is no section at all
        FUZZ_CHECK(!ok);
        return 0;
    }
    FUZZ_CHECK(readCampaignLists(section, *read) == ok);
    std::fclose(section);
    if (ok) FUZZ_CHECK(std::memcmp(read, lists, sizeof(tCampaignLists)) == 0);
    return 0;
}
