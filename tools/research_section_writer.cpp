/*
 * Gathers research records and their texts and lays them out as section bytes, and writes rows of
 * button ids. add() puts the texts into one shared blob and keeps only their offsets in the
 * record, so build() can write the records as they stand, followed by the blob. The index add()
 * returns is the record's place in that output.
 */
#include "research_section_writer.h"

#include "base/byte_codec.h"

// Equal texts are stored again each time, and an empty one still takes its NUL.
uint32_t ResearchSectionWriter::addText(const std::string& text) {
    const uint32_t offset = uint32_t(blob_.size());
    blob_.insert(blob_.end(), text.begin(), text.end());
    blob_.push_back(0);
    return offset;
}

int32_t ResearchSectionWriter::add(const tResearchDef& def) {
    tResearchInfo r{};
    r.nameOffset = addText(def.name);
    r.listTextOffset = addText(def.listText);
    r.thirdTextOffset = addText(def.thirdText);
    r.price = def.price;
    r.duration = def.duration;
    // Prerequisites beyond the limit are dropped silently, as are unit types below.
    for (uint8_t q : def.prerequisites)
        if (r.prereqCount < kMaxPrerequisites) r.prereqs[r.prereqCount++] = q;
    r.priority = def.priority;
    r.effect = def.effect;
    r.labKind = def.labKind;
    for (uint16_t t : def.unitTypes)
        if (r.unitTypeCount < kMaxResearchUnitTypes) r.unitTypes[r.unitTypeCount++] = t;
    r.defaultState = def.defaultState;
    records_.push_back(r);
    return int32_t(records_.size() - 1);
}

std::vector<uint8_t> ResearchSectionWriter::build() const {
    ByteBuffer out;
    out.i32(int32_t(records_.size()));
    // Each record is a packed little-endian image holding only offsets.
    for (const tResearchInfo& r : records_) out.record(r);
    out.i32(int32_t(blob_.size()));
    out.bytes(blob_);
    return std::move(out.data());
}

std::vector<uint8_t> buildResearchButtonSection(const std::vector<std::vector<int32_t>>& commands) {
    ByteBuffer out;
    out.i32(int32_t(commands.size()));
    for (const std::vector<int32_t>& ids : commands) {
        // Short rows are filled with -1, long ones cut.
        for (size_t i = 0; i < size_t(kResearchButtonIds); ++i) out.i32(i < ids.size() ? ids[i] : -1);
    }
    return std::move(out.data());
}
