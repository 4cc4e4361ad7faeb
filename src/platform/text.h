// Texts inside the game are 8-bit Latin-1; the platform speaks UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace plat {

std::string latin1ToUtf8(std::string_view latin1);
// Characters beyond Latin-1 become '?'.
std::string utf8ToLatin1(std::string_view utf8);

}  // namespace plat
