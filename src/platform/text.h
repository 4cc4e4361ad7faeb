// Texts inside the game are 8-bit Latin-1; the platform speaks UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace plat {

// ASCII letters without regard to case; other bytes as they are. Names on
// disk, in the settings store and in the menus compare this way (the C
// locale's strcasecmp, without its dependence on the locale).
char asciiLower(char c);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// < 0, 0 or > 0 as `a` sorts before, with or after `b`: folded bytes compare
// unsigned, and a name sorts before the longer names it begins.
int compareIgnoringCase(std::string_view a, std::string_view b);
// A NUL-padded fixed-size text field up to its first NUL (all of it when full).
std::string_view fieldText(const char* field, size_t size);

std::string latin1ToUtf8(std::string_view latin1);
// Characters beyond Latin-1 become '?'; so does each invalid UTF-8 sequence.
std::string utf8ToLatin1(std::string_view utf8);

constexpr uint32_t INVALID_CODE_POINT = 0xFFFFFFFFu;
// Decodes the character at `pos` and moves `pos` past it. An invalid or cut
// sequence gives INVALID_CODE_POINT and moves past its longest valid start (at
// least one byte), so a caller can replace it and go on. `pos` must be < size.
uint32_t decodeUtf8(std::string_view utf8, size_t& pos);

}  // namespace plat
