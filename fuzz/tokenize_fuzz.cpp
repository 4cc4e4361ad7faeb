// Fuzz target: tokenize, against a model that lists each token's place.
// Input: one byte n, n separator bytes, then the text (up to its first NUL).
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/tokenize.h"
#include "fuzz_support.h"

namespace {

// The tokens as (start, length) in the text: separators run between tokens;
// a token that starts with '"' runs to the next '"' (or the end) and leaves
// the quotes out; a closing quote is consumed with the token.
std::vector<std::pair<size_t, size_t>> modelTokens(const std::string& text, const std::string& separators) {
    auto isSeparator = [&](char c) { return c != '\0' && separators.find(c) != std::string::npos; };
    std::vector<std::pair<size_t, size_t>> tokens;
    size_t pos = 0;
    while (true) {
        while (pos < text.size() && isSeparator(text[pos])) ++pos;
        if (pos >= text.size()) return tokens;
        size_t start = pos;
        size_t end = pos;
        if (text[pos] == '"') {
            start = end = pos + 1;
            while (end < text.size() && text[end] != '"') ++end;
        } else {
            while (end < text.size() && !isSeparator(text[end])) ++end;
        }
        tokens.emplace_back(start, end - start);
        pos = end < text.size() ? end + 1 : end;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t separatorCount = data[0] % 8 < size - 1 ? data[0] % 8 : size - 1;
    std::string separators(reinterpret_cast<const char*>(data + 1), separatorCount);
    separators = separators.c_str();  // a C string ends at its first NUL
    const char* rest = reinterpret_cast<const char*>(data + 1 + separatorCount);
    const std::string text(rest, strnlen(rest, size - 1 - separatorCount));

    // The text, its NUL and guard bytes that must never change.
    constexpr size_t kGuard = 8;
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    buffer.insert(buffer.end(), kGuard, '\x5A');

    const auto expected = modelTokens(text, separators);
    size_t n = 0;
    for (char* token = tokenize(buffer.data(), separators.c_str()); token;
         token = tokenize(nullptr, separators.c_str()), ++n) {
        FUZZ_CHECK(n < expected.size());
        FUZZ_CHECK(size_t(token - buffer.data()) == expected[n].first);
        FUZZ_CHECK(std::strlen(token) == expected[n].second);
        FUZZ_CHECK(std::memcmp(token, text.data() + expected[n].first, expected[n].second) == 0);
    }
    FUZZ_CHECK(n == expected.size());
    // Further calls stay at the end; the text is whole again and nothing past
    // its NUL was touched.
    FUZZ_CHECK(tokenize(nullptr, separators.c_str()) == nullptr);
    FUZZ_CHECK(tokenize(nullptr, separators.c_str()) == nullptr);
    FUZZ_CHECK(std::memcmp(buffer.data(), text.c_str(), text.size() + 1) == 0);
    for (size_t i = 0; i < kGuard; ++i) FUZZ_CHECK(buffer[text.size() + 1 + i] == '\x5A');
    return 0;
}
