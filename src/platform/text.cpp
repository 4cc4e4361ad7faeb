/*
 * Converts text between Latin-1 and UTF-8 and compares names with only A to Z folded. Both
 * comparisons rest on one byte-wise ordering, so equality and sort order cannot disagree. UTF-8 is
 * read through a single strict decoder that advances the caller's position even on bad input,
 * which is what lets a conversion loop always reach its end. No state is kept between calls.
 */
#include "platform/text.h"

namespace plat {

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Folding never changes a length, so names of different sizes are settled without a scan.
    return a.size() == b.size() && compareIgnoringCase(a, b) == 0;
}

int compareIgnoringCase(std::string_view a, std::string_view b) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        // Where char is signed, 0xE9 would be -23 and sort before 'A'; unsigned it is 233.
        const int x = static_cast<unsigned char>(asciiLower(a[i]));
        const int y = static_cast<unsigned char>(asciiLower(b[i]));
        if (x != y) return x - y;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The view points into the field itself, so it must not outlive it.
std::string_view fieldText(const char* field, size_t size) { return {field, strnlen(field, size)}; }

std::string latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (char c : latin1) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // Two bytes hold all of 0x80 to 0xFF: 0xE9 gives 0xC3 (0xC0 | 3), then 0xA9 (0x80 |
            // 0x29).
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// Follows the well-formed byte ranges of UTF-8: the second byte's range
// depends on the lead so that overlong forms, surrogates and values above
// U+10FFFF are refused at the earliest byte.
uint32_t decodeUtf8(std::string_view utf8, size_t& pos) {
    auto byteAt = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned lead = byteAt(pos++);
    if (lead < 0x80) return lead;

    int trailing = 0;
    unsigned low = 0x80, high = 0xBF;
    uint32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        cp = lead & 0x0F;
        // E0 9F BF would be 0x7FF, which fits in two bytes, and ED A0 80 would be the surrogate
        // 0xD800.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return INVALID_CODE_POINT;
    }

    for (int i = 0; i < trailing; ++i) {
        if (pos >= utf8.size()) return INVALID_CODE_POINT;
        const unsigned next = byteAt(pos);
        // `pos` stays on the offending byte, which is then read as a new lead: E2 41 gives one
        // invalid mark, then 'A'.
        if (next < low || next > high) return INVALID_CODE_POINT;
        cp = (cp << 6) | (next & 0x3F);
        ++pos;
        low = 0x80;
        high = 0xBF;
    }
    return cp;
}

std::string utf8ToLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const uint32_t cp = decodeUtf8(utf8, pos);
        // INVALID_CODE_POINT lies above 0xFF, so this one test covers bad sequences too.
        out += cp <= 0xFF ? static_cast<char>(cp) : '?';
    }
    return out;
}

}  // namespace plat
