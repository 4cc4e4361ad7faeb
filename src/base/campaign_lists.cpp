// Decoding and lookup of the campaign tracks and the packed-map index.
#include "base/campaign_lists.h"

#include <cstring>
#include <memory>
#include <vector>

#include "base/byte_codec.h"
#include "base/data_file.h"
#include "platform/text.h"

namespace {

constexpr int64_t kMapHeaderBytes = 3776;  // a packed map's header must fit the file

// The search stays inside the field, so a name filling all `size` bytes without a NUL is rejected
// before any string comparison could run past it.
bool ended(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

const char* checkTracks(const tCampaignTrack (&tracks)[kCampaignTracks]) {
    for (const tCampaignTrack& track : tracks) {
        // The count bounds the loop below, so it is checked first; otherwise the name check would
        // itself read outside the entries.
        if (track.count < 0 || track.count > kCampaignEntries) return "a campaign track counts more than 32 entries";
        for (int32_t i = 0; i < track.count; ++i)
            if (!ended(track.entries[i].name, kCampaignNameSize)) return "a campaign entry's name has no end";
    }
    return nullptr;
}

const char* readIndex(ByteReader& in, int64_t indexEnd, int64_t bytesAfterIndex, tCampaignLists& lists) {
    for (int32_t i = 0; i < lists.mapCount; ++i) {
        tMapIndexRecord record;
        // Record i lies at 12688 + 72 * i, so record 2 is read from byte 12832 of the section.
        if (!in.record(kCampaignFixedSize + size_t(i) * kMapIndexEntrySize, record)) return "the map index is cut short";
        if (!ended(record.name, sizeof(record.name))) return "a packed map's name has no end";
        // The sum is made in 64 bits so that an offset near INT32_MAX cannot wrap. With 5000 bytes
        // after the index, the largest accepted offset is 5000 - 3776 = 1224.
        if (record.offset < 0 || int64_t(record.offset) + kMapHeaderBytes > bytesAfterIndex)
            return "a packed map lies outside the data file";
        tPackedMap& map = lists.maps[i];
        std::memcpy(map.name, record.name, sizeof(map.name));
        map.start = indexEnd + record.offset;
    }
    return nullptr;
}

}  // namespace

int decodeCampaignLists(const uint8_t* bytes, size_t size, int64_t sectionStart, int64_t bytesAfterIndex,
                        tCampaignLists& out, const char** why) {
    // Everything is decoded into a scratch copy, which is what leaves `out` untouched when a later
    // check fails.
    auto lists = std::make_unique<tCampaignLists>();
    std::memset(lists.get(), 0, sizeof(tCampaignLists));
    ByteReader in(bytes, size);
    const char* fault = nullptr;
    if (!in.record(0, lists->tracks)) fault = "the campaign tracks are cut short";
    else if (!(fault = checkTracks(lists->tracks))) {
        // The map count follows the three tracks directly: 3 * 4228 = 12684.
        lists->mapCount = in.i32(12684);
        if (!in.ok()) fault = "the campaign section ends before its map count";
        else if (lists->mapCount < 0 || lists->mapCount > kMaxPackedMaps) fault = "more than 128 packed maps";
        else {
            // A section at offset 1000 with 2 maps has its index end at 1000 + 12688 + 144 =
            // 13832, the base for the maps' relative offsets.
            const int64_t indexEnd = sectionStart + kCampaignFixedSize + int64_t(lists->mapCount) * kMapIndexEntrySize;
            fault = readIndex(in, indexEnd, bytesAfterIndex, *lists);
        }
    }
    // On success this stores null, so a caller's old message does not linger.
    if (why) *why = fault;
    if (fault) return 0;
    out = *lists;
    return 1;
}

int readCampaignLists(std::FILE* file, tCampaignLists& out, const char** why) {
    // Taken before the reads below move the position, since the maps' absolute offsets are built
    // on it.
    const long start = std::ftell(file);
    std::vector<uint8_t> bytes(kCampaignFixedSize);
    if (start < 0 || !readBytes(file, bytes.data(), bytes.size())) {
        if (why) *why = "the campaign section is cut short";
        return 0;
    }
    // This early look only decides how much more to read. A count out of range skips the index
    // here and is refused by decodeCampaignLists.
    const int32_t count = loadLe<int32_t>(bytes.data() + 12684);
    if (count > 0 && count <= kMaxPackedMaps) {
        bytes.resize(kCampaignFixedSize + size_t(count) * kMapIndexEntrySize);
        // After a short read the partly filled index is dropped, so the decoder reports it as cut
        // short instead of decoding zero bytes as records.
        if (!readBytes(file, bytes.data() + kCampaignFixedSize, bytes.size() - kCampaignFixedSize)) bytes.resize(kCampaignFixedSize);
    }
    // bytesToEnd counts from the current position, so it must be called once the index has been
    // read and nothing after it.
    return decodeCampaignLists(bytes.data(), bytes.size(), start, bytesToEnd(file), out, why);
}

// Among duplicate names the first wins. The result points into `lists` and is good only as long as
// that object is.
const tPackedMap* findPackedMap(const tCampaignLists& lists, const char* name) {
    for (int32_t i = 0; i < lists.mapCount; ++i)
        if (plat::equalsIgnoringCase(lists.maps[i].name, name)) return &lists.maps[i];
    return nullptr;
}
