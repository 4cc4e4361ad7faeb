#include "base/tokenize.h"

#include <cstring>

namespace {

// Where the previous token ended (its terminator), and the character that the
// terminator replaced; written back on the next call so the text is whole again.
char* position = nullptr;
char saved = '\0';

bool isSeparator(char c, const char* separators) {
    return c != '\0' && std::strchr(separators, c) != nullptr;
}

}  // namespace

char* tokenize(char* text, const char* separators) {
    if (!separators) separators = "";
    if (text) {
        position = text;
        saved = *text;
    } else {
        if (!position) return nullptr;
        *position = saved;
        if (saved != '\0') ++position;
    }

    while (isSeparator(*position, separators)) ++position;
    if (*position == '\0') {
        // Nothing overwritten: a further call must not write a stale character
        // over the text's end.
        saved = '\0';
        return nullptr;
    }

    char* start = position;
    char* end;
    if (*position == '"') {
        start = position + 1;
        end = start;
        while (*end != '\0' && *end != '"') ++end;
    } else {
        end = start;
        while (*end != '\0' && !isSeparator(*end, separators)) ++end;
    }
    saved = *end;
    *end = '\0';
    position = end;
    return start;
}
