// Fuzzes the "[MENU_INFO]" reader. A refused section leaves the records as
// they were; an accepted one has at least 32 screens, backgrounds the screens
// name, videos only on video backgrounds, and round-trips through the writer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/menu_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tMenuInfo info;
    info.backgrounds.resize(1);
    std::string why;
    if (!parseMenuInfo(data, size, info, why)) {
        if (info.backgrounds.size() != 1 || !info.screens.empty()) std::abort();
        return 0;
    }
    if (info.screens.size() < size_t(kMenuScreenRecords)) std::abort();
    for (const tMenuScreen& s : info.screens) {
        if (s.background < -1 || s.background >= int32_t(info.backgrounds.size())) std::abort();
        if (!std::memchr(s.title, 0, sizeof s.title)) std::abort();
    }
    for (size_t b = 0; b < info.backgrounds.size(); ++b) {
        const int32_t videos = info.backgrounds[b].videoCount;
        if (videos < 0 || videos > (b < size_t(kFirstPictureBackground) ? kMaxBackgroundVideos : 0)) std::abort();
    }
    const std::vector<uint8_t> again = buildMenuInfo(info);
    tMenuInfo back;
    if (!parseMenuInfo(again.data(), again.size(), back, why) || buildMenuInfo(back) != again) std::abort();
    return 0;
}
