// Fuzz target: session enumeration records (160 bytes each, at most 16) and
// online game entries turned into session-table rows. Every row's texts end
// inside their fields, a packed name with a length outside 0..31 is never
// listed, and no more rows come out than entries went in.
#include <algorithm>
#include <cstring>
#include <vector>

#include "frontend/connections.h"
#include "fuzz_support.h"

namespace {

void checkRow(const tSessionRow& row) {
    FUZZ_CHECK(strnlen(row.name, sizeof row.name) < sizeof row.name);
    FUZZ_CHECK(strnlen(row.host, sizeof row.host) < sizeof row.host);
    FUZZ_CHECK(strnlen(row.map, sizeof row.map) < sizeof row.map);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int count = int(std::min<size_t>(size / sizeof(tSessionEntry), kMaxSessionEntries));
    std::vector<tSessionEntry> entries(size_t(std::max(count, 1)));
    if (count > 0) std::memcpy(entries.data(), data, size_t(count) * sizeof(tSessionEntry));
    const std::vector<tSessionRow> rows = sessionRowsFromLan(entries.data(), count);
    FUZZ_CHECK(rows.size() <= size_t(count));
    for (const tSessionRow& row : rows) checkRow(row);
    for (int i = 0; i < count; ++i) {
        tSessionRow row = {};
        const bool listed = unpackSessionName(entries[size_t(i)].name, row);
        bool sane = true;
        for (int k = 0; k < 3; ++k) sane = sane && uint8_t(entries[size_t(i)].name[k]) >= 32 && uint8_t(entries[size_t(i)].name[k]) <= 63;
        FUZZ_CHECK(listed == sane);
    }
    // The same bytes as online game entries.
    std::vector<tRavixGame> games(std::min<size_t>(size / sizeof(tRavixGame), 200));
    if (!games.empty()) std::memcpy(static_cast<void*>(games.data()), data, games.size() * sizeof(tRavixGame));
    const std::vector<tSessionRow> online = sessionRowsFromOnline(games);
    FUZZ_CHECK(online.size() <= size_t(kMaxSessionRows));
    for (const tSessionRow& row : online) checkRow(row);
    return 0;
}
