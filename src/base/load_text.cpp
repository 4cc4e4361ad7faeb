#include "base/load_text.h"

#include <cstring>

namespace {

struct TextResource {
    int id;
    const char* text;  // Latin-1, as every text inside the game
};

// Portuguese at the even id, English at the odd id.
constexpr TextResource kTexts[] = {
    {2000, "Erro"},
    {2001, "Error"},
    {2010, "Registro do sistema corrompido"},
    {2011, "System registry corrupted"},
    {2020, "N\xE3o foi poss\xEDvel criar a janela da aplica\xE7\xE3o"},
    {2021, "Cannot create the application window"},
    {2030, "Falha na aloca\xE7\xE3o de mem\xF3ria"},
    {2031, "Out of memory"},
    {2040, "Falha na leitura das strings"},
    {2041, "Cannot read strings"},
    {2050, "Falha na cria\xE7\xE3o do temporizador"},
    {2051, "Timer creation failure"},
    {2060, "Vers\xE3o incorreta do DirectX"},
    {2061, "Incorrect version of DirectX"},
};

constexpr int kLanguagePortuguese = 1;
constexpr int kLanguageEnglish = 2;
constexpr int kBuffers = 4;
constexpr size_t kBufferSize = 256;

const uint16_t* boundLanguage = nullptr;
char buffers[kBuffers][kBufferSize];
int nextBuffer = 0;

// A language value other than the two that exist would select no text at
// all and leave the player with an empty error box; English stands in.
int language() {
    const int value = boundLanguage ? *boundLanguage : kLanguageEnglish;
    return value == kLanguagePortuguese ? kLanguagePortuguese : kLanguageEnglish;
}

const char* findText(int id) {
    for (const TextResource& t : kTexts)
        if (t.id == id) return t.text;
    return "";
}

}  // namespace

void setTextLanguage(const uint16_t* appLanguage) { boundLanguage = appLanguage; }

const char* loadText(int baseId) {
    char* buffer = buffers[nextBuffer];
    nextBuffer = (nextBuffer + 1) % kBuffers;
    std::strncpy(buffer, findText(baseId + language() - 1), kBufferSize - 1);
    buffer[kBufferSize - 1] = '\0';
    return buffer;
}
