// The seven texts the program holds itself (a caption and six start-up error
// messages), in Portuguese (even ids) and English (odd ids).
#pragma once
#include <cstdint>

enum : int {
    TEXT_ERROR_CAPTION = 2000,
    TEXT_REGISTRY_CORRUPTED = 2010,
    TEXT_NO_WINDOW = 2020,
    TEXT_OUT_OF_MEMORY = 2030,
    TEXT_NO_STRINGS = 2040,
    TEXT_NO_TIMER = 2050,
    TEXT_WRONG_DIRECTX = 2060,
};

// The language whose texts loadText gives: 1 Portuguese, 2 English.
void setTextLanguage(const uint16_t* appLanguage);
// The text of base id + language - 1, in the next of four rotating buffers.
const char* loadText(int baseId);
