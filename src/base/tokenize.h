// A tokenizer over one text with state kept between calls, like strtok but
// with double-quoted tokens. Pass the text on the first call, null after.
#pragma once

char* tokenize(char* text, const char* separators);
