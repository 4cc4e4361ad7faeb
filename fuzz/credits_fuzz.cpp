// Fuzzes the "[CREDITS_INFO]" reader. A refused section leaves the credits as
// they were; an accepted one has every line's text inside the text block and
// terminated, every colour index in range, and round-trips through the writer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/credits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tCreditsData credits;
    credits.colours = {1, 2, 3};
    std::string why;
    if (!parseCredits(data, size, credits, why)) {
        if (credits.colours.size() != 3 || !credits.lines.empty()) std::abort();
        return 0;
    }
    for (const tCreditLine& line : credits.lines) {
        if (line.textOffset < 0 || size_t(line.textOffset) >= credits.text.size()) std::abort();
        if (!std::memchr(credits.text.data() + line.textOffset, 0, credits.text.size() - size_t(line.textOffset)))
            std::abort();
        if (size_t(line.colour) * 3 >= credits.colours.size()) std::abort();
    }
    const std::vector<uint8_t> again = buildCredits(credits);
    tCreditsData back;
    if (!parseCredits(again.data(), again.size(), back, why) || buildCredits(back) != again) std::abort();
    return 0;
}
