// Chat texts in the message lines and history, the edit fields' limits, and
// private messages of the online service against a fake client.
#include <string>
#include <vector>

#include "chat_fixture.h"

namespace {

using ChatText = ChatFixture;

// Words of `length` letters separated by blanks, `count` of them.
std::string words(int count, int length) {
    std::string out;
    for (int n = 0; n < count; ++n) {
        // A blank goes before every word but the first, so the length is count * length + count -
        // 1: for 30 words of 4 letters, 120 + 29 = 149.
        if (n) out += ' ';
        out += std::string(size_t(length), char('a' + n % 26));
    }
    return out;
}

TEST_F(ChatText, ReceivedChatIsWrappedAtBlanksWithTheSendersNameOnEveryLine) {
    // The prefix "<Bo> " takes 5 of the width. With 20 characters, 15 remain: "alpha beta gamm"
    // would split a word, so the cut goes back to the blank after "beta". With 16, the 11 left
    // hold "aaaaa bbbbb" exactly and the blank behind it is the cut. With 15, one of the two
    // blanks is dropped and the other starts the next line.
    struct Case {
        const char* name;
        int lineChars;      // the message line's width in characters
        std::string text;
        std::vector<std::string> shown;
    } cases[] = {
        {"short", 119, "hello there", {"<Bo> hello there"}},
        {"cut at the last blank", 20, "alpha beta gamma delta", {"<Bo> alpha beta", "<Bo> gamma delta"}},
        {"a word longer than a line is cut at the width", 12, "abcdefghijklmnop", {"<Bo> abcdefg", "<Bo> hijklmn", "<Bo> op"}},
        {"a line that ends on a blank keeps its words", 16, "aaaaa bbbbb ccc", {"<Bo> aaaaa bbbbb", "<Bo> ccc"}},
        {"only one blank is skipped at a cut", 15, "aaaaa bbbb  cc", {"<Bo> aaaaa bbbb", "<Bo>  cc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh history for each row, otherwise the lines of earlier rows would be compared too.
        history.release();
        ASSERT_EQ(history.create(nullptr, 1), 1);
        setLineWidth(c.lineChars);
        echoChatLine(c.text.c_str(), 1, 0);
        EXPECT_EQ(historyLines(), c.shown);
    }
}

TEST_F(ChatText, ALongMessageKeepsEveryLineWithin119CharactersAndLosesNoWord) {
    const std::string text = words(30, 4);  // 149 characters
    echoChatLine(text.c_str(), 2, 1);
    const std::vector<std::string> shown = historyLines();
    // 149 characters can't fit into one line of 119, so a single line would mean lost text.
    ASSERT_GE(shown.size(), 2u);
    std::string joined;
    for (const std::string& line : shown) {
        EXPECT_LE(line.size(), 119u);
        ASSERT_EQ(line.rfind("<Dee> ", 0), 0u) << "the second human of a shared player speaks as himself";
        // Cuts off the six characters of "<Dee> " and puts back the one blank that each cut
        // swallowed, so the joined lines must equal the text sent.
        joined += (joined.empty() ? "" : " ") + line.substr(6);
    }
    EXPECT_EQ(joined, text);
    EXPECT_STREQ(lines.slotText(0), shown[0].c_str()) << "the message lines show it too";
}

TEST_F(ChatText, ANameFromTheMapWithoutItsEndShowsThirtyOneCharacters) {
    // Fills the whole array and leaves no ending zero, so the reader has to stop by the field's
    // size.
    std::memset(world.table.info(1)->name, 'N', sizeof world.table.info(1)->name);
    echoChatLine("hi", 1, 0);
    EXPECT_EQ(historyLines(), std::vector<std::string>{"<" + std::string(31, 'N') + "> hi"});
}

TEST_F(ChatText, EditFieldsTakeTextUpToTheirLimits) {
    v->hotspots.hotspot(300).w = 54;  // 50 pixels of room: 9 characters
    // "<Ann> " is 6 characters: 6 + 153 = 159 stays below 160, while 154 reaches it. In the name
    // field the font's room of 60 is used up before the limit of 70 characters.
    struct Case {
        int hotspot;
        size_t length;
        int accepted;
    } cases[] = {
        // "<Ann> " and the text must stay below 160 characters.
        {273, 153, 1},
        {273, 154, 0},
        // The name field: below 70 characters and narrower than each font's room (60 here).
        {185, 59, 1},
        {185, 60, 0},
        {300, 9, 1},
        {300, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hotspot) + " " + std::to_string(c.length));
        EXPECT_EQ(acceptEditText(c.hotspot, std::string(c.length, 'x').c_str()), c.accepted);
    }
    EXPECT_EQ(acceptEditText(9999, "x"), 0) << "no such field";
}

TEST_F(ChatText, PrivateMessageCommandsGoToTheOnlineService) {
    FakeOnlineClient::loggedIn = true;
    const std::string longUser(40, 'u');
    // A handled line is not chat, even when nothing is posted: a command without a user or text,
    // or with a line break, is swallowed. The command word matches in either case but only as a
    // whole and at the start of the line. Blanks before the text are dropped, those inside and
    // after it are kept.
    struct Case {
        const char* line;
        int handled;
        const char* user;  // nullptr: nothing posted
        const char* text;
    } cases[] = {
        {"/msg Ola hello there", 1, "Ola", "hello there"},
        {"/TELL Ola  spaced  out ", 1, "Ola", "spaced  out "},
        {"/w Ola", 1, nullptr, nullptr},
        {"/whisper", 1, nullptr, nullptr},
        {"/msg Ola hi\nmore", 1, nullptr, nullptr},
        {"hello /msg Ola hi", 0, nullptr, nullptr},
        {"/msgx Ola hi", 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakeOnlineClient::posted.clear();
        EXPECT_EQ(sendOnlineMessage(c.line), c.handled);
        // Must stop the test on a mismatch, because the first posted request is read below.
        ASSERT_EQ(FakeOnlineClient::posted.size(), c.user ? 1u : 0u);
        if (!c.user) continue;
        const std::vector<uint8_t>& r = FakeOnlineClient::posted[0];
        EXPECT_EQ(FakeOnlineClient::code(r), ONLINE_REQUEST_PRIVATE_TEXT);
        EXPECT_EQ(FakeOnlineClient::field(r, kOnlineNameAt, 32), c.user);
        EXPECT_EQ(FakeOnlineClient::field(r, kOnlineTextAt, 512), c.text);
    }
    // Just the two posted messages leave a line; swallowed commands and plain chat add none here.
    EXPECT_EQ(historyLines(), (std::vector<std::string>{"To Ola: hello there", "To Ola: spaced  out "}));

    FakeOnlineClient::posted.clear();
    // The user has 40 letters and the text 600, both longer than their fields of 32 and 512 bytes.
    // They are cut to 31 and 511 instead of being refused.
    const std::string line = "/msg " + longUser + " " + std::string(600, 't');
    EXPECT_EQ(sendOnlineMessage(line.c_str()), 1);
    ASSERT_EQ(FakeOnlineClient::posted.size(), 1u);
    EXPECT_EQ(FakeOnlineClient::field(FakeOnlineClient::posted[0], kOnlineNameAt, 32), std::string(31, 'u'));
    EXPECT_EQ(FakeOnlineClient::field(FakeOnlineClient::posted[0], kOnlineTextAt, 512), std::string(511, 't'));
}

TEST_F(ChatText, ARefusedRequestOrNoLoginSendsNothing) {
    EXPECT_EQ(sendOnlineMessage("/msg Ola hi"), 0) << "not logged in: the line is chat";
    FakeOnlineClient::loggedIn = true;
    FakeOnlineClient::slotTaken = true;
    // A busy request slot still counts as handled, so the private text doesn't turn into chat. The
    // player sees "Busy" and no "To Ola" line.
    EXPECT_EQ(sendOnlineMessage("/msg Ola hi"), 1);
    EXPECT_TRUE(FakeOnlineClient::posted.empty());
    EXPECT_EQ(historyLines(), std::vector<std::string>{"Busy"});
}

TEST_F(ChatText, ReceivedPrivateTextsAreShownAndOtherEventsConsumed) {
    FakeOnlineClient::queueEvent(ONLINE_EVENT_PRIVATE_TEXT, "Ola", "hi there");
    FakeOnlineClient::queueEvent(15, "Room", "ignored");
    // A name filling its field and a text filling the event, neither ended.
    FakeOnlineClient::queueEvent(ONLINE_EVENT_PRIVATE_TEXT, std::string(32, 'n'), std::string(2000, 'w'));
    pollOnlineMessages();
    EXPECT_EQ(FakeOnlineClient::events.size(), 3u) << "nothing is taken while logged out";
    FakeOnlineClient::loggedIn = true;
    // One poll after the login empties the whole queue, including event 15, which shows nothing.
    pollOnlineMessages();
    EXPECT_TRUE(FakeOnlineClient::events.empty());
    const std::vector<std::string> shown = historyLines();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], "From Ola: hi there");
    const std::string prefix = "From " + std::string(31, 'n') + ": ";
    size_t letters = 0;
    for (size_t n = 1; n < shown.size(); ++n) {
        ASSERT_EQ(shown[n].rfind(prefix, 0), 0u);
        letters += shown[n].size() - prefix.size();
    }
    EXPECT_EQ(letters, size_t(kOnlineEventBytes - kOnlineTextAt));
}

}  // namespace
