// The command pages of the object types, read from their data-file section.
#include "objects/command_pages.h"

#include <array>
#include <memory>

#include "base/byte_codec.h"
#include "base/data_section.h"
#include "objects/type_info.h"

namespace {

using tTypePages = std::array<tCommandPage, kCommandPages>;
using tPageTable = std::array<tTypePages, kTypeCount>;

// Allocated on the first load: most tools never read the section.
std::unique_ptr<tPageTable> pages;
const tCommandPage emptyPage{};

// Why one record cannot be used, or "" when it can; `out` gets its pages.
const char* decodeRecord(const uint8_t* bytes, int32_t& type, tTypePages& out, int32_t& badPage) {
    ByteReader r(bytes, kCommandPagesRecordSize);
    type = r.i32(0);
    if (!isTypeId(type)) return "type id outside 0..383";
    for (int32_t p = 0; p < kCommandPages; ++p) {
        badPage = p;
        const size_t at = 4 + size_t(p) * kCommandPageBytes;
        const uint8_t count = r.u8(at);
        // The side panel's lists have room for twelve ids per page.
        if (count > kCommandPageSize) return "more than 12 commands on a page";
        out[size_t(p)].count = count;
        for (int32_t i = 0; i < kCommandPageSize; ++i) {
            const uint16_t id = r.u16(at + 1 + 2 * size_t(i));
            // Ids index the battle's hotspots; unused slots are not read.
            if (i < count && (id < kFirstCommandId || id > kLastCommandId)) return "command id outside 17..495";
            out[size_t(p)].ids[i] = i < count ? id : 0;
        }
    }
    return "";
}

}  // namespace

int readCommandPages(const std::string& dataFile, const char* tag) {
    cDataSection section(dataFile, tag);
    if (!section.isOpen()) return section.refuseUnopened();
    int32_t count = 0;
    if (!section.readCount(count, kTypeCount, kCommandPagesRecordSize, "record count")) return 0;
    auto loaded = std::make_unique<tPageTable>();
    uint8_t bytes[kCommandPagesRecordSize];
    for (int32_t n = 0; n < count; ++n) {
        if (!section.readBytes(bytes, sizeof bytes)) return section.refuse("section too short");
        int32_t type = 0, page = 0;
        tTypePages record{};
        const char* fault = decodeRecord(bytes, type, record, page);
        if (*fault) return section.refuse("record %d, page %d: %s", n, page, fault);
        (*loaded)[size_t(type)] = record;
    }
    pages = std::move(loaded);
    return 1;
}

void releaseCommandPages() { pages.reset(); }

const tCommandPage& commandPage(int32_t type, int32_t page) {
    if (!pages || !isTypeId(type) || page < 0 || page >= kCommandPages) return emptyPage;
    return (*pages)[size_t(type)][size_t(page)];
}
