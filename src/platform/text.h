// Texts inside the game are 8-bit Latin-1; the platform speaks UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// ASCII letters without regard to case; other bytes as they are. Names on
// disk and names in the settings store compare this way.
char asciiLower(char c);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

std::string latin1ToUtf8(std::string_view latin1);
// Characters beyond Latin-1 become '?'; so does each invalid UTF-8 sequence.
std::string utf8ToLatin1(std::string_view utf8);

constexpr uint32_t INVALID_CODE_POINT = 0xFFFFFFFFu;
// Decodes the character at `pos` and moves `pos` past it. An invalid or cut
// sequence gives INVALID_CODE_POINT and moves past its longest valid start (at
// least one byte), so a caller can replace it and go on. `pos` must be < size.
uint32_t decodeUtf8(std::string_view utf8, size_t& pos);

}  // namespace plat
