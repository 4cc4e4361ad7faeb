// Fuzz target: a help text of any bytes laid out for the help box. Input:
// the text (it ends at the first NUL, as a table's text does). At most five
// lines come out, each inside its buffer, none ending in a highlight code
// that would colour nothing, and none holding more visible characters than
// the text.
#include <cstring>
#include <string>

#include "battle/panels/help_tips.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static cHelpTips help;
    help.layoutRawText(text.c_str());
    FUZZ_CHECK(help.lineCount() >= 0 && help.lineCount() <= cHelpTips::kMaxLines);
    size_t shown = 0;
    for (int i = 0; i < help.lineCount(); ++i) {
        const char* line = help.line(i);
        const size_t n = strnlen(line, cHelpTips::kLineSize);
        FUZZ_CHECK(n < size_t(cHelpTips::kLineSize));
        FUZZ_CHECK(n == 0 || line[n - 1] != '\1');
        for (size_t k = 0; k < n; ++k) shown += line[k] != '\1';
    }
    FUZZ_CHECK(shown <= std::strlen(text.c_str()));
    return 0;
}
