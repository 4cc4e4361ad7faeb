// Fuzz target: a help-key row of the data file split into its three fields.
// Input: the row's bytes up to the first NUL. Every field stays within its
// bound and holds no field end; the fields are pieces of the row, in order.
#include <cstring>
#include <string>

#include "battle/panels/unit_panel.h"
#include "battle/panels/unit_panel_rules.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string row(reinterpret_cast<const char*>(data), size);
    const tHelpKeyFields f = splitHelpKeyRow(row.c_str());
    const std::string text(row.c_str());
    size_t from = 0;
    for (const std::string* field : {&f.key, &f.middle, &f.description}) {
        FUZZ_CHECK(field->size() <= size_t(kHelpKeyFieldMax));
        FUZZ_CHECK(field->find('\x02') == std::string::npos);
        if (field->empty()) continue;
        const size_t at = text.find(*field, from);
        FUZZ_CHECK(at != std::string::npos);
        from = at + field->size();
    }
    return 0;
}
