/*
 * Checks the lookup of messages by id and language, in Portuguese and English. setTextLanguage
 * binds a pointer to a language number, and loadText reads through it on each call. The returned
 * text sits in one of four rotating buffers, so a caller must use or copy it before four more
 * calls are made.
 */
#include "base/load_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Accented letters in text are written as single Latin-1 bytes, such as \xE3 for a with a tilde,
// so the expected bytes do not depend on the encoding of this source file.
struct TextCase {
    uint16_t language;
    int baseId;
    const char* text;
};

class LoadTextTest : public testing::Test {
protected:
    // The bound pointer leads into the fixture, which is destroyed after each test, and would
    // dangle if left in place.
    void TearDown() override { setTextLanguage(nullptr); }
    uint16_t language_ = 2;
};

}  // namespace

TEST_F(LoadTextTest, GivesTheTextOfTheChosenLanguage) {
    const TextCase cases[] = {
        {1, TEXT_ERROR_CAPTION, "Erro"},
        {2, TEXT_ERROR_CAPTION, "Error"},
        {1, TEXT_REGISTRY_CORRUPTED, "Registro do sistema corrompido"},
        {2, TEXT_REGISTRY_CORRUPTED, "System registry corrupted"},
        {1, TEXT_NO_WINDOW, "N\xE3o foi poss\xEDvel criar a janela da aplica\xE7\xE3o"},
        {2, TEXT_NO_WINDOW, "Cannot create the application window"},
        {1, TEXT_OUT_OF_MEMORY, "Falha na aloca\xE7\xE3o de mem\xF3ria"},
        {2, TEXT_OUT_OF_MEMORY, "Out of memory"},
        {1, TEXT_NO_STRINGS, "Falha na leitura das strings"},
        {2, TEXT_NO_STRINGS, "Cannot read strings"},
        {1, TEXT_NO_TIMER, "Falha na cria\xE7\xE3o do temporizador"},
        {2, TEXT_NO_TIMER, "Timer creation failure"},
        {1, TEXT_WRONG_DIRECTX, "Vers\xE3o incorreta do DirectX"},
        {2, TEXT_WRONG_DIRECTX, "Incorrect version of DirectX"},
        // A language that does not exist falls back to English, never to an
        // empty error box.
        {0, TEXT_OUT_OF_MEMORY, "Out of memory"},
        {7, TEXT_NO_STRINGS, "Cannot read strings"},
    };
    setTextLanguage(&language_);
    for (const TextCase& c : cases) {
        language_ = c.language;
        EXPECT_EQ(std::string(loadText(c.baseId)), c.text) << c.language << " " << c.baseId;
    }
    EXPECT_EQ(std::string(loadText(1234)), "") << "an id that holds no text";
}

TEST_F(LoadTextTest, FollowsTheBoundLanguageAsItChanges) {
    setTextLanguage(&language_);
    language_ = 2;
    EXPECT_STREQ(loadText(TEXT_ERROR_CAPTION), "Error");
    // Only the variable changes here; a copy taken when binding would still give "Error".
    language_ = 1;
    EXPECT_STREQ(loadText(TEXT_ERROR_CAPTION), "Erro");
    setTextLanguage(nullptr);
    EXPECT_STREQ(loadText(TEXT_ERROR_CAPTION), "Error") << "unbound means English";
}

TEST_F(LoadTextTest, FourBuffersRotate) {
    setTextLanguage(&language_);
    const char* first = loadText(TEXT_REGISTRY_CORRUPTED);
    // Braced initialisers run from left to right, so kept[0] to kept[2] hold the second to fourth
    // buffers.
    const char* kept[3] = {loadText(TEXT_NO_WINDOW), loadText(TEXT_OUT_OF_MEMORY), loadText(TEXT_NO_STRINGS)};
    EXPECT_STREQ(first, "System registry corrupted") << "valid until four more calls";
    EXPECT_STREQ(kept[0], "Cannot create the application window");
    const char* fifth = loadText(TEXT_NO_TIMER);
    EXPECT_EQ(fifth, first) << "the fifth call reuses the first buffer";
    // The old pointer now shows the new text, while kept[2] from the fourth call is untouched.
    EXPECT_STREQ(first, "Timer creation failure");
    EXPECT_STREQ(kept[2], "Cannot read strings");
}
