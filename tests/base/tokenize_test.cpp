/*
 * Splits writable char arrays with tokenize() and checks the tokens, the end of the text and the
 * bytes left behind. The first call passes the text and later ones pass nullptr to go on from
 * there, so the order of calls matters. Each call names its own separators, which may differ from
 * the last call's.
 */
#include "base/tokenize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kBlanks = " \t\r\n";

TEST(Tokenize, QuotedPhraseIsOneToken) {
    char text[] = "join \"red team\" now";
    EXPECT_STREQ(tokenize(text, kBlanks), "join");
    EXPECT_STREQ(tokenize(nullptr, kBlanks), "red team");
    EXPECT_STREQ(tokenize(nullptr, kBlanks), "now");
    EXPECT_EQ(tokenize(nullptr, kBlanks), nullptr);
    // Asking again past the end stays at the end and leaves the text whole.
    EXPECT_EQ(tokenize(nullptr, kBlanks), nullptr);
    EXPECT_STREQ(text, "join \"red team\" now");
}

TEST(Tokenize, LineEndSeparatorsTakeTheRestOfTheLine) {
    char text[] = "/msg Bob meet me at the bridge\r\n";
    EXPECT_STREQ(tokenize(text, kBlanks), "/msg");
    EXPECT_STREQ(tokenize(nullptr, kBlanks), "Bob");
    EXPECT_STREQ(tokenize(nullptr, "\r\n"), "meet me at the bridge");
    EXPECT_EQ(tokenize(nullptr, "\r\n"), nullptr);
}

TEST(Tokenize, AfterTheEndOfATextEndingInSeparatorsItStaysAtTheEnd) {
    // The byte after the text's NUL shows any write past the end.
    char text[] = "go now \t \0X";
    EXPECT_STREQ(tokenize(text, kBlanks), "go");
    EXPECT_STREQ(tokenize(nullptr, kBlanks), "now");
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(tokenize(nullptr, kBlanks), nullptr) << call;
        // "go now \t " has nine characters, so its NUL is at index 9 and the X at index 10.
        EXPECT_EQ(text[9], '\0') << "the final NUL stays, call " << call;
    }
    EXPECT_STREQ(text, "go now \t ");
}

TEST(Tokenize, UnclosedQuoteRunsToTheEnd) {
    char text[] = "  \"open ended";
    EXPECT_STREQ(tokenize(text, kBlanks), "open ended");
    EXPECT_EQ(tokenize(nullptr, kBlanks), nullptr);
    char blank[] = " \t ";
    // A text of separators alone has no token, so even the first call returns nullptr.
    EXPECT_EQ(tokenize(blank, kBlanks), nullptr);
}

}  // namespace
