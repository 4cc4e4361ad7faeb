// Fuzz target: the message boxes' word wrap over texts from maps of any
// length and bytes, at any width. It keeps five lines at most, every line
// inside its bytes, and a line count that matches the lines filled.
#include <cstring>
#include <string>

#include "battle/panels/message_boxes.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t width = int32_t(data[0]) * 8 - 16;  // negative and zero widths too
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    cMessageBoxQueue q;
    tMessageBoxServices services;
    services.textWidth = [](int, const char* s) { return int(std::strlen(s)) * 5; };
    q.setServices(services);
    tMessageBox box;
    q.wrapText(text.c_str(), box, width);
    FUZZ_CHECK(box.lineCount >= 0 && box.lineCount <= kBoxLines);
    for (int n = 0; n < kBoxLines; ++n) {
        const size_t length = strnlen(box.lines[n], kBoxLineBytes);
        FUZZ_CHECK(length < size_t(kBoxLineBytes));
        FUZZ_CHECK((n < box.lineCount) == (length > 0));
    }
    return 0;
}
