// The command pages of the object types: for each type id, four lists of up
// to twelve command-button ids that the side panel shows for a selection of
// that type (page 0 the default, page 1 while an order waits for its target).
//
// The type record has no room for them, so the data file carries them in a
// section of their own, "[COMMAND_PAGES]" (little-endian):
//   int32 N, then N records of kCommandPagesRecordSize bytes:
//     +0   int32 type id (0..383)
//     +4 + 25 x p (p = 0..3): uint8 count (0..12), then 12 x uint16 command ids
//           (the first `count` are used; ids are battle hotspots 17..495)
// Types without a record have four empty pages.
#pragma once
#include <cstdint>
#include <string>

constexpr int32_t kCommandPages = 4;
constexpr int32_t kCommandPageSize = 12;
constexpr int32_t kFirstCommandId = 17;
constexpr int32_t kLastCommandId = 495;
constexpr int32_t kCommandPageBytes = 1 + 2 * kCommandPageSize;  // 25
constexpr int32_t kCommandPagesRecordSize = 4 + kCommandPages * kCommandPageBytes;
static_assert(kCommandPagesRecordSize == 104);

// One page: `count` command ids.
struct tCommandPage {
    uint8_t count = 0;
    uint16_t ids[kCommandPageSize] = {};
};

// Reads the section. 1 on success; 0 when it is missing or names a type id
// outside 0..383, a count above 12 or an id outside 17..495 (logged with the
// record, page and reason). A refused section leaves the pages in use as they
// were; an accepted one replaces them all.
int readCommandPages(const std::string& dataFile, const char* tag);
// Forgets every page (each type's four pages become empty).
void releaseCommandPages();
// Page 0..3 of a type; an empty page for a type or page out of range.
const tCommandPage& commandPage(int32_t type, int32_t page);
