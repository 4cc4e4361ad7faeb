// The data kit's writer of the campaign tracks and packed maps.
#include "campaign_section_writer.h"

#include "base/byte_codec.h"

namespace {

void appendTrack(ByteBuffer& out, const std::vector<CampaignEntryParts>& entries) {
    // A track takes a fixed number of slots however few entries it has, so whatever follows it
    // stays at a known place.
    for (size_t i = 0; i < size_t(kCampaignEntries); ++i) {
        if (i < entries.size()) {
            out.fixedText(entries[i].name, kCampaignNameSize / 2);
            out.fixedText(entries[i].title, kCampaignNameSize / 2);
            out.i32(entries[i].kind);
        } else {
            // An empty slot must be as long as a filled one: two name halves and the kind.
            out.zeros(sizeof(tCampaignEntry));
        }
    }
    out.i32(int32_t(entries.size()));
}

}  // namespace

std::vector<uint8_t> buildCampaignSection(const CampaignSectionParts& parts) {
    ByteBuffer out;
    for (const auto& track : parts.tracks) appendTrack(out, track);
    out.i32(int32_t(parts.maps.size()));
    int32_t offset = 0;
    for (const PackedMapParts& map : parts.maps) {
        out.fixedText(map.name, kMapIndexNameSize);
        out.i32(offset);
        out.i32(0);
        // Maps of 100 and 50 bytes get offsets 0 and 100.
        offset += int32_t(map.bytes.size());
    }
    // Must follow the index order, since the offsets were summed that way.
    for (const PackedMapParts& map : parts.maps) out.bytes(map.bytes);
    return out.data();
}
