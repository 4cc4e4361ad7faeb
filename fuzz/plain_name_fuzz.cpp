// Fuzz target: plain names from outside input joined under a folder. Input:
// the name. A name accepted as plain stays one component inside the folder,
// also after the case-insensitive lookup on disk.
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/files.h"

namespace {

// A folder with a few entries whose names a fuzzed name may hit in another case.
const std::string& playerFolder() {
    static const std::string folder = [] {
        const std::string f = plat::joinPath(fuzzFolder(), "Players");
        FUZZ_CHECK(plat::createDirectories(plat::joinPath(f, "Player")));
        FUZZ_CHECK(plat::createDirectory(plat::joinPath(f, "Maps")));
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const bool plain = plat::isPlainName(name);
    const bool separatorFree = name.find('/') == std::string_view::npos &&
                               name.find('\\') == std::string_view::npos &&
                               name.find('\0') == std::string_view::npos;
    FUZZ_CHECK(plain == (!name.empty() && name != "." && name != ".." && separatorFree));
    if (!plain) return 0;

    const std::string& folder = playerFolder();
    const std::string joined = plat::joinPath(folder, name);
    FUZZ_CHECK(joined == folder + "/" + std::string(name));
    FUZZ_CHECK(plat::parentPath(joined) == folder);
    const std::string resolved = plat::resolvePath(joined);
    FUZZ_CHECK(plat::parentPath(resolved) == folder);
    const std::string leaf = resolved.substr(folder.size() + 1);
    FUZZ_CHECK(leaf.size() == name.size() && plat::isPlainName(leaf));
    return 0;
}
