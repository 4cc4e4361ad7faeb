#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, Latin1RoundTripsThroughUtf8) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = plat::latin1ToUtf8(all);
    EXPECT_EQ(utf8.size(), 127u + 2u * 128u);
    EXPECT_EQ(plat::utf8ToLatin1(utf8), all);
    EXPECT_EQ(plat::latin1ToUtf8("Jo\xE3o"), "Jo\xC3\xA3o");
}

TEST(Text, Utf8ToLatin1ReplacesWhatLatin1CannotHold) {
    struct Case {
        const char* utf8;
        const char* latin1;
    } cases[] = {
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xE2\x82\xAC" "5", "?5"},          // euro sign: beyond Latin-1
        {"\xF0\x9F\x98\x80!", "?!"},         // four-byte character
        {"a\xFF" "b", "a?b"},                // byte that never starts a character
        {"\x80x", "?x"},                     // lone continuation byte
        {"\xC3", "?"},                       // cut at the end
        {"\xE2\x82" "A", "?A"},              // cut before an ASCII letter: one '?'
        {"\xC0\xAF", "??"},                  // overlong '/'
        {"\xED\xA0\x80", "???"},             // surrogate
        {"\xF4\x90\x80\x80", "????"},        // above U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::utf8ToLatin1(c.utf8), c.latin1) << c.utf8;
    }
}

TEST(Text, NamesCompareIgnoringOnlyAsciiLetterCase) {
    EXPECT_TRUE(plat::equalsIgnoringCase("Game.Dat", "gAME.dAT"));
    EXPECT_TRUE(plat::equalsIgnoringCase("", ""));
    EXPECT_FALSE(plat::equalsIgnoringCase("game.dat", "game.da"));
    EXPECT_FALSE(plat::equalsIgnoringCase("@[", "`{")) << "only letters fold";
    EXPECT_FALSE(plat::equalsIgnoringCase("\xC9", "\xE9")) << "Latin-1 letters stay as they are";
}

TEST(Text, NamesSortIgnoringAsciiLetterCaseWithBytesUnsigned) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"alpha", "ALPHA", 0},
        {"Alpha", "beta", -1},
        {"beta", "ALPHA", 1},
        {"map", "Map2", -1},               // a name before the longer names it begins
        {"_x", "Ax", -1},                  // letters fold down, so '_' sorts before them
        {"\xE9t\xE9", "zebra", 1},         // Latin-1 bytes sort above every ASCII one
        {"", "", 0},
    };
    for (const Case& c : cases) {
        const int got = plat::compareIgnoringCase(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST(Text, AFixedFieldEndsAtItsFirstNulOrItsSize) {
    const char padded[8] = {'M', 'a', 'p', 0, 'x', 'x', 'x', 'x'};
    const char full[4] = {'F', 'u', 'l', 'l'};
    EXPECT_EQ(plat::fieldText(padded, sizeof padded), "Map");
    EXPECT_EQ(plat::fieldText(full, sizeof full), "Full");
    EXPECT_EQ(plat::fieldText(padded, 2), "Ma");
}

}  // namespace
